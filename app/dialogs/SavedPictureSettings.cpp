#include "app/dialogs/SavedPictureSettings.h"

#include <QDir>
#include <QFileInfo>
#include <string>

#include "app/dialogs/PictureFileDialogs.h"
#include "settings/SettingsFile.h"
#include "support/IntegerText.h"

namespace {
const std::string kQualityKey = "Jpeg.Quality";
const std::string kSamplingKey = "Jpeg.Sampling";
}  // namespace

JpegOptions StoredJpegOptions(SettingsFile& settings) {
  JpegOptions options;
  const std::string quality = settings.ReadValue(kQualityKey);
  const int value = StrToIntDef(quality, -1);
  if (value >= JpegOptions::kMinQuality && value <= JpegOptions::kMaxQuality) {
    options.Quality = value;
  }
  if (const auto sampling =
          SamplingFromText(QString::fromLatin1(settings.ReadValue(kSamplingKey).c_str()))) {
    options.ColourSampling = *sampling;
  }
  return options;
}

void StoreJpegOptions(SettingsFile& settings, const JpegOptions& options) {
  settings.WriteValue(kQualityKey, std::to_string(options.Quality));
  settings.WriteValue(kSamplingKey, SamplingText(options.ColourSampling).toStdString());
}

QString SuggestedSaveName(const QString& lastSaved, const QString& lastOpened) {
  if (!lastSaved.isEmpty()) return lastSaved;
  if (lastOpened.isEmpty()) return {};
  const QFileInfo opened(lastOpened);
  return QDir(opened.absolutePath())
      .filePath(opened.completeBaseName() + QStringLiteral("_文字入れ.jpg"));
}
