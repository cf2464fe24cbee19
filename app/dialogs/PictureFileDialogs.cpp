/*
 * Extends Qt's file dialogs with a picture preview and, for saving, with format options and an
 * estimated file size. The widgets go into the grid of the dialog, which exists only in Qt's
 * non-native dialog, so each function that adds to a dialog asks for that kind itself. The preview
 * goes in before the option rows, which span the columns present at that moment, and the JPEG box
 * before the save options, which read it. A change of name, filter or quality leads to an estimate
 * that encodes the picture on a pool thread and posts its text back to the GUI thread, where a
 * request number drops overtaken results. The dialog owns the added widgets, so the returned
 * pointers are valid only as long as it lives.
 */
#include "app/dialogs/PictureFileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QSpinBox>
#include <QStandardPaths>
#include <QThreadPool>
#include <cmath>
#include <exception>

#include "app/widgets/FormParts.h"
#include "platform/WholeFiles.h"

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("PicturePreview"));
  // The fixed size keeps the dialog's layout still while pictures of different shapes come and go.
  setFixedSize(kWidth, kHeight);
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setToolTip(QStringLiteral("選んだ画像のプレビュー"));
}

void PicturePreview::ShowFile(const QString& path) {
  // Cleared before any check, so each early return below leaves an empty preview and an empty
  // shownFile_, as for a folder or a file that is no picture.
  shownFile_.clear();
  clear();
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // A reader that cannot tell the size without decoding gives an invalid one, and such a file gets
  // no preview.
  if (!size.isValid() || size.isEmpty()) return;
  // Scaled while reading, so that a large photo costs little; never enlarged.
  const qreal ratio = devicePixelRatioF();
  // Measured in device pixels, so that the preview is sharp on a scaled screen: at a ratio of 2
  // the box is twice kWidth less 8 pixels wide.
  const QSize box(qRound(kWidth * ratio) - 8, qRound(kHeight * ratio) - 8);
  if (size.width() > box.width() || size.height() > box.height()) {
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return;
  // Without the ratio the image would be drawn at one logical pixel per image pixel; at a ratio of
  // 2, an image 400 pixels wide has to take up 200.
  image.setDevicePixelRatio(ratio);
  setPixmap(QPixmap::fromImage(image));
  setToolTip(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()));
  // Set last, so it names a file only when that file's picture is really on show.
  shownFile_ = path;
}

// Only the folder of the last picture has to exist, not the file, so a picture deleted since still
// leads back to its folder. Then come the pictures folder and at last the home folder.
QString StartFolderFor(const QString& lastPicture) {
  if (!lastPicture.isEmpty()) {
    const QFileInfo info(lastPicture);
    if (info.absoluteDir().exists()) return info.absolutePath();
  }
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
  return QDir::homePath();
}

PicturePreview* AddPicturePreview(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* preview = new PicturePreview(&dialog);
  // The widget dialog lays out its rows in a grid: the file list is row 1.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // columnCount() is one past the last column, so the preview gets a new column to the right. If
    // the layout is not a grid, the preview stays a child of the dialog without a place in it.
    grid->addWidget(preview, 1, grid->columnCount(), Qt::AlignTop);
  }
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::ShowFile);
  return preview;
}

namespace {

// A quality box of 1 to 100, JPEG's range and WebP's and AVIF's alike.
QSpinBox* QualityBox(const char* name, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  // The range comes before the value: a new spin box ends at 99 and setValue clamps to the range,
  // so a quality of 100 would turn into 99.
  box->setRange(JpegOptions::kMinQuality, JpegOptions::kMaxQuality);
  box->setValue(value);
  box->setToolTip(QStringLiteral("100 が最高画質、小さいほどファイルが小さくなります"));
  return box;
}

}  // namespace

