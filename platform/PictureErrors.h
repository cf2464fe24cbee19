#pragma once

#include <QString>
#include <QtGlobal>

// The errors of a picture that cannot be read, shared by every picture reader. Both throw
// EPlatformError with a UTF-8 message; an empty name leaves the file's name out.

// "画像ファイル "<name>" を読み込めません。" and the reason, or without a name
// "画像を読み込めません。" and the reason.
[[noreturn]] void ThrowUnreadablePicture(const QString& name, const QString& reason);

// The error of a picture over Surface::kMaxPixels.
[[noreturn]] void ThrowPictureTooLarge(const QString& name, qint64 width, qint64 height);
