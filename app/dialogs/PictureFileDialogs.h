#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/dialogs/SavedPictureSettings.h"
#include "platform/JpegOptions.h"
#include "platform/PictureFiles.h"
#include "render/Surface.h"

class QCheckBox;
class QFileDialog;
class QComboBox;
class QSpinBox;

// The open and save picture dialogs: Qt's own file dialog (so that its texts are Japanese
// like the rest of the program) with a preview of the selected picture beside the file
// list, and in the save dialog the JPEG options.

// A small picture of the file a dialog has selected; empty for anything that is not a
// picture this program can read.
class PicturePreview : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;
  explicit PicturePreview(QWidget* parent = nullptr);
  // Shows the picture at path scaled to fit (never enlarged); clears for anything else.
  void ShowFile(const QString& path);
  QString ShownFile() const { return shownFile_; }

 private:
  QString shownFile_;
};

// Where a picture dialog starts: the folder of the last picture opened or saved, or the
// user's pictures folder (their home folder when there is none) before the first.
QString StartFolderFor(const QString& lastPicture);

// Adds the preview to a file dialog (non-native), next to the file list.
PicturePreview* AddPicturePreview(QFileDialog& dialog);

// The JPEG options of the save dialog: quality 1-100 and the colour sampling.
class JpegOptionsBox : public QWidget {
  Q_OBJECT
 public:
  explicit JpegOptionsBox(const JpegOptions& options, QWidget* parent = nullptr);
  JpegOptions Options() const;
  QSpinBox* Quality = nullptr;    // "JpegQuality"
  QComboBox* Sampling = nullptr;  // "JpegSampling": 4:2:0, 4:4:4
};

// Keeps the save dialog's file type on the type of the extension typed into its name: typing
// "banner.png" selects the PNG filter, and the name stays as typed.
void FollowTypedExtension(QFileDialog& dialog);

// Adds the JPEG options below the file dialog's file type row.
JpegOptionsBox* AddJpegOptions(QFileDialog& dialog, const JpegOptions& options);

// The save dialog's row below the JPEG options: WebP and AVIF quality, the sRGB profile, the
// 1x copy, and the estimated file size. The size is that of the picture encoded as the
// format the file name (or, without an extension, the filter) chooses, with these options;
// it is encoded on a worker thread each time they change, so the dialog never waits, and a
// result that a later change has overtaken is dropped.
class SaveOptionsBox : public QWidget {
  Q_OBJECT
 public:
  SaveOptionsBox(const WebSaveOptions& options, std::shared_ptr<const Surface> picture,
                 QWidget* parent = nullptr);
  WebSaveOptions Options() const;
  // Estimates the size of the picture saved as this format with the JPEG options given.
  void Estimate(PictureFormat format, const JpegOptions& jpeg);
  QSpinBox* WebpQuality = nullptr;  // "WebpQuality"
  QSpinBox* AvifQuality = nullptr;  // "AvifQuality"
  QCheckBox* EmbedSrgb = nullptr;   // "EmbedSrgb": "sRGB プロファイルを埋め込む"
  QCheckBox* AlsoOneX = nullptr;    // "AlsoOneX": "1x も書き出す"
  QLabel* EstimatedSize = nullptr;  // "EstimatedSize": "推定サイズ: 123.4 KB（WebP）"

 private:
  void Shown(quint64 request, const QString& text);
  std::shared_ptr<const Surface> picture_;
  quint64 requests_ = 0;
};

// The size as the estimate shows it: "980 バイト", "123.4 KB", "1.5 MB" (1 KB = 1,024 bytes).
QString FileSizeText(qint64 bytes);

// Adds the row below the JPEG options, and keeps its estimate in step with the file name,
// the filter and the options of both rows.
SaveOptionsBox* AddSaveOptions(QFileDialog& dialog, JpegOptionsBox& jpeg,
                               const WebSaveOptions& options,
                               std::shared_ptr<const Surface> picture);