JpegOptionsBox::JpegOptionsBox(const JpegOptions& options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("JpegOptions"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  Quality = QualityBox("JpegQuality", options.Quality, this);
  Sampling = new QComboBox(this);
  Sampling->setObjectName(QStringLiteral("JpegSampling"));
  // Each item carries its enum value as data, and Options() reads that back, so the captions can
  // change freely.
  Sampling->addItem(QStringLiteral("4:2:0（標準）"), int(JpegOptions::Sampling::Yuv420));
  Sampling->addItem(QStringLiteral("4:4:4（色の境目がくっきり）"),
                    int(JpegOptions::Sampling::Yuv444));
  // Relies on the order of the two items added above: 4:2:0 is 0 and 4:4:4 is 1.
  Sampling->setCurrentIndex(options.ColourSampling == JpegOptions::Sampling::Yuv444 ? 1 : 0);
  Sampling->setToolTip(
      QStringLiteral("4:2:0 は色の解像度を半分にします。赤い縁取りが白い文字ににじむときは "
                     "4:4:4 を選んでください"));
  AddLabelled(row, QStringLiteral("JPEG 画質(&Q):"), Quality);
  row->addSpacing(12);
  AddLabelled(row, QStringLiteral("色の間引き(&C):"), Sampling);
  row->addStretch(1);
}

// Reads the widgets at the moment of the call. Fields without a widget here, such as EmbedSrgb,
// keep their defaults and are left to the caller.
JpegOptions JpegOptionsBox::Options() const {
  JpegOptions options;
  options.Quality = Quality->value();
  options.ColourSampling = JpegOptions::Sampling(Sampling->currentData().toInt());
  return options;
}

JpegOptionsBox* AddJpegOptions(QFileDialog& dialog, const JpegOptions& options) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* box = new JpegOptionsBox(options, &dialog);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // rowCount() is the first free row, so each added box lands below the earlier ones.
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

namespace {

QString FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return QStringLiteral("JPEG");
    case PictureFormat::Png:
      return QStringLiteral("PNG");
    case PictureFormat::Webp:
      return QStringLiteral("WebP");
    case PictureFormat::Avif:
      return QStringLiteral("AVIF");
    // Leaves the switch for the return below it, which also gives a value outside the enum a name.
    case PictureFormat::Bmp:
      break;
  }
  return QStringLiteral("BMP");
}

}  // namespace

