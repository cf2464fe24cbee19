// Writes the seed corpus of every fuzz target, all made here: pictures drawn and encoded by
// this program, libjpeg and Qt, and texts in the program's own formats.
//
//   hb_fuzz_seeds <folder>    writes <folder>/<target>/seed-<n>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <lcms2.h>
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entries/EntryLine.h"
#include "platform/ColourProfiles.h"
#include "platform/Cp932.h"
#include "platform/JpegCodec.h"
#include "platform/WebpCodec.h"
#include "project/CaptionProject.h"
#include "render/Surface.h"
#include "render/TextLayer.h"

namespace {

namespace fs = std::filesystem;

// Turns small generated pictures, profiles and byte strings into numbered files that fuzzers start
// from. The main function hands a folder to one seed function after another; these build bytes
// with the encoders and formatters and pass them to Add, which writes one file per call. The seed
// functions share no state that changes, so their order is free, but within one of them a layer,
// record or project is often changed step by step and carries its earlier settings into the next
// seed. Bytes containing NUL must reach Add as a std::string with an explicit length.
class SeedFolder {
 public:
  SeedFolder(const fs::path& root, const std::string& target) : folder_(root / target) {
    fs::create_directories(folder_);
  }
  void Add(const std::string& bytes) {
    // The counter rises before use, so names start at seed-1. A second run truncates and rewrites
    // the same names.
    std::ofstream out(folder_ / ("seed-" + std::to_string(++count_)), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Add(const std::vector<uint8_t>& bytes) { Add(std::string(bytes.begin(), bytes.end())); }
  // Reads up to the first NUL. Without this overload a plain literal would be ambiguous between
  // std::string and QByteArray.
  void Add(const char* bytes) { Add(std::string(bytes)); }
  void Add(const QByteArray& bytes) { Add(bytes.toStdString()); }

 private:
  fs::path folder_;
  int count_ = 0;
};

Surface Gradient(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The max keeps a picture one pixel wide from dividing by zero. At width 17, x = 8 gives 8 *
      // 255 / 16 = 127, and the last column reaches 255.
      const uint32_t b = static_cast<uint32_t>(x * 255 / std::max(width - 1, 1));
      const uint32_t g = static_cast<uint32_t>(y * 255 / std::max(height - 1, 1));
      const uint32_t r = static_cast<uint32_t>((x * 7 + y * 13) % 256);
      // Blue lies in the lowest byte and the top byte stays 0.
      picture.ScanLine(y)[x] = b | (g << 8) | (r << 16);
    }
  }
  return picture;
}

QImage GradientImage(int width, int height, QImage::Format format) {
  // Drawn as ARGB32 first because setPixel takes a palette index, not a colour, on indexed and
  // mono images; convertToFormat then builds the palette. The alpha wraps: x = 6 gives 250, x = 7
  // gives 281 % 256 = 25.
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y,
                     qRgba(x * 255 / std::max(width - 1, 1), y * 40 % 256, (x + y) * 9 % 256,
                           (x * 31 + 64) % 256));
    }
  }
  return image.convertToFormat(format);
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// An EXIF block with one orientation tag, as libexif writes it.
std::vector<uint8_t> ExifBlock(int orientation) {
  ExifData* exif = exif_data_new();
  exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
  ExifEntry* entry = exif_entry_new();
  // The entry must belong to a directory of the block before it is initialized: libexif takes the
  // byte order from that parent and otherwise leaves the entry without data to write into.
  exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
  exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
  // The byte order here must match the one set on the block, or a reader would see 6 as 0x0600.
  exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, ExifShort(orientation));
  // The directory holds its own reference, so this gives up just the local one.
  exif_entry_unref(entry);
  unsigned char* data = nullptr;
  unsigned int size = 0;
  // libexif allocates the buffer and the caller frees it. The bytes begin with the "Exif" header,
  // so they can serve as an APP1 payload unchanged.
  exif_data_save_data(exif, &data, &size);
  exif_data_unref(exif);
  std::vector<uint8_t> block(data, data + size);
  std::free(data);
  return block;
}

