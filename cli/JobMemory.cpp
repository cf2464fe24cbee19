#include "cli/JobMemory.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "cli/InputError.h"
#include "platform/PictureLimits.h"

namespace {

// Bytes per pixel of a job beside its two 32-bit copies of the picture (the entries' base and
// the composite): what the encoder adds. BMP and PNG go through a 32-bit image of Qt's and a
// growing byte buffer of the file; JPEG keeps its output twice while it is handed over.
// Measured on a 6000 x 6000 picture of noise (the encoders' worst) as the growth of the
// peak from one job to two: JPEG 11 bytes a pixel in all, PNG 14.5, BMP 14.9. WebP and AVIF
// keep planes and buffers of their own: with one job on a 2000 x 2000 picture of noise their
// peaks were 12 bytes a pixel above BMP's (151 and 152 MB against 104 MB).
int64_t EncoderBytesPerPixel(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return 4;
    case PictureFormat::Png:
    case PictureFormat::Bmp:
      return 8;
    case PictureFormat::Webp:
    case PictureFormat::Avif:
      return 20;
  }
  return 20;
}

// The part of a job that does not grow with the picture: a thread's stack, the rasteriser
// and its caches, the entries' masks of a usual caption.
constexpr int64_t kJobFixedBytes = int64_t{32} << 20;

std::optional<int64_t> ReadNumberFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = file.readAll().trimmed();
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok || value < 0) return std::nullopt;
  return value;
}

// MemAvailable of /proc/meminfo, in bytes.
std::optional<int64_t> SystemAvailable() {
  QFile file(QStringLiteral("/proc/meminfo"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.startsWith("MemAvailable:")) continue;
    const QList<QByteArray> parts = line.simplified().split(' ');
    bool ok = false;
    const qlonglong kilobytes = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
    if (ok) return static_cast<int64_t>(kilobytes) * 1024;
  }
  return std::nullopt;
}

// The smallest room left under memory.max in the process's control group and its parents
// (control groups v2); nothing when there is no limit or no such file system.
std::optional<int64_t> ControlGroupRoom() {
  QFile file(QStringLiteral("/proc/self/cgroup"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QString group;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith("0::")) group = QString::fromUtf8(line.mid(3)).trimmed();
  }
  if (group.isEmpty()) return std::nullopt;
  std::optional<int64_t> room;
  for (;;) {
    const QString folder =
        QStringLiteral("/sys/fs/cgroup") + (group == QLatin1String("/") ? QString() : group);
    const std::optional<int64_t> limit = ReadNumberFile(folder + QStringLiteral("/memory.max"));
    const std::optional<int64_t> used = ReadNumberFile(folder + QStringLiteral("/memory.current"));
    if (limit && used) {
      const int64_t left = std::max<int64_t>(0, *limit - *used);
      room = room ? std::min(*room, left) : left;
    }
    if (group == QLatin1String("/") || group.isEmpty()) break;
    const qsizetype slash = group.lastIndexOf(QLatin1Char('/'));
    group = slash <= 0 ? QStringLiteral("/") : group.left(slash);
  }
  return room;
}

}  // namespace

std::optional<int64_t> ParseMemorySize(const QString& text) {
  static const QRegularExpression form(
      QStringLiteral("^\\s*([0-9]{1,15})\\s*([KMGkmg]?)[Bb]?\\s*$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  int64_t value = match.captured(1).toLongLong();
  const QString unit = match.captured(2).toUpper();
  const int shift = unit == QLatin1String("K")   ? 10
                    : unit == QLatin1String("M") ? 20
                    : unit == QLatin1String("G") ? 30
                                                 : 0;
  if (value > (std::numeric_limits<int64_t>::max() >> shift)) return std::nullopt;
  return value << shift;
}

std::optional<int64_t> MemoryForJobs() {
  if (qEnvironmentVariableIsSet(kMemoryBudgetVariable)) {
    const QString text = qEnvironmentVariable(kMemoryBudgetVariable);
    const std::optional<int64_t> size = ParseMemorySize(text);
    if (!size) {
      throw InputError(QStringLiteral("環境変数 %1 の値が正しくありません: "
                                      "%2（バイト数、または「512M」「2G」のように書きます）")
                           .arg(QString::fromLatin1(kMemoryBudgetVariable), text));
    }
    return size;
  }
  std::optional<int64_t> memory = SystemAvailable();
  if (const std::optional<int64_t> room = ControlGroupRoom()) {
    memory = memory ? std::min(*memory, *room) : room;
  }
  return memory;
}

int64_t EstimatedJobPeak(int64_t width, int64_t height, PictureFormat format) {
  const int64_t pixels = std::max<int64_t>(0, width) * std::max<int64_t>(0, height);
  return pixels * (8 + EncoderBytesPerPixel(format)) + kJobFixedBytes;
}

int JobsForMemory(int wanted, int64_t jobPeak, std::optional<int64_t> memory) {
  if (wanted <= 1 || !memory || jobPeak <= 0) return std::max(1, wanted);
  const int64_t fit = *memory / jobPeak;
  return static_cast<int>(std::clamp<int64_t>(fit, 1, wanted));
}

QString Megabytes(int64_t bytes) {
  const int64_t megabyte = int64_t{1} << 20;
  return WithThousandsSeparators((std::max<int64_t>(0, bytes) + megabyte - 1) / megabyte);
}
