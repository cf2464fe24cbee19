#include "app/dialogs/PictureFileDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QSpinBox>
#include <QStandardPaths>

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("PicturePreview"));
  setFixedSize(kWidth, kHeight);
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setToolTip(QStringLiteral("選んだ画像のプレビュー"));
}

void PicturePreview::ShowFile(const QString& path) {
  shownFile_.clear();
  clear();
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return;
  // Scaled while reading, so that a large photo costs little; never enlarged.
  const qreal ratio = devicePixelRatioF();
  const QSize box(qRound(kWidth * ratio) - 8, qRound(kHeight * ratio) - 8);
  if (size.width() > box.width() || size.height() > box.height()) {
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return;
  image.setDevicePixelRatio(ratio);
  setPixmap(QPixmap::fromImage(image));
  setToolTip(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()));
  shownFile_ = path;
}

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
    grid->addWidget(preview, 1, grid->columnCount(), Qt::AlignTop);
  }
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::ShowFile);
  return preview;
}

QString SamplingText(JpegOptions::Sampling sampling) {
  return sampling == JpegOptions::Sampling::Yuv444 ? QStringLiteral("4:4:4")
                                                   : QStringLiteral("4:2:0");
}

std::optional<JpegOptions::Sampling> SamplingFromText(const QString& text) {
  if (text == QLatin1String("4:2:0")) return JpegOptions::Sampling::Yuv420;
  if (text == QLatin1String("4:4:4")) return JpegOptions::Sampling::Yuv444;
  return std::nullopt;
}

JpegOptionsBox::JpegOptionsBox(const JpegOptions& options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("JpegOptions"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  Quality = new QSpinBox(this);
  Quality->setObjectName(QStringLiteral("JpegQuality"));
  Quality->setRange(JpegOptions::kMinQuality, JpegOptions::kMaxQuality);
  Quality->setValue(options.Quality);
  Quality->setToolTip(QStringLiteral("100 が最高画質、小さいほどファイルが小さくなります"));
  Sampling = new QComboBox(this);
  Sampling->setObjectName(QStringLiteral("JpegSampling"));
  Sampling->addItem(QStringLiteral("4:2:0（標準）"), int(JpegOptions::Sampling::Yuv420));
  Sampling->addItem(QStringLiteral("4:4:4（色の境目がくっきり）"),
                    int(JpegOptions::Sampling::Yuv444));
  Sampling->setCurrentIndex(options.ColourSampling == JpegOptions::Sampling::Yuv444 ? 1 : 0);
  Sampling->setToolTip(
      QStringLiteral("4:2:0 は色の解像度を半分にします。赤い縁取りが白い文字ににじむときは "
                     "4:4:4 を選んでください"));
  auto* qualityLabel = new QLabel(QStringLiteral("JPEG 画質(&Q):"), this);
  qualityLabel->setBuddy(Quality);
  auto* samplingLabel = new QLabel(QStringLiteral("色の間引き(&C):"), this);
  samplingLabel->setBuddy(Sampling);
  row->addWidget(qualityLabel);
  row->addWidget(Quality);
  row->addSpacing(12);
  row->addWidget(samplingLabel);
  row->addWidget(Sampling);
  row->addStretch(1);
}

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
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}