// A wide-gamut RGB profile (Adobe RGB's primaries, gamma 2.2) made by Little CMS.
std::vector<uint8_t> WideGamutProfile() {
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  // One curve serves all three channels. The profile keeps its own copy, so the curve is freed
  // once, right after the profile is made.
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  cmsUInt32Number size = 0;
  // With no buffer the call just reports the size needed; the second call fills the vector of that
  // size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// The seeds fill this with positional brace lists, so a new or moved field shifts the meaning of
// those lists. Zero RestartRows means no restart markers.
struct JpegOptions {
  int Components = 3;
  bool Progressive = false;
  bool Arithmetic = false;
  int RestartRows = 0;
  int Quality = 75;
  std::vector<uint8_t> Exif;     // written as APP1 when not empty
  std::vector<uint8_t> Profile;  // written as APP2 when not empty
};

// libjpeg's own encodings of a small gradient, in the variants the program must read.
std::vector<uint8_t> LibjpegEncoded(int width, int height, const JpegOptions& options) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one and enlarges it as needed. The final pointer and
  // size are valid after jpeg_finish_compress, and the buffer outlives the compressor, so it is
  // freed by hand.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = options.Components;
  cinfo.in_color_space = options.Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Needs the input colour space set above to choose the file's colour space. It also resets the
  // coding parameters, so quality, progression, arithmetic coding and restarts have to follow it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.Quality, TRUE);
  if (options.Progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = options.Arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = options.RestartRows;
  jpeg_start_compress(&cinfo, TRUE);
  // Markers go between jpeg_start_compress and the first scanline; libjpeg refuses them elsewhere.
  if (!options.Exif.empty()) {
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.Exif.data(),
                      static_cast<unsigned>(options.Exif.size()));
  }
  if (!options.Profile.empty()) {
    jpeg_write_icc_profile(&cinfo, options.Profile.data(),
                           static_cast<unsigned>(options.Profile.size()));
  }
  std::vector<JSAMPLE> row(static_cast<size_t>(width * options.Components));
  // jpeg_write_scanlines advances next_scanline, which ends the loop and also varies the pattern:
  // sample 5 of row 2 is 5 * 11 + 2 * 23 = 101.
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < width * options.Components; ++x) {
      row[static_cast<size_t>(x)] = static_cast<JSAMPLE>((x * 11 + cinfo.next_scanline * 23) % 256);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

void JpegSeeds(SeedFolder seeds) {
  seeds.Add(EncodeJpeg(Gradient(1, 1)));
  const std::vector<uint8_t> own = EncodeJpeg(Gradient(17, 9));
  seeds.Add(own);
  // The first half of a good file, so that the data breaks off in the middle.
  seeds.Add(std::vector<uint8_t>(own.begin(), own.begin() + static_cast<long>(own.size() / 2)));
  seeds.Add(LibjpegEncoded(16, 16, {1, false, false, 0, 50, {}, {}}));
  seeds.Add(LibjpegEncoded(24, 8, {3, true, false, 0, 60, {}, {}}));
  seeds.Add(LibjpegEncoded(24, 8, {3, false, true, 0, 60, {}, {}}));
  // Colour is subsampled by default, so a coded row is 16 pixels high: 24 lines make two coded
  // rows with one restart marker between them.
  seeds.Add(LibjpegEncoded(40, 24, {3, false, false, 1, 40, {}, {}}));
  // Orientations from 5 up swap the sides, so unequal sides make the swap visible: 12 by 8 becomes
  // 8 by 12. The next seed adds a profile, so both steps run on one picture.
  seeds.Add(LibjpegEncoded(12, 8, {3, false, false, 0, 70, ExifBlock(6), {}}));
  seeds.Add(LibjpegEncoded(12, 8, {3, false, false, 0, 70, ExifBlock(5), WideGamutProfile()}));
  seeds.Add(LibjpegEncoded(8, 8, {1, false, false, 0, 70, {}, SrgbProfile()}));
}

void WebpSeeds(SeedFolder seeds) {
  seeds.Add(EncodeWebp(Gradient(17, 9), {90, false, false}));
  seeds.Add(EncodeWebp(Gradient(17, 9), {90, true, false}));
  seeds.Add(EncodeWebp(Gradient(5, 3), {60, false, true}));
  seeds.Add(EncodeWebp(Gradient(5, 3), {60, true, true}));
}

// libheif hands the finished file to this callback; userdata is the string given to
// heif_context_write. Appending keeps the result right even if the data comes in pieces.
heif_error AppendHeif(heif_context*, const void* data, size_t size, void* userdata) {
  auto* bytes = static_cast<std::string*>(userdata);
  bytes->append(static_cast<const char*>(data), size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A small HEIC made by libheif's HEVC encoder, with a colour profile when given, or else
// with colour code points (an "nclx" box) when primaries are given.
std::string Heic(int width, int height, const std::vector<uint8_t>& profile, int primaries = 0,
                 int transfer = 13) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  std::string bytes;
  // Without an HEVC encoder the result is an empty string, which the caller still writes as an
  // empty seed.
  if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code !=
      heif_error_Ok) {
    heif_context_free(context);
    return bytes;
  }
  heif_encoder_set_lossy_quality(encoder, 50);
  heif_image* image = nullptr;
  heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
  // libheif may pad its rows, so they are addressed by stride and not by width * 3.
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 3; ++x)
      plane[y * stride + x] = static_cast<uint8_t>(x * 9 + y * 17);
  }
  if (!profile.empty()) {
    heif_image_set_raw_color_profile(image, "prof", profile.data(), profile.size());
  }
  heif_encoding_options* options = heif_encoding_options_alloc();
  heif_color_profile_nclx* nclx = nullptr;
  if (primaries != 0) {
    nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, static_cast<uint16_t>(primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<uint16_t>(transfer));
    heif_image_set_nclx_color_profile(image, nclx);
    // Left on, this option makes libheif omit the nclx box, and the seed would lose the code
    // points it is made for.
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
  }
  heif_image_handle* handle = nullptr;
  // The handle is set, and so released, just on success. After a failed encoding the bytes stay
  // empty, and the clean-up below runs in both cases.
  if (heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok) {
    heif_writer writer{1, AppendHeif};
    heif_context_write(context, &writer, &bytes);
    heif_image_handle_release(handle);
  }
  heif_encoding_options_free(options);
  if (nclx != nullptr) heif_nclx_color_profile_free(nclx);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return bytes;
}

