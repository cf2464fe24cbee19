// hakubeta-render writing for the web and spreading a table over several runs: WebP and
// AVIF by the extension, quality, the sRGB profile, half size, shards.
#include <avif/avif.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "cli/tests/RenderProgram.h"
#include "entries/EntryLine.h"
#include "platform/ColourProfiles.h"
#include "platform/Cp932.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "platform/WebpCodec.h"
#include "platform/tests/TaggedPictures.h"
#include "project/CaptionProject.h"

namespace {

// Runs hakubeta-render on a small project in a temporary folder, decodes the pictures it writes
// and checks size, pixels, colour profile and file names. The fixture prepares a gradient base, a
// project with two captions and a table of seven rows, and the tests add their own options through
// its Render helper. Entry turns a text and a position into a project line, while the decoding
// helpers turn output bytes back into something comparable. For shards and job arrays, several
// runs write into folders of their own and the names are counted across them. A run must end with
// its expected status before its files mean anything.
std::string Entry(const QString& text, int x, int y) {
  EntryRecord rec;
  rec.Text = ToCp932(text);
  rec.FontColor = "clWhite";
  rec.FontSize = "20";
  rec.FontName = "IPAPGothic";
  rec.LineSpacing = "1";
  rec.Vertical = "0";
  rec.ShadowVisible = "1";
  rec.ShadowColor = "$00303030";
  rec.ShadowOffsetX = "2";
  rec.ShadowOffsetY = "2";
  rec.BlurLevel = "2";
  rec.BlendStyle = "0";
  rec.PosX = std::to_string(x);
  rec.PosY = std::to_string(y);
  for (size_t k = 0; k < rec.Frames.size(); ++k) {
    // k is unsigned, so it becomes an int before 1 is taken away; 0 - 1 would otherwise wrap to a
    // huge number. The offsets go row by row: k = 0 gives -1,-1 and k = 5 gives 1,0.
    rec.Frames[k] = {"clNavy", std::to_string(int(k % 3) - 1), std::to_string(int(k / 3) - 1), "1"};
  }
  return ToLine(rec);
}

// A file that can't be opened gives an empty array, not an error, so a picture that was not
// written shows up as a failed decode or size check.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so a test starts with an empty folder and output
// names may repeat between tests.
class WebOutputTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
  // project and the table being there.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Both sides are odd on purpose of the half size test: 851 and 301 do not divide by two, which
    // shows how the last column and row are rounded.
    Surface base(851, 301);
    for (int y = 0; y < base.Height(); ++y) {
      for (int x = 0; x < base.Width(); ++x) {
        // Red grows with x and green with y while blue stays at 0x70, so neighbouring areas differ
        // and a shifted or flipped picture would not compare equal. At x = 850 red is 850 * 255 /
        // 851 = 254, so it stays within its byte.
        base.ScanLine(y)[x] = Pixel(((x * 255 / 851) << 16) | ((y * 255 / 301) << 8) | 0x70);
      }
    }
    const QString basePath = Path(QStringLiteral("base.jpg"));
    SaveJpegFile(base, basePath);
    CaptionProject project;
    project.BasePath = basePath;
    // {name} is filled from the table's column of that name. Several tests render without --data
    // and still expect status 0, so the placeholder alone must not stop a run.
    project.Entries = {Entry(QStringLiteral("{name} さん"), 20, 30),
                       Entry(QStringLiteral("Hakubeta"), 300, 150)};
    WriteProjectFile(project, Path(QStringLiteral("banner.hbproj")));
    QFile table(Path(QStringLiteral("table.csv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("name\n");
    // Seven rows do not divide by three, so shards get unequal shares. The file is flushed and
    // closed when table goes out of scope at the end of SetUp, before a test starts the renderer.
    for (int row = 1; row <= 7; ++row) table.write(QStringLiteral("人 %1\n").arg(row).toUtf8());
  }

  QString Path(const QString& name) const { return folder_.filePath(name); }

  // The list is taken by value, so adding the project in front and --quiet behind leaves the
  // caller's list alone. The folder goes along with the run, which is why tests can pass bare
  // names such as out.webp and read them back through Path.
  ProgramRun Render(QStringList arguments, const QList<QPair<QString, QString>>& variables = {}) {
    arguments.prepend(Path(QStringLiteral("banner.hbproj")));
    arguments << QStringLiteral("--quiet");
    return RunRenderProgram(arguments, folder_.path(), variables);
  }

  // Deletes the folder with everything the runs wrote when the fixture is destroyed.
  QTemporaryDir folder_;
};

// Does not judge the decoding itself; callers notice a failure from the size or the pixels. extras
// is only needed by a caller that wants the embedded profile.
Surface DecodedWebp(const QByteArray& bytes, PictureExtras* extras = nullptr) {
  Surface picture;
  DecodeWebp(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), picture, {},
             extras);
  return picture;
}

// The zeros are what a picture that could not be decoded reports, so the size checks fail instead
// of comparing random values.
struct AvifInfo {
  int Width = 0, Height = 0;
  size_t ProfileSize = 0;
};

AvifInfo DecodedAvif(const QByteArray& bytes) {
  AvifInfo info;
  avifDecoder* decoder = avifDecoderCreate();
  avifImage* image = avifImageCreateEmpty();
  if (avifDecoderReadMemory(decoder, image, reinterpret_cast<const uint8_t*>(bytes.constData()),
                            size_t(bytes.size())) == AVIF_RESULT_OK) {
    // Only plain numbers are kept. The profile bytes belong to image, so their size has to be read
    // before the image is destroyed below.
    info = {int(image->width), int(image->height), image->icc.size};
  }
  // Both objects are released whether or not the reading succeeded, since the failing path also
  // comes through here.
  avifImageDestroy(image);
  avifDecoderDestroy(decoder);
  return info;
}

TEST_F(WebOutputTest, WebpAndAvifByTheExtension) {
  ProgramRun run = Render({QStringLiteral("-o"), QStringLiteral("out.webp")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const Surface webp = DecodedWebp(ReadBytes(Path(QStringLiteral("out.webp"))));
  EXPECT_EQ(webp.Width(), 851);
  EXPECT_EQ(webp.Height(), 301);

  // {row} is the row's number in the table, not its place in the run: rows 2-3 give 2.avif and
  // 3.avif, not 1 and 2.
  run = Render({QStringLiteral("--data"), QStringLiteral("table.csv"), QStringLiteral("-o"),
                QStringLiteral("out/{row}.avif"), QStringLiteral("--rows"), QStringLiteral("2-3")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  // entryList sorts by name and gives an empty list for a folder that does not exist, so this also
  // fails cleanly when nothing was written.
  EXPECT_EQ(QDir(Path(QStringLiteral("out"))).entryList(QDir::Files),
            (QStringList{QStringLiteral("2.avif"), QStringLiteral("3.avif")}));
  const AvifInfo avif = DecodedAvif(ReadBytes(Path(QStringLiteral("out/2.avif"))));
  EXPECT_EQ(avif.Width, 851);
  EXPECT_EQ(avif.Height, 301);
  // Without --embed-srgb no profile may be written; the quality test below checks the opposite
  // case.
  EXPECT_EQ(avif.ProfileSize, 0u);
}

TEST_F(WebOutputTest, QualityLosslessAndTheSrgbProfile) {
  const QString low = QStringLiteral("low.webp"), high = QStringLiteral("high.webp");
  ASSERT_EQ(
      Render({QStringLiteral("-o"), low, QStringLiteral("--quality"), QStringLiteral("30")}).Status,
      0);
  ASSERT_EQ(Render({QStringLiteral("-o"), high, QStringLiteral("--quality"), QStringLiteral("95")})
                .Status,
            0);
  // The picture is the same in both runs, so only the quality can make the files differ in size.
  // That shows the option reaches the encoder without fixing exact sizes, which may change with
  // the library.
  EXPECT_LT(ReadBytes(Path(low)).size(), ReadBytes(Path(high)).size());

  // Lossless: the very pixels of the picture the JPEG output of quality 100 approximates.
  ASSERT_EQ(Render({QStringLiteral("-o"), QStringLiteral("exact.webp"),
                    QStringLiteral("--lossless"), QStringLiteral("--embed-srgb")})
                .Status,
            0);
  // PNG stores pixels exactly, so its decoded picture is the reference for the lossless WebP.
  ASSERT_EQ(Render({QStringLiteral("-o"), QStringLiteral("exact.png")}).Status, 0);
  PictureExtras extras;
  const Surface exact = DecodedWebp(ReadBytes(Path(QStringLiteral("exact.webp"))), &extras);
  Surface png;
  LoadBitmapFile(Path(QStringLiteral("exact.png")), png);
  EXPECT_EQ(exact, png);
  EXPECT_EQ(extras.IccProfile, SrgbProfile());

  ASSERT_EQ(
      Render({QStringLiteral("-o"), QStringLiteral("srgb.avif"), QStringLiteral("--embed-srgb")})
          .Status,
      0);
  // DecodedAvif keeps just the length of the profile, so AVIF is compared by length while WebP and
  // JPEG are compared byte for byte.
  EXPECT_EQ(DecodedAvif(ReadBytes(Path(QStringLiteral("srgb.avif")))).ProfileSize,
            SrgbProfile().size());
  ASSERT_EQ(
      Render({QStringLiteral("-o"), QStringLiteral("srgb.jpg"), QStringLiteral("--embed-srgb")})
          .Status,
      0);
  Surface jpeg;
  PictureExtras jpegExtras;
  const QByteArray jpegBytes = ReadBytes(Path(QStringLiteral("srgb.jpg")));
  DecodeJpeg(reinterpret_cast<const uint8_t*>(jpegBytes.constData()), size_t(jpegBytes.size()),
             jpeg, &jpegExtras);
  EXPECT_EQ(jpegExtras.IccProfile, SrgbProfile());
}

// --lossless is kept or refused, never ignored: JPEG and AVIF have no lossless mode here,
// so a name the table gives such an extension fails its row and names the reason.
TEST_F(WebOutputTest, LosslessRefusesFormatsWithoutALosslessMode) {
  // The file column supplies the whole output name through {file}, so one run mixes five formats
  // and the refusal has to be decided row by row.
  QFile table(Path(QStringLiteral("formats.csv")));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  table.write("name,file\nA,a.webp\nB,b.jpg\nC,c.png\nD,d.avif\nE,e.bmp\n");
  // Closing flushes the buffered rows to disk; the renderer would otherwise find an empty or cut
  // table.
  table.close();
  const ProgramRun run =
      Render({QStringLiteral("--data"), QStringLiteral("formats.csv"), QStringLiteral("-o"),
              QStringLiteral("out/{file}"), QStringLiteral("--lossless")});
  // Rows B and D fail while A, C and E are still written: status 1 means some rows failed, unlike
  // the 2 expected below for a command line refused as a whole.
  EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
  EXPECT_EQ(
      QDir(Path(QStringLiteral("out"))).entryList(QDir::Files),
      (QStringList{QStringLiteral("a.webp"), QStringLiteral("c.png"), QStringLiteral("e.bmp")}));
  EXPECT_NE(run.Err.indexOf(QStringLiteral("--lossless は JPEG には使えません")), -1)
      << run.Err.toStdString();
  EXPECT_NE(run.Err.indexOf(QStringLiteral("--lossless は AVIF には使えません")), -1)
      << run.Err.toStdString();

  // Named on the command line: refused before anything is written.
  for (const char* name : {"one.jpg", "one.JPEG", "one.avif"}) {
    // one.JPEG checks that the extension is recognised in capitals too. The three names run
    // separately, each expecting its own refusal.
    const ProgramRun refused =
        Render({QStringLiteral("-o"), QString::fromLatin1(name), QStringLiteral("--lossless")});
    EXPECT_EQ(refused.Status, 2) << name << ": " << refused.Err.toStdString();
    // Only the part of the message shared by JPEG and AVIF is looked for, so one check serves all
    // three names.
    EXPECT_NE(refused.Err.indexOf(QStringLiteral("には使えません")), -1)
        << refused.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path(QString::fromLatin1(name)))) << name;
  }
}

TEST_F(WebOutputTest, ScaleHalfHalvesThePicture) {
  ASSERT_EQ(Render({QStringLiteral("-o"), QStringLiteral("full.png")}).Status, 0);
  const ProgramRun run = Render({QStringLiteral("-o"), QStringLiteral("half.png"),
                                 QStringLiteral("--scale"), QStringLiteral("0.5")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  Surface full, half;
  LoadBitmapFile(Path(QStringLiteral("full.png")), full);
  LoadBitmapFile(Path(QStringLiteral("half.png")), half);
  // An odd side rounds up: (851 + 1) / 2 = 426 and (301 + 1) / 2 = 151. Rounding down would drop
  // the last column and row.
  EXPECT_EQ(half.Width(), 426);
  EXPECT_EQ(half.Height(), 151);
  // The top-left new pixel is the mean of the four old ones.
  const Pixel a = full.ScanLine(0)[0], b = full.ScanLine(0)[1], c = full.ScanLine(1)[0],
              d = full.ScanLine(1)[1];
  // Each colour byte is averaged on its own; averaging whole pixel values would carry from one
  // colour into the next.
  for (int shift : {0, 8, 16}) {
    const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                         ((d >> shift) & 0xFF);
    // Adding 2 before dividing by 4 rounds to the nearest level: 10, 10, 11 and 11 add up to 42,
    // and 44 / 4 gives 11 where plain division gives 10.
    EXPECT_EQ((half.ScanLine(0)[0] >> shift) & 0xFF, (sum + 2) / 4);
  }
}

// Which rows each of the runs wrote: file name -> how many runs wrote it.
std::map<QString, int> Written(const QString& folder, const QStringList& runs) {
  std::map<QString, int> written;
  for (const QString& run : runs) {
    for (const QString& name : QDir(folder + QLatin1Char('/') + run).entryList(QDir::Files)) {
      // A name seen for the first time starts at zero, so the count after this line is the number
      // of runs that wrote it so far.
      ++written[name];
    }
  }
  return written;
}

TEST_F(WebOutputTest, ThreeShardsWriteEveryRowExactlyOnce) {
  QStringList runs;
  for (int k = 1; k <= 3; ++k) {
    // One folder per shard keeps the runs apart; in a shared folder a row written twice would
    // leave a single file and go unnoticed.
    const QString run = QStringLiteral("shard%1").arg(k);
    runs << run;
    const ProgramRun result = Render({QStringLiteral("--data"), QStringLiteral("table.csv"),
                                      QStringLiteral("-o"), run + QStringLiteral("/{row}.jpg"),
                                      QStringLiteral("--shard"), QStringLiteral("%1/3").arg(k)});
    ASSERT_EQ(result.Status, 0) << result.Err.toStdString();
  }
  const std::map<QString, int> written = Written(folder_.path(), runs);
  // Seven names mean that no row was left out, and the counts of 1 below mean that no row was
  // rendered twice. Either check alone would miss one of these.
  ASSERT_EQ(written.size(), 7u);
  for (const auto& [name, count] : written) EXPECT_EQ(count, 1) << name.toStdString();
  // Rows are dealt in turn, not cut into blocks: row r belongs to shard (r - 1) % 3 + 1, so rows
  // 1, 4 and 7 fall to the first.
  EXPECT_EQ(
      QDir(Path(QStringLiteral("shard1"))).entryList(QDir::Files),
      (QStringList{QStringLiteral("1.jpg"), QStringLiteral("4.jpg"), QStringLiteral("7.jpg")}));
}

TEST_F(WebOutputTest, JobArraysGiveTheShardThroughTheEnvironment) {
  // tasks holds the environment of one run per element, extra the options the whole array needs
  // besides it.
  struct Array {
    const char* name;
    std::vector<QList<QPair<QString, QString>>> tasks;
    QStringList extra;
  };
  // Kubernetes counts its index from 0 and is given no total here, so --shards supplies it.
  // Slurm's variables carry the total, and its ids start at MIN. With a step, the ids 1, 3 and 5
  // stand for shards (id - 1) / 2 = 0, 1 and 2; without dividing, id 5 would land at 4, past the
  // count of 3.
  const Array arrays[] = {
      {"kubernetes",
       {{{QStringLiteral("JOB_COMPLETION_INDEX"), QStringLiteral("0")}},
        {{QStringLiteral("JOB_COMPLETION_INDEX"), QStringLiteral("1")}},
        {{QStringLiteral("JOB_COMPLETION_INDEX"), QStringLiteral("2")}}},
       {QStringLiteral("--shards"), QStringLiteral("3")}},
      {"slurm",
       {{{QStringLiteral("SLURM_ARRAY_TASK_ID"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_MIN"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_COUNT"), QStringLiteral("3")}},
        {{QStringLiteral("SLURM_ARRAY_TASK_ID"), QStringLiteral("2")},
         {QStringLiteral("SLURM_ARRAY_TASK_MIN"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_COUNT"), QStringLiteral("3")}},
        {{QStringLiteral("SLURM_ARRAY_TASK_ID"), QStringLiteral("3")},
         {QStringLiteral("SLURM_ARRAY_TASK_MIN"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_COUNT"), QStringLiteral("3")}}},
       {}},
      // --array=1-5:2: tasks 1, 3 and 5.
      {"slurm_step",
       {{{QStringLiteral("SLURM_ARRAY_TASK_ID"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_MIN"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_STEP"), QStringLiteral("2")},
         {QStringLiteral("SLURM_ARRAY_TASK_COUNT"), QStringLiteral("3")}},
        {{QStringLiteral("SLURM_ARRAY_TASK_ID"), QStringLiteral("3")},
         {QStringLiteral("SLURM_ARRAY_TASK_MIN"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_STEP"), QStringLiteral("2")},
         {QStringLiteral("SLURM_ARRAY_TASK_COUNT"), QStringLiteral("3")}},
        {{QStringLiteral("SLURM_ARRAY_TASK_ID"), QStringLiteral("5")},
         {QStringLiteral("SLURM_ARRAY_TASK_MIN"), QStringLiteral("1")},
         {QStringLiteral("SLURM_ARRAY_TASK_STEP"), QStringLiteral("2")},
         {QStringLiteral("SLURM_ARRAY_TASK_COUNT"), QStringLiteral("3")}}},
       {}},
  };
  for (const Array& array : arrays) {
    QStringList runs;
    for (size_t task = 0; task < array.tasks.size(); ++task) {
      // The array's name is part of the folder, as in slurm0 or slurm_step2, so the files of one
      // array are not counted for another.
      const QString run = QString::fromLatin1(array.name) + QString::number(task);
      runs << run;
      const ProgramRun result =
          Render(QStringList{QStringLiteral("--data"), QStringLiteral("table.csv"),
                             QStringLiteral("-o"), run + QStringLiteral("/{row}.png")} +
                     array.extra,
                 array.tasks[task]);
      ASSERT_EQ(result.Status, 0) << array.name << ": " << result.Err.toStdString();
    }
    const std::map<QString, int> written = Written(folder_.path(), runs);
    EXPECT_EQ(written.size(), 7u) << array.name;
    for (const auto& [name, count] : written) EXPECT_EQ(count, 1) << name.toStdString();
  }
}

// Checks that a base picture in either format can be read and keeps its size and colour. It calls
// the renderer directly, because Render would put banner.hbproj in front.
TEST_F(WebOutputTest, WebpAndHeicBasesRender) {
  Surface base(320, 90);
  // A flat colour makes the expected value the same wherever the caption does not reach.
  base.Fill(tagged::Rgb(30, 90, 160));
  const struct {
    const char* name;
    tagged::Bytes file;
  } bases[] = {
      {"base.webp", tagged::LosslessWebp(tagged::Opaque(base))},
      {"base.heic", tagged::Heic(base)},
  };
  for (const auto& b : bases) {
    SCOPED_TRACE(b.name);
    QFile file(Path(QString::fromLatin1(b.name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(b.file.data()), qsizetype(b.file.size()));
    // The renderer opens this file by its path, so its bytes have to be on disk before the run.
    file.close();
    CaptionProject project;
    project.BasePath = file.fileName();
    project.Entries = {Entry(QStringLiteral("見出し"), 10, 10)};
    WriteProjectFile(project, Path(QStringLiteral("web.hbproj")));
    // Gives base.webp.png and base.heic.png, so the second pass does not meet the first one's
    // output. PNG adds no loss of its own, which leaves the base's coding as the only source of
    // colour differences.
    const QString out = Path(QString::fromLatin1(b.name) + QStringLiteral(".png"));
    const ProgramRun run = RunRenderProgram(
        {Path(QStringLiteral("web.hbproj")), QStringLiteral("-o"), out}, folder_.path());
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    Surface picture;
    LoadBitmapFile(out, picture);
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 90);
    // Away from the caption, the base's colour (HEVC within a few levels).
    const Pixel corner = picture.ScanLine(80)[310];
    // The tolerance of 4 levels is there for the lossy HEIC base; the lossless WebP goes through
    // the same checks.
    EXPECT_NEAR(tagged::Red(corner), 30, 4);
    EXPECT_NEAR(tagged::Green(corner), 90, 4);
    EXPECT_NEAR(tagged::Blue(corner), 160, 4);
  }
}

}  // namespace
