/*
 * Turns the save dialog's choices into settings values and back, and works out the names, filters
 * and encoder choices a save needs. Values read from the settings are checked and fall back to the
 * option structs' defaults, while storing writes the options as given. One table of file types
 * serves the filter list, the extension for a filter and the filter for a name, so their 1-based
 * indexes agree.
 */
#include "app/dialogs/SavedPictureSettings.h"

#include <QDir>
#include <QFileInfo>
#include <string>
#include <vector>

#include "platform/WholeFiles.h"
#include "settings/SettingsFile.h"
#include "support/IntegerText.h"

namespace {
const std::string kQualityKey = "Jpeg.Quality";
const std::string kSamplingKey = "Jpeg.Sampling";
const std::string kWebpQualityKey = "Webp.Quality";
const std::string kAvifQualityKey = "Avif.Quality";
const std::string kEmbedSrgbKey = "Save.EmbedSrgb";
const std::string kOneXKey = "Save.OneX";

// The -1 for text that is no number lies outside 1-100, so such text and numbers out of range end
// alike: "85" gives 85, "0" and "abc" give fallback.
int StoredQuality(SettingsFile& settings, const std::string& key, int fallback) {
  const int value = StrToIntDef(settings.ReadValue(key), -1);
  return value >= 1 && value <= 100 ? value : fallback;
}

// Only the exact text "1" is on; "true" reads as off.
bool StoredSwitch(SettingsFile& settings, const std::string& key) {
  return settings.ReadValue(key) == "1";
}
}  // namespace

QString SamplingText(JpegOptions::Sampling sampling) {
  return sampling == JpegOptions::Sampling::Yuv444 ? QStringLiteral("4:4:4")
                                                   : QStringLiteral("4:2:0");
}

// The match is exact, so a text with a stray space gives nullopt and StoredJpegOptions keeps its
// default.
std::optional<JpegOptions::Sampling> SamplingFromText(const QString& text) {
  if (text == QLatin1String("4:2:0")) return JpegOptions::Sampling::Yuv420;
  if (text == QLatin1String("4:4:4")) return JpegOptions::Sampling::Yuv444;
  return std::nullopt;
}

namespace {

// The save dialog's file types: the filter, and the extensions of its type, the first one
// added to a name typed without any.
struct SaveType {
  const char* Filter;
  // With the leading dot, and never empty, because SaveFilterExtension takes the front one
  // unchecked.
  QStringList Extensions;
};

// The order of the rows is the filter index, so moving one changes what the callers' indexes mean.
const std::vector<SaveType>& SaveTypes() {
  static const std::vector<SaveType> types = {
      {"JPEG イメージファイル (*.jpg)", {QStringLiteral(".jpg"), QStringLiteral(".jpeg")}},
      {"ビットマップ (*.bmp)", {QStringLiteral(".bmp")}},
      {"PNG イメージファイル (*.png)", {QStringLiteral(".png")}},
      {"WebP イメージファイル (*.webp)", {QStringLiteral(".webp")}},
      {"AVIF イメージファイル (*.avif)", {QStringLiteral(".avif")}},
  };
  return types;
}

}  // namespace

QStringList SavePictureFilters() {
  QStringList filters;
  for (const SaveType& type : SaveTypes()) filters << QString::fromUtf8(type.Filter);
  return filters;
}

QString SaveFilterExtension(int filterIndex) {
  const std::vector<SaveType>& types = SaveTypes();
  // With five types, 0 and 6 are both refused; this also keeps the subtraction below from going
  // under zero.
  if (filterIndex < 1 || filterIndex > int(types.size())) return QString();
  return types[size_t(filterIndex) - 1].Extensions.front();
}

int SaveFilterIndexFor(const QString& name) {
  // Only the last part of the path counts, so a dot in a folder name is not taken for an
  // extension.
  const QString extension = FileExtension(QFileInfo(name).fileName());
  if (extension.isEmpty()) return 0;
  const std::vector<SaveType>& types = SaveTypes();
  for (size_t i = 0; i < types.size(); ++i) {
    // "photo.JPEG" matches row 0 and gives 1, which leaves 0 free to mean no match.
    if (types[i].Extensions.contains(extension, Qt::CaseInsensitive)) return int(i) + 1;
  }
  return 0;
}

JpegOptions StoredJpegOptions(SettingsFile& settings) {
  JpegOptions options;
  const std::string quality = settings.ReadValue(kQualityKey);
  const int value = StrToIntDef(quality, -1);
  // Quality and sampling are checked separately, so a bad value in one does not cost the stored
  // value of the other.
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

WebSaveOptions StoredWebSaveOptions(SettingsFile& settings) {
  WebSaveOptions options;
  options.WebpQuality = StoredQuality(settings, kWebpQualityKey, options.WebpQuality);
  options.AvifQuality = StoredQuality(settings, kAvifQualityKey, options.AvifQuality);
  options.EmbedSrgb = StoredSwitch(settings, kEmbedSrgbKey);
  options.AlsoOneX = StoredSwitch(settings, kOneXKey);
  return options;
}

void StoreWebSaveOptions(SettingsFile& settings, const WebSaveOptions& options) {
  settings.WriteValue(kWebpQualityKey, std::to_string(options.WebpQuality));
  settings.WriteValue(kAvifQualityKey, std::to_string(options.AvifQuality));
  settings.WriteValue(kEmbedSrgbKey, options.EmbedSrgb ? "1" : "0");
  settings.WriteValue(kOneXKey, options.AlsoOneX ? "1" : "0");
}

SaveChoices ChoicesFor(PictureFormat format, const JpegOptions& jpeg, const WebSaveOptions& web) {
  // The quality FromJpeg sets stays unless the format is WebP or AVIF, which replace it with their
  // own below.
  SaveChoices choices = SaveChoices::FromJpeg(jpeg);
  choices.EmbedSrgb = web.EmbedSrgb;
  if (format == PictureFormat::Webp) choices.Quality = web.WebpQuality;
  if (format == PictureFormat::Avif) choices.Quality = web.AvifQuality;
  return choices;
}

QString OneXName(const QString& path) {
  const QString ext = FileExtension(path);
  // "banner.webp" has 11 characters and its extension 5, so the first 6 are kept: "banner" + "@1x"
  // + ".webp".
  return path.left(path.size() - ext.size()) + QStringLiteral("@1x") + ext;
}

QString SuggestedSaveName(const QString& lastSaved, const QString& lastOpened) {
  if (!lastSaved.isEmpty()) return lastSaved;
  if (lastOpened.isEmpty()) return {};
  const QFileInfo opened(lastOpened);
  // completeBaseName drops only the last suffix: "a.b.png" becomes "a.b_文字入れ.jpg" in the opened
  // picture's folder.
  return QDir(opened.absolutePath())
      .filePath(opened.completeBaseName() + QStringLiteral("_文字入れ.jpg"));
}