void HeifSeeds(SeedFolder seeds) {
  // Comes before the first context so that libheif's codecs are registered when an encoder is
  // asked for.
  heif_init(nullptr);
  seeds.Add(Heic(16, 16, {}));
  seeds.Add(Heic(24, 8, WideGamutProfile()));
  seeds.Add(Heic(16, 8, {}, 12, 13));  // Display P3 by code points
  seeds.Add(Heic(8, 16, {}, 9, 1));    // BT.2020 with BT.709's curve
}

// The target gives the same input to the profile reader and the EXIF reader, so both kinds are
// stored bare, with no picture around them.
void ColourProfileSeeds(SeedFolder seeds) {
  seeds.Add(SrgbProfile());
  seeds.Add(WideGamutProfile());
  seeds.Add(ExifBlock(6));
  seeds.Add(ExifBlock(8));
}

void BitmapSeeds(SeedFolder seeds) {
  seeds.Add(Encoded(GradientImage(5, 3, QImage::Format_RGB32), "BMP"));
  seeds.Add(Encoded(GradientImage(7, 4, QImage::Format_ARGB32), "BMP"));
  seeds.Add(Encoded(GradientImage(9, 2, QImage::Format_Indexed8), "BMP"));
  // Thirteen one-bit pixels fill two bytes, which BMP pads to four, so the row has both unused
  // bits and padding bytes.
  seeds.Add(Encoded(GradientImage(13, 3, QImage::Format_Mono), "BMP"));
  seeds.Add(Encoded(GradientImage(6, 5, QImage::Format_RGB32), "PNG"));
  seeds.Add(Encoded(GradientImage(6, 5, QImage::Format_ARGB32), "PNG"));
  seeds.Add(Encoded(GradientImage(4, 4, QImage::Format_Grayscale8), "PNG"));
  // Sixteen bits a channel, unlike the other PNG seeds.
  seeds.Add(Encoded(GradientImage(4, 3, QImage::Format_RGBA64), "PNG"));
  seeds.Add(Encoded(GradientImage(8, 2, QImage::Format_Indexed8), "PNG"));
}

// Code page 932 texts, written as bytes: "表" 0x95 0x5C, "ア" 0x83 0x41, a lone lead 0x81.
const std::string kHyo = "\x95\x5C";
// The second bytes of these two characters are a backslash and a capital A in ASCII, so a search
// by single bytes finds matches inside them.
const std::string kA = "\x83\x41";