// Steps of 1024 with one decimal: 1023 stays in bytes and 1536 reads "1.5 KB".
QString FileSizeText(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 バイト").arg(bytes);
  // Kilobytes only while they show below 1024.0: 1,048,575 bytes would read "1024.0 KB".
  const double kilobytes = bytes / 1024.0;
  // Compares tenths as they will be shown: 1,048,524 bytes round to 10239 and read "1023.9 KB",
  // while 1,048,575 round to 10240 and go on to "1.0 MB".
  if (std::round(kilobytes * 10) < 10240) return QStringLiteral("%1 KB").arg(kilobytes, 0, 'f', 1);
  return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

// The picture is shared, not copied, and may be null; the size label then stays empty.
SaveOptionsBox::SaveOptionsBox(const WebSaveOptions& options,
                               std::shared_ptr<const Surface> picture, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)) {
  setObjectName(QStringLiteral("SaveOptions"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  WebpQuality = QualityBox("WebpQuality", options.WebpQuality, this);
  AvifQuality = QualityBox("AvifQuality", options.AvifQuality, this);
  EmbedSrgb = new QCheckBox(QStringLiteral("sRGB プロファイルを埋め込む(&R)"), this);
  EmbedSrgb->setObjectName(QStringLiteral("EmbedSrgb"));
  EmbedSrgb->setChecked(options.EmbedSrgb);
  EmbedSrgb->setToolTip(
      QStringLiteral("色の管理をするブラウザーやアプリで色がずれないように、"
                     "JPEG・PNG・WebP・AVIF に sRGB の色の情報を付けます"));
  AlsoOneX = new QCheckBox(QStringLiteral("1x も書き出す(&1)"), this);
  AlsoOneX->setObjectName(QStringLiteral("AlsoOneX"));
  AlsoOneX->setChecked(options.AlsoOneX);
  AlsoOneX->setToolTip(
      QStringLiteral("縦横半分の画像を「名前@1x.拡張子」として同じフォルダーに保存します"));
  EstimatedSize = new QLabel(this);
  EstimatedSize->setObjectName(QStringLiteral("EstimatedSize"));
  AddLabelled(row, QStringLiteral("WebP 画質(&W):"), WebpQuality);
  row->addSpacing(12);
  AddLabelled(row, QStringLiteral("AVIF 画質(&A):"), AvifQuality);
  row->addSpacing(12);
  row->addWidget(EmbedSrgb);
  row->addWidget(AlsoOneX);
  row->addSpacing(12);
  row->addWidget(EstimatedSize);
  row->addStretch(1);
}

WebSaveOptions SaveOptionsBox::Options() const {
  WebSaveOptions options;
  options.WebpQuality = WebpQuality->value();
  options.AvifQuality = AvifQuality->value();
  options.EmbedSrgb = EmbedSrgb->isChecked();
  options.AlsoOneX = AlsoOneX->isChecked();
  return options;
}

void SaveOptionsBox::Estimate(PictureFormat format, const JpegOptions& jpeg) {
  // Raised even when there is no picture, and before any work starts, so that every earlier
  // request is outdated from here on.
  const quint64 request = ++requests_;
  if (!picture_) {
    EstimatedSize->clear();
    return;
  }
  EstimatedSize->setText(QStringLiteral("推定サイズ: 計算中…（%1）").arg(FormatName(format)));
  // The widgets are read here on the GUI thread and the worker gets the values as copies, since
  // widgets must not be touched from another thread.
  const SaveChoices choices = ChoicesFor(format, jpeg, Options());
  // The worker holds the picture and a guarded pointer: the dialog may close first.
  QThreadPool::globalInstance()->start(
      [picture = picture_, format, choices, request, box = QPointer<SaveOptionsBox>(this)] {
        QString text;
        // An exception that left the worker would end the program, so a failed encoding becomes
        // the text of the label instead.
        try {
          // The picture is really encoded with the chosen options, and only the length of the
          // result is used.
          text = QStringLiteral("推定サイズ: %1（%2）")
                     .arg(FileSizeText(EncodePicture(*picture, format, choices).size()),
                          FormatName(format));
        } catch (const std::exception& error) {
          text = QStringLiteral("保存できません: ") + QString::fromUtf8(error.what());
        }
        // Posted to the application object, which outlives the dialog, and not to the box, which
        // may be gone. The call runs on the GUI thread, where the box is also destroyed, so the
        // check of the pointer cannot be overtaken by its deletion.
        QMetaObject::invokeMethod(
            qApp,
            [box, request, text] {
              if (box) box->Shown(request, text);
            },
            Qt::QueuedConnection);
      });
}

void SaveOptionsBox::Shown(quint64 request, const QString& text) {
  // Workers can finish out of order: if request 6 is done before request 5, the text of 5 arrives
  // later, does not match requests_ and is dropped.
  if (request == requests_) EstimatedSize->setText(text);
}

void FollowTypedExtension(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Found by the object name Qt gives the field inside its own dialog. If it is not there, the
  // filter just does not follow the name.
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name == nullptr) return;
  QPointer<QFileDialog> owner(&dialog);
  // Shared, because the connected lambda outlives this function. It stops the lambda from entering
  // itself when its own changes to the name send textChanged again.
  auto following = std::make_shared<bool>(false);
  QObject::connect(name, &QLineEdit::textChanged, &dialog, [owner, name, following] {
    if (!owner || *following) return;
    const int index = SaveFilterIndexFor(name->text());
    // The index is 1-based and the list 0-based. An index of 0 asks for position -1, for which
    // value() gives an empty string, and the next line returns.
    const QString filter = owner->nameFilters().value(index - 1);
    if (index < 1 || filter.isEmpty() || owner->selectedNameFilter() == filter) return;
    // Qt's dialog writes the filter's first extension over the typed one (".jpeg" would
    // become ".jpg"): the name goes back to what the user typed.
    *following = true;
    const QString typed = name->text();
    // setText moves the cursor to the end, which would disturb someone typing in the middle of the
    // name.
    const int cursor = name->cursorPosition();
    owner->selectNameFilter(filter);
    if (name->text() != typed) {
      name->setText(typed);
      name->setCursorPosition(cursor);
    }
    *following = false;
  });
}

SaveOptionsBox* AddSaveOptions(QFileDialog& dialog, JpegOptionsBox& jpeg,
                               const WebSaveOptions& options,
                               std::shared_ptr<const Surface> picture) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* box = new SaveOptionsBox(options, std::move(picture), &dialog);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // The format as the save command chooses it: by the name's extension, or, without one, by
  // the filter.
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QPointer<QFileDialog> owner(&dialog);
  // The JPEG box is held by reference and so must live as long as these connections; both boxes
  // are children of the same dialog. The connections end with the save options box, which is their
  // context object.
  auto update = [owner, name, box, &jpeg] {
    if (!owner) return;
    const QString typed = name != nullptr ? name->text() : QString();
    const int filter = int(owner->nameFilters().indexOf(owner->selectedNameFilter())) + 1;
    // The filter's extension needs a name in front of it to make a path, and "x" serves as one.
    PictureFormat format = SaveFormatForPath(QStringLiteral("x") + SaveFilterExtension(filter));
    // Only the last part of the path is looked at, so a dot in a folder name, as in "a.b/photo",
    // is not taken for an extension.
    if (!FileExtension(QFileInfo(typed).fileName()).isEmpty()) {
      format = SaveFormatForPath(typed);
    }
    box->Estimate(format, jpeg.Options());
  };
  if (name != nullptr) QObject::connect(name, &QLineEdit::textChanged, box, update);
  QObject::connect(&dialog, &QFileDialog::filterSelected, box, update);
  QObject::connect(jpeg.Quality, &QSpinBox::valueChanged, box, update);
  QObject::connect(jpeg.Sampling, &QComboBox::currentIndexChanged, box, update);
  for (QSpinBox* quality : {box->WebpQuality, box->AvifQuality}) {
    QObject::connect(quality, &QSpinBox::valueChanged, box, update);
  }
  QObject::connect(box->EmbedSrgb, &QCheckBox::toggled, box, update);
  // No signal has come yet at this point, so the first estimate is started by hand.
  update();
  return box;
}
