#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/JpegOptions.h"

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

// Adds the JPEG options below the file dialog's file type row.
JpegOptionsBox* AddJpegOptions(QFileDialog& dialog, const JpegOptions& options);

// The text forms the settings file keeps: "4:2:0" and "4:4:4".
QString SamplingText(JpegOptions::Sampling sampling);
std::optional<JpegOptions::Sampling> SamplingFromText(const QString& text);