void EntryLineSeeds(SeedFolder seeds) {
  TextLayer layer;
  layer.Text = "Hakubeta\r\n" + kHyo + kA;
  layer.LineSpacing = -3;
  layer.ShadowVisible = true;
  layer.BlurLevel = 3;
  layer.Frames[0].Enabled = true;
  layer.Frames[2].Color = 0xFF000010;
  EntryRecord record;
  seeds.Add(LayerToLine(record, layer));
  // A tab inside the caption is the same byte that separates the fields of the lines below. The
  // shadow, blur and frames set above stay in force.
  layer.Text = "a\tb";
  layer.BlendStyle = Negative;
  layer.PosX = -40;
  seeds.Add(LayerToLine(record, layer));
  seeds.Add("x##CRLF##y##TAB##z\tclRed\t12\tCells\t0\t0\t1\t$00808080\t2\t2\t1\t0\t10\t20");
  // A lone lead byte stands right before a separator, numbers come in hex and at both ends of the
  // 32-bit range, and the line stops after ten fields where the one above has fourteen.
  seeds.Add(kHyo + "\x81\tclWhite\t0x10\t\x81\t-5\t1\t1\tclNone\t$7FFFFFFF\t-2147483648");
}

void SettingsSeeds(SeedFolder seeds) {
  const std::string markers = "\t#_ZQDivKeyValues_#\t\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t";
  seeds.Add("Form1.Pos=40\t620\t658\t187\r\nfrmFontSetting.Pos=200\t150\t560\t479" + markers +
            "\r\n");
  // The name differs from the first seed in case, holds two values instead of four, and the tagged
  // block sits in the second section with text in the third.
  seeds.Add("a=1\r\nform1.pos=1\t2" + std::string("\t#_ZQDivKeyValues_#\t") +
            "<!--frmFontSetting.Pos\t_ZQTags_\t-->\r\n1\t2\t3\t4\r\n<!--/"
            "frmFontSetting.Pos\t_ZQTags_\t-->" +
            "\t#_ZQDivMultiLine_#\tjunk\t#_ZQDivComponent_#\t\r\n");
  // The markers begin with a tab, so the lone lead byte touches the first one; code that pairs a
  // lead with whatever follows would swallow that tab.
  seeds.Add("k=" + kHyo + "\x81" + markers + "\r\n");
  seeds.Add("only text\r\nno markers\n");
}

void DoubleByteSeeds(SeedFolder seeds) {
  // The first byte is the pattern length: here 1, so the pattern is the tab and the rest is the
  // text.
  seeds.Add("\x01\t" + std::string("40\t620\t") + kHyo + "\t187\t");
  seeds.Add("\x02\r\n" + std::string("\r\nline\r\n") + kA + "\x81\r\n\r\n");
  // The length 3 takes kHyo and the backslash as pattern. The text starts with "a", so the match
  // is at character 2; the backslash byte inside kHyo must not count as a character.
  seeds.Add("\x03" + kHyo + "\\" + "a" + kHyo + "\\" + kHyo + "|");
  // The length 5 takes "<!--a" as pattern, so the text starts with the lone lead byte and a tab,
  // and the pattern is found at character 3.
  seeds.Add("\x05<!--" + std::string("a\x81") + "\t" + "<!--a\x81\t-->x<!--/a\x81\t-->");
  // A zero length byte gives an empty pattern and leaves the whole number as text. The explicit
  // size 1 keeps that NUL, which would otherwise end the string at once.
  seeds.Add(std::string("\x00", 1) + "$80000000");
  seeds.Add(std::string("\x00", 1) + " -2147483648");
}

void LightStringsSeeds(SeedFolder seeds) {
  // The second line has two separators; its name ends at the first, leaving "value=more" as the
  // value.
  seeds.Add("Form1.Pos=40\t620\r\nname=value=more\r\nno separator\r\n");
  // Mixes lone CR, lone LF, CR LF and LF CR. The 0x1A is a literal of its own because the "a" and
  // "f" of "after" would be read as further hex digits.
  seeds.Add("a\rb\nc\r\nd\n\re" + std::string("\x1A", 1) + "after");
  seeds.Add("\"quoted, item\",plain,\"\",last" + std::string("\0x", 2));
  seeds.Add(kHyo + "=" + kA + "\r\n" + "\x81=\r\n");
}

