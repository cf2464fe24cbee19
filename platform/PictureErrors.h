#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>

// The errors of a picture that cannot be read, shared by every picture reader. Both throw
// EPlatformError with a UTF-8 message; an empty name leaves the file's name out.

// "画像ファイル "<name>" を読み込めません。" and the reason, or without a name
// "画像を読み込めません。" and the reason.
[[noreturn]] void ThrowUnreadablePicture(const QString& name, const QString& reason);

// The error of a picture over Surface::kMaxPixels.
[[noreturn]] void ThrowPictureTooLarge(const QString& name, qint64 width, qint64 height);

// The one check every reader makes of the size a file gives, before any pixel is made: a
// side of 0 or less is refused as "画像の大きさが不正です。", more than Surface::kMaxPixels
// pixels by ThrowPictureTooLarge, and more than mostPixels (what the file's data could hold,
// see PixelsTheDataCouldHold; a reader without such a bound leaves it out) as
// "ファイルの大きさに見合わない大きな画像です。".
void CheckDecodedSize(const QString& name, qint64 width, qint64 height,
                      qint64 mostPixels = std::numeric_limits<qint64>::max());