void ProjectSeeds(SeedFolder seeds) {
  TextLayer layer;
  layer.Text = "Hakubeta\r\n" + kHyo + kA;
  layer.PosX = 12;
  EntryRecord record;
  CaptionProject project;
  // This picture lies below the folder passed to FormatProject; the later path lies outside it.
  project.BasePath = QStringLiteral("/hakubeta-fuzz/projects/pictures/banner.jpg");
  project.Entries.push_back(LayerToLine(record, layer));
  layer.Text = "second";
  layer.ShadowVisible = true;
  project.Entries.push_back(LayerToLine(record, layer));
  project.Editing = LayerToLine(record, layer);
  seeds.Add(FormatProject(project, QStringLiteral("/hakubeta-fuzz/projects")));
  project.BasePath = QStringLiteral("/elsewhere/base picture.bmp");
  project.Editing.reset();
  // The same format behind a UTF-8 byte order mark, now without an entry being edited.
  seeds.Add("\xEF\xBB\xBF" +
            FormatProject(project, QStringLiteral("/hakubeta-fuzz/projects")).toStdString());
  seeds.Add("HakubetaProject\t1\r\nBase\t\r\nUnknown\tkey\r\n\r\n");
  // Entries with typesetting: their Style lines, one with numbers to clamp and a key this
  // program does not know.
  layer.Font.Proportional = true;
  layer.Font.Tracking = 150;
  layer.Strokes = {TextStroke{10, 0x00FFFFFF}, TextStroke{6, 0x00800000}};
  layer.Align = LineAlign::Center;
  layer.Font.Weight = 700;
  project.Entries.push_back(LayerToLine(record, layer));
  project.Editing = LayerToLine(record, layer);
  seeds.Add(FormatProject(project, QStringLiteral("/hakubeta-fuzz/projects")));
  // Written by hand with bare LF line ends. The entry line is in code page 932, so it is converted
  // to UTF-8 before it joins the project text.
  seeds.Add("HakubetaProject\t1\nBase\t\nEntry\t" +
            FromCp932(project.Entries[0]).toUtf8().toStdString() +
            "\nStyle\ttracking=5000\tstroke2=0,clRed\tglow=3\n");
}

void CsvSeeds(SeedFolder seeds) {
  seeds.Add("name,text,x\nbanner-1,Hello,10\nbanner-2,\"two, words\",20\n");
  // A byte order mark, a line break inside a quoted field, doubled quotes that stand for one, a
  // blank line, and a record of two empty fields.
  seeds.Add("\xEF\xBB\xBF\"a\",\"b\"\r\n\"line\r\nbreak\",\"quote \"\"x\"\"\"\r\n\r\n,\r\n");
  seeds.Add("\xE6\x96\x87\xE5\xAD\x97,col\n\xE8\xA1\xA8,\xE3\x82\xA2\n");
}

// Sizes around the four-row groups and the windows (the first three bytes are width - 1,
// height - 1 and level - 1): a one-pixel strip at level 7, a square of 255 with one 254 (a sum
// just below a multiple), random bytes in a last group of three rows at level 2.
void BlurSeeds(SeedFolder seeds) {
  // Width 1, height 31, level 7, followed by 31 * 4 bytes, four to a pixel. A list of chars is
  // used because the first byte is NUL.
  std::string strip = {static_cast<char>(0), static_cast<char>(30), static_cast<char>(6)};
  for (int i = 0; i < 31 * 4; ++i) strip += static_cast<char>(i * 37);
  seeds.Add(strip);
  std::string saturated = {static_cast<char>(21), static_cast<char>(21), static_cast<char>(6)};
  saturated += std::string(22 * 22 * 4, '\xFF');
  // Past the three leading bytes, this is the first byte of the pixel at row 7, column 6: 3 + 4 *
  // 160 = 643.
  saturated[3 + 4 * (22 * 7 + 6)] = '\xFE';
  seeds.Add(saturated);
  // 38 by 11 at level 2; 11 rows make two groups of four and the last of three.
  std::string random = {static_cast<char>(37), static_cast<char>(10), static_cast<char>(1)};
  // A fixed start gives the same bytes on each run. The top byte is taken because the low bits of
  // such a generator repeat after short periods.
  uint32_t state = 12345;
  for (int i = 0; i < 38 * 11 * 4; ++i) {
    state = state * 1103515245u + 12345u;
    random += static_cast<char>(state >> 24);
  }
  seeds.Add(random);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // Each braced pair builds a SeedFolder, which creates the target's folder and starts its own
  // numbering. The folder name must match the one the target's corpus is read from.
  JpegSeeds({root, "fuzz_jpeg"});
  BitmapSeeds({root, "fuzz_bitmap"});
  WebpSeeds({root, "fuzz_webp"});
  HeifSeeds({root, "fuzz_heif"});
  ColourProfileSeeds({root, "fuzz_colour_profile"});
  EntryLineSeeds({root, "fuzz_entry_line"});
  SettingsSeeds({root, "fuzz_settings_file"});
  DoubleByteSeeds({root, "fuzz_double_byte"});
  LightStringsSeeds({root, "fuzz_light_strings"});
  ProjectSeeds({root, "fuzz_project"});
  CsvSeeds({root, "fuzz_csv"});
  BlurSeeds({root, "fuzz_blur"});
  return 0;
}
