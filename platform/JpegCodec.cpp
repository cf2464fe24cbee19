#include "platform/JpegCodec.h"

// jpeglib.h expects size_t and FILE to be declared before it.
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <bit>
#include <condition_variable>
#include <csetjmp>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "platform/ColourProfiles.h"
#include "platform/ExifOrientation.h"
#include "platform/PictureErrors.h"
#include "platform/RegularFile.h"
#include "platform/WholeFiles.h"
#include "support/AppError.h"
#include "support/TextFiles.h"

namespace {

// libjpeg reports a fatal error by calling error_exit, which by default prints and ends the
// process. Ours jumps back to the setjmp in Guarded(). The frames that the jump leaves are
// libjpeg's own C frames, our callbacks and the plain step functions below; none of them
// holds an object with a destructor, so nothing is skipped that would need cleaning up.
struct JpegErrorManager {
  jpeg_error_mgr pub;  // first member: libjpeg sees &pub as cinfo->err
  std::jmp_buf jump;
  int code;          // libjpeg's message number of the error that stopped the work
  bool readingRows;  // the decompression has started and reads the picture row by row
  bool arithmetic;   // the file's data is arithmetic-coded
};

JpegErrorManager& ErrorManagerOf(j_common_ptr cinfo) {
  return *reinterpret_cast<JpegErrorManager*>(cinfo->err);
}

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
  JpegErrorManager& err = ErrorManagerOf(cinfo);
  err.code = err.pub.msg_code;
  std::longjmp(err.jump, 1);
}

// Warnings that mean part of the picture's data is missing or unreadable. libjpeg carries
// on and paints what it lost in grey, which a user would take for the picture itself.
// The end of the file is such a warning only before the rows are read: a file of several
// scans is read whole when the decompression starts, and an early end there means lost
// scans. While the rows of a one-scan file are read, the Huffman decoder's read-ahead also
// meets the end of a file that merely lacks its end marker; a real loss then shows as the
// scan decoder's own warning. The arithmetic decoder has no such warning: it makes up zeros
// for whatever is missing, so in its files an end before the end marker is a loss.
bool LosesPictureData(const JpegErrorManager& err) {
  switch (err.pub.msg_code) {
    case JWRN_JPEG_EOF:
      return !err.readingRows || err.arithmetic;
    case JWRN_HIT_MARKER:     // the scan data ends early
    case JWRN_HUFF_BAD_CODE:  // damaged scan data
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:  // a restart marker is lost
      return true;
    default:
      return false;
  }
}

// Warnings are not printed. Those that lose picture data become errors; the others (stray
// bytes between markers, odd JFIF or Adobe fields, a missing end marker) leave the picture
// intact.
void HandleMessage(j_common_ptr cinfo, int level) {
  JpegErrorManager& err = ErrorManagerOf(cinfo);
  if (level < 0) {
    if (LosesPictureData(err)) {
      JumpOnError(cinfo);
    }
    ++err.pub.num_warnings;
  }
}

void DiscardMessage(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpOnError;
  err.pub.emit_message = HandleMessage;
  err.pub.output_message = DiscardMessage;
  err.code = 0;
  err.readingRows = false;
  err.arithmetic = false;
}

// Runs step(work) under the error manager. Returns false when libjpeg stopped it; err.code
// then holds the message number. step must keep to plain C++ (no locals with destructors,
// no exceptions), since a libjpeg error leaves its frame by longjmp.
bool Guarded(JpegErrorManager& err, void (*step)(void*), void* work) {
  if (setjmp(err.jump) != 0) {
    return false;
  }
  step(work);
  return true;
}

// What libjpeg's message number means, for the user.
const char* JpegErrorMeaning(int code) {
  switch (code) {
    case JERR_INPUT_EMPTY:
      return "ファイルが空です。";
    case JERR_NO_SOI:
      return "JPEG ファイルではありません。";
    case JWRN_HIT_MARKER:
      return "画像データが途中で終わっています。";
    case JWRN_JPEG_EOF:
    case JERR_INPUT_EOF:
      return "ファイルが途中で終わっています。";
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JERR_BAD_DCT_COEF:
      return "画像データが壊れています。";
    case JWRN_MUST_RESYNC:
      return "画像データが壊れています（区切りのマーカーがありません）。";
    case JERR_BAD_PRECISION:
      return "この精度（1 色 8 ビット以外）の JPEG には対応していません。";
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
      return "この種類の JPEG には対応していません。";
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      return "画像が大きすぎます。";
    case JERR_NO_BACKING_STORE:
      return "ファイルの大きさに見合わない大きな画像です。";
    case JERR_OUT_OF_MEMORY:
      return "メモリーが足りません。";
    case JERR_EMPTY_IMAGE:
      return "画像の大きさが 0 です。";
    default:
      return "ファイルの構造が壊れています。";
  }
}

// What the user can do about libjpeg's error.
const char* JpegErrorAdvice(int code) {
  switch (code) {
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
      return "ほかのプログラムで通常の JPEG か PNG に保存し直してから開いてください。";
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_NO_BACKING_STORE:
      return "画像を小さくしてから開いてください。";
    case JERR_OUT_OF_MEMORY:
      return "ほかのプログラムを閉じてから、もう一度開いてください。";
    case JERR_NO_SOI:
      return "画像ファイルかどうか、ファイルの名前と中身を確かめてください。";
    default:
      return "元の画像からもう一度保存したファイルを開いてください。";
  }
}

// What happened, what to do, and libjpeg's message number as a detail, with the file's name
// when there is one.
[[noreturn]] void ThrowJpegError(int code, const QString* path) {
  const QString start = path != nullptr ? QStringLiteral("画像ファイル \"%1\" を読み込めません。")
                                              .arg(QDir::toNativeSeparators(*path))
                                        : QStringLiteral("JPEG 画像を読み込めません。");
  throw EPlatformError((start + QString::fromUtf8(JpegErrorMeaning(code)) +
                        QString::fromUtf8(JpegErrorAdvice(code)) +
                        QStringLiteral("（JPEG エラー %1）").arg(code))
                           .toStdString());
}

// ---- decoding ----

// RawCmyk keeps the ink amounts as stored, one byte each (C, M, Y, K), for their profile to
// convert; Cmyk and InvertedCmyk turn them into RGB without one.
enum class RowKind { Gray, Rgb, Cmyk, InvertedCmyk, RawCmyk };

// Hands the file's bytes to libjpeg a few hundred at a time. libjpeg-turbo decodes Huffman
// data through a fast path whenever a whole buffer of it is at hand, and that path reads a
// damaged code as a zero without a warning; short pieces keep it on the careful path, which
// reports the damage. At the end of the data it gives an end marker and warns, as libjpeg's
// memory source does.
struct ChunkSource {
  jpeg_source_mgr pub;  // first member: libjpeg sees &pub as cinfo->src
  const uint8_t* data;
  size_t size;
  size_t position;
};

constexpr size_t kChunkBytes = 256;  // below the fast path's 512 bytes a block
const JOCTET kEndMarker[] = {0xFF, JPEG_EOI};

ChunkSource& SourceOf(j_decompress_ptr cinfo) {
  return *reinterpret_cast<ChunkSource*>(cinfo->src);
}

void InitChunkSource(j_decompress_ptr) {}

boolean FillChunk(j_decompress_ptr cinfo) {
  ChunkSource& src = SourceOf(cinfo);
  if (src.position >= src.size) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src.pub.next_input_byte = kEndMarker;
    src.pub.bytes_in_buffer = sizeof kEndMarker;
    return TRUE;
  }
  const size_t n = std::min(kChunkBytes, src.size - src.position);
  src.pub.next_input_byte = src.data + src.position;
  src.pub.bytes_in_buffer = n;
  src.position += n;
  return TRUE;
}

void SkipChunks(j_decompress_ptr cinfo, long count) {
  ChunkSource& src = SourceOf(cinfo);
  if (count <= 0) return;
  size_t skip = static_cast<size_t>(count);
  while (skip > src.pub.bytes_in_buffer) {
    skip -= src.pub.bytes_in_buffer;
    src.pub.bytes_in_buffer = 0;
    if (src.position >= src.size) {
      FillChunk(cinfo);  // the end: warns and gives the end marker
      return;
    }
    const size_t jump = std::min(skip, src.size - src.position);
    src.position += jump;
    skip -= jump;
    FillChunk(cinfo);
  }
  src.pub.next_input_byte += skip;
  src.pub.bytes_in_buffer -= skip;
}

void TermChunkSource(j_decompress_ptr) {}

// Converts the rows the decoder has finished to sRGB on a thread of its own while the
// decoder goes on with the next ones. The picture's rows must stay where they are meanwhile.
class BandConverter {
 public:
  BandConverter(const SrgbConversion& conversion, Surface& picture)
      : conversion_(conversion), picture_(picture), thread_([this] { Run(); }) {}
  ~BandConverter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  BandConverter(const BandConverter&) = delete;
  BandConverter& operator=(const BandConverter&) = delete;

  // Rows 0 .. rows - 1 are decoded.
  void RowsReady(int rows) {
    {
      std::lock_guard lock(mutex_);
      ready_ = rows;
    }
    wake_.notify_one();
  }
  // Returns when every row made ready is converted.
  void Drain() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return converted_ == ready_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || ready_ > converted_; });
      if (ready_ == converted_) return;  // stopped with nothing left
      const int first = converted_;
      const int last = ready_;
      lock.unlock();
      conversion_.ConvertRows(picture_, first, last);
      lock.lock();
      converted_ = last;
      done_.notify_all();
    }
  }

  const SrgbConversion& conversion_;
  Surface& picture_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  int ready_ = 0;
  int converted_ = 0;
  bool stop_ = false;
  std::thread thread_;  // last: starts when everything above is set
};

// Rows are handed to the converter in bands of this many.
constexpr int kBandRows = 32;

struct JpegDecoder {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager err{};
  const uint8_t* data = nullptr;
  size_t size = 0;
  Surface* target = nullptr;
  RowKind kind = RowKind::Rgb;
  JSAMPARRAY row = nullptr;
  ChunkSource source{};
  bool keepExtras = false;
  BandConverter* bands = nullptr;  // converts the decoded rows to sRGB meanwhile, when set
  JOCTET* profile = nullptr;       // the colour profile libjpeg put together (malloc'd)
  unsigned int profileSize = 0;

  JpegDecoder() { cinfo.err = &err.pub; }
  // Safe also after a failed create: libjpeg then has no memory manager and does nothing.
  ~JpegDecoder() {
    jpeg_destroy_decompress(&cinfo);
    std::free(profile);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
};

uint8_t MulDiv255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

void ConvertRow(const JSAMPLE* in, Pixel* out, int width, RowKind kind) {
  switch (kind) {
    case RowKind::Gray:
      for (int x = 0; x < width; ++x) {
        const Pixel v = in[x];
        out[x] = (v << 16) | (v << 8) | v;
      }
      break;
    case RowKind::Rgb:
      for (int x = 0; x < width; ++x, in += 3) {
        out[x] = (Pixel{in[0]} << 16) | (Pixel{in[1]} << 8) | in[2];
      }
      break;
    case RowKind::Cmyk:
      // Plain ink amounts: 0 is no ink.
      for (int x = 0; x < width; ++x, in += 4) {
        const unsigned white = 255u - in[3];
        out[x] = (Pixel{MulDiv255(255u - in[0], white)} << 16) |
                 (Pixel{MulDiv255(255u - in[1], white)} << 8) | MulDiv255(255u - in[2], white);
      }
      break;
    case RowKind::RawCmyk:
      for (int x = 0; x < width; ++x, in += 4) {
        out[x] = Pixel{in[0]} | (Pixel{in[1]} << 8) | (Pixel{in[2]} << 16) | (Pixel{in[3]} << 24);
      }
      break;
    case RowKind::InvertedCmyk:
      // Adobe's programs store 255 minus the ink amount.
      for (int x = 0; x < width; ++x, in += 4) {
        const unsigned white = in[3];
        out[x] = (Pixel{MulDiv255(in[0], white)} << 16) | (Pixel{MulDiv255(in[1], white)} << 8) |
                 MulDiv255(in[2], white);
      }
      break;
  }
}

// What a bad file can make the decoder take is bounded by what the file could hold, not by
// the size its header claims. Huffman-coded data needs at least one bit for each 8 x 8
// block (two in a one-scan file): a file of n bytes holds at most 8n blocks, that is 128n
// bytes of libjpeg's coefficients and 2048n bytes of our 32-bit pixels.
// libjpeg's whole-picture buffers of a file of several scans are limited to that (with room
// for the usual row buffers); our surface starts at that size and grows as rows arrive, so
// a picture that claims more than its data holds fails when the data runs out.
// Arithmetic-coded data can hold more (see ArithmeticPixelLimit): its pictures may grow
// past the first size, and one of several scans that needs more than the limit is refused.
constexpr size_t kDecoderMemoryFloor = size_t{24} << 20;
constexpr size_t kSurfaceBytesFloor = size_t{16} << 20;

size_t DecoderMemoryLimit(size_t fileSize) {
  return kDecoderMemoryFloor + std::min(fileSize, size_t{1} << 40) * 1024;
}

void ReadHeaderStep(void* work) {
  JpegDecoder& d = *static_cast<JpegDecoder*>(work);
  jpeg_create_decompress(&d.cinfo);
  d.cinfo.mem->max_memory_to_use = static_cast<long>(DecoderMemoryLimit(d.size));
  d.source.pub.init_source = InitChunkSource;
  d.source.pub.fill_input_buffer = FillChunk;
  d.source.pub.skip_input_data = SkipChunks;
  d.source.pub.resync_to_restart = jpeg_resync_to_restart;
  d.source.pub.term_source = TermChunkSource;
  d.source.data = d.data;
  d.source.size = d.size;
  d.cinfo.src = &d.source.pub;
  if (d.size == 0) {
    ERREXIT(&d.cinfo, JERR_INPUT_EMPTY);
  }
  // The EXIF block (APP1) and the colour profile (APP2) are kept when asked for; their
  // memory is bounded by the file's size like the rest.
  if (d.keepExtras) {
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
  }
  jpeg_read_header(&d.cinfo, TRUE);

  jpeg_decompress_struct& c = d.cinfo;
  d.err.arithmetic = c.arith_code != FALSE;
  switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
      c.out_color_space = JCS_GRAYSCALE;
      d.kind = RowKind::Gray;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      c.out_color_space = JCS_CMYK;
      d.kind = c.saw_Adobe_marker ? RowKind::InvertedCmyk : RowKind::Cmyk;
      break;
    default:
      c.out_color_space = JCS_RGB;
      d.kind = RowKind::Rgb;
      break;
  }
  c.dct_method = JDCT_FLOAT;
  c.do_fancy_upsampling = TRUE;
  c.scale_num = 1;
  c.scale_denom = 1;
}

// Puts the colour profile's APP2 pieces together (libjpeg checks their numbering).
void ReadProfileStep(void* work) {
  JpegDecoder& d = *static_cast<JpegDecoder*>(work);
  if (!jpeg_read_icc_profile(&d.cinfo, &d.profile, &d.profileSize)) {
    d.profile = nullptr;
    d.profileSize = 0;
  }
}

// Whether an APP2 marker holds a piece of a colour profile, put together or not.
bool HasProfilePieces(const jpeg_decompress_struct& cinfo) {
  static const uint8_t kIcc[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 2 && m->data_length >= sizeof kIcc &&
        std::equal(kIcc, kIcc + sizeof kIcc, m->data)) {
      return true;
    }
  }
  return false;
}

// The orientation of the first APP1 marker that holds an EXIF block.
int OrientationOf(const jpeg_decompress_struct& cinfo) {
  static const uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= sizeof kExif &&
        std::equal(kExif, kExif + sizeof kExif, m->data)) {
      return ReadExifOrientation(m->data, m->data_length);
    }
  }
  return 1;
}

void StartStep(void* work) {
  JpegDecoder& d = *static_cast<JpegDecoder*>(work);
  jpeg_decompress_struct& c = d.cinfo;
  jpeg_start_decompress(&c);
  d.err.readingRows = true;
  d.row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                 c.output_width * c.output_components, 1);
}

// Reads rows until the surface has no room left or the picture is complete.
void ReadRowsStep(void* work) {
  JpegDecoder& d = *static_cast<JpegDecoder*>(work);
  jpeg_decompress_struct& c = d.cinfo;
  const int width = static_cast<int>(c.output_width);
  while (c.output_scanline < c.output_height &&
         static_cast<int>(c.output_scanline) < d.target->Height()) {
    const int y = static_cast<int>(c.output_scanline);
    jpeg_read_scanlines(&c, d.row, 1);
    ConvertRow(d.row[0], d.target->ScanLine(y), width, d.kind);
    if (d.bands != nullptr && (y + 1) % kBandRows == 0) d.bands->RowsReady(y + 1);
  }
  if (d.bands != nullptr) d.bands->RowsReady(static_cast<int>(c.output_scanline));
}

void FinishStep(void* work) {
  JpegDecoder& d = *static_cast<JpegDecoder*>(work);
  jpeg_finish_decompress(&d.cinfo);
}

// Arithmetic-coded data has no such floor: a few bytes can hold a huge flat picture, and the
// decoder makes up whatever an end marker cuts off. Such a picture is refused when it has
// more than 4096 pixels for each byte of the file (0.002 bits a pixel; photographs take
// about one), beyond a floor of 4 M pixels.
int64_t ArithmeticPixelLimit(size_t fileSize) {
  return (int64_t{4} << 20) + int64_t(std::min(fileSize, size_t{1} << 40)) * 4096;
}

// Pictures this large with a colour profile are converted while they are decoded.
constexpr int64_t kBandedConversionPixels = 256 * 1024;

int FirstSurfaceRows(size_t fileSize, int64_t width, int64_t height) {
  const uint64_t bytes = kSurfaceBytesFloor + uint64_t{std::min(fileSize, size_t{1} << 40)} * 2048;
  return static_cast<int>(std::clamp<uint64_t>(bytes / uint64_t(width * 4), 1, uint64_t(height)));
}

// The surface with room for more rows: twice as many, at most the picture's height. The
// rows read so far are kept.
void Grow(Surface& picture, int height) {
  const int rows = static_cast<int>(std::min<int64_t>(int64_t{picture.Height()} * 2, height));
  Surface bigger(picture.Width(), rows);
  std::copy(picture.ScanLine(0), picture.ScanLine(0) + size_t(picture.Width()) * picture.Height(),
            bigger.ScanLine(0));
  picture = std::move(bigger);
}

// ---- encoding ----

// A pixel in memory is blue, green, red and the fourth byte (see Pixel).
constexpr J_COLOR_SPACE kSurfaceLayout =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Collects the encoded bytes in memory that grows by realloc. libjpeg's own memory
// destination loses track of its buffer when an error stops it after a growth, so this
// one keeps the buffer where the encoder can always free it.
struct GrowingDestination {
  jpeg_destination_mgr pub;  // first member: libjpeg sees &pub as cinfo->dest
  JOCTET* buffer;
  size_t capacity;
  size_t used;
};

GrowingDestination& DestinationOf(j_compress_ptr cinfo) {
  return *reinterpret_cast<GrowingDestination*>(cinfo->dest);
}

void InitDestination(j_compress_ptr cinfo) {
  GrowingDestination& dest = DestinationOf(cinfo);
  dest.pub.next_output_byte = dest.buffer;
  dest.pub.free_in_buffer = dest.capacity;
}

boolean GrowDestination(j_compress_ptr cinfo) {
  GrowingDestination& dest = DestinationOf(cinfo);
  const size_t grown = dest.capacity * 2;
  auto* bigger = static_cast<JOCTET*>(std::realloc(dest.buffer, grown));
  if (bigger == nullptr) {
    ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
  }
  dest.buffer = bigger;
  dest.pub.next_output_byte = bigger + dest.capacity;
  dest.pub.free_in_buffer = grown - dest.capacity;
  dest.capacity = grown;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  GrowingDestination& dest = DestinationOf(cinfo);
  dest.used = dest.capacity - dest.pub.free_in_buffer;
}

// Hands the encoded bytes to a file being replaced, 64 KB at a time, with no copy of the
// whole file in memory. A write that fails stops the encoder; the file's error is kept.
struct FileDestination {
  jpeg_destination_mgr pub;  // first member: libjpeg sees &pub as cinfo->dest
  FileReplacer* file;
  bool failed;
  JOCTET buffer[64 * 1024];
};

FileDestination& FileDestinationOf(j_compress_ptr cinfo) {
  return *reinterpret_cast<FileDestination*>(cinfo->dest);
}

void InitFileDestination(j_compress_ptr cinfo) {
  FileDestination& dest = FileDestinationOf(cinfo);
  dest.pub.next_output_byte = dest.buffer;
  dest.pub.free_in_buffer = sizeof dest.buffer;
}

void WriteFileDestination(j_compress_ptr cinfo, size_t size) {
  FileDestination& dest = FileDestinationOf(cinfo);
  if (size > 0 && !dest.file->Write(dest.buffer, size)) {
    dest.failed = true;
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
  dest.pub.next_output_byte = dest.buffer;
  dest.pub.free_in_buffer = sizeof dest.buffer;
}

boolean EmptyFileDestination(j_compress_ptr cinfo) {
  WriteFileDestination(cinfo, sizeof FileDestinationOf(cinfo).buffer);
  return TRUE;
}

void TermFileDestination(j_compress_ptr cinfo) {
  FileDestination& dest = FileDestinationOf(cinfo);
  WriteFileDestination(cinfo, sizeof dest.buffer - dest.pub.free_in_buffer);
}

struct JpegEncoder {
  jpeg_compress_struct cinfo{};
  JpegErrorManager err{};
  jpeg_destination_mgr* dest = nullptr;
  const Surface* source = nullptr;
  JpegOptions options;
  const std::vector<uint8_t>* profile = nullptr;  // written as APP2 when set

  JpegEncoder() { cinfo.err = &err.pub; }
  ~JpegEncoder() { jpeg_destroy_compress(&cinfo); }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
};

void EncodeStep(void* work) {
  JpegEncoder& e = *static_cast<JpegEncoder*>(work);
  jpeg_compress_struct& c = e.cinfo;
  jpeg_create_compress(&c);
  c.dest = e.dest;

  const Surface& picture = *e.source;
  c.image_width = static_cast<JDIMENSION>(picture.Width());
  c.image_height = static_cast<JDIMENSION>(picture.Height());
  // libjpeg reads the surface's own rows: blue, green, red and a byte it skips, converted to
  // YCbCr by the same code (and the same bytes) as packed RGB would be.
  c.input_components = 4;
  c.in_color_space = kSurfaceLayout;
  jpeg_set_defaults(&c);
  c.dct_method = JDCT_FLOAT;
  // Quality 100 scales every table entry to 1; forcing baseline keeps them 8-bit.
  jpeg_set_quality(&c, e.options.Quality, TRUE);
  if (e.options.ColourSampling == JpegOptions::Sampling::Yuv444) {
    // Every component at full resolution; the defaults halve Cb and Cr both ways.
    for (int i = 0; i < c.num_components; ++i) {
      c.comp_info[i].h_samp_factor = 1;
      c.comp_info[i].v_samp_factor = 1;
    }
  }
  c.optimize_coding = FALSE;
  c.write_JFIF_header = TRUE;
  c.JFIF_major_version = 1;
  c.JFIF_minor_version = 1;
  c.density_unit = 0;
  c.X_density = 1;
  c.Y_density = 1;
  jpeg_start_compress(&c, TRUE);
  if (e.profile != nullptr) {
    jpeg_write_icc_profile(&c, e.profile->data(), static_cast<unsigned int>(e.profile->size()));
  }

  // A block row of 4:2:0 at a time: libjpeg takes 16 rows before it codes them.
  constexpr int kRowsPerCall = 16;
  JSAMPROW rows[kRowsPerCall];
  while (c.next_scanline < c.image_height) {
    const int first = static_cast<int>(c.next_scanline);
    const int count = std::min(kRowsPerCall, picture.Height() - first);
    for (int i = 0; i < count; ++i) {
      // libjpeg only reads the rows it is given.
      rows[i] = const_cast<JSAMPLE*>(reinterpret_cast<const JSAMPLE*>(picture.ScanLine(first + i)));
    }
    jpeg_write_scanlines(&c, rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_compress(&c);
}

}  // namespace

namespace {

void DecodeJpegData(const uint8_t* data, size_t size, Surface& picture, const QString* path,
                    PictureExtras* extras) {
  JpegDecoder d;
  InstallErrorManager(d.err);
  d.data = data;
  d.size = size;
  d.keepExtras = extras != nullptr;
  if (!Guarded(d.err, ReadHeaderStep, &d)) {
    ThrowJpegError(d.err.code, path);
  }
  PictureExtras found;
  const bool cmyk = d.kind == RowKind::Cmyk || d.kind == RowKind::InvertedCmyk;
  found.Colours = d.kind == RowKind::Gray           ? PictureColours::Grey
                  : d.kind == RowKind::Cmyk         ? PictureColours::Cmyk
                  : d.kind == RowKind::InvertedCmyk ? PictureColours::InvertedCmyk
                                                    : PictureColours::Rgb;
  if (extras != nullptr) {
    // A profile libjpeg cannot put together (pieces missing, numbered twice or out of
    // order) is passed over: the picture opens as stored, and opening says so.
    if (Guarded(d.err, ReadProfileStep, &d) && d.profile != nullptr) {
      found.IccProfile.assign(d.profile, d.profile + d.profileSize);
    } else if (HasProfilePieces(d.cinfo)) {
      found.ProfilePassedOver =
          QStringLiteral("色のプロファイルの断片（APP2）の番号が合わず、つなぎ合わせられません。");
    }
    found.Orientation = OrientationOf(d.cinfo);
  }

  const int64_t width = d.cinfo.image_width;
  const int64_t height = d.cinfo.image_height;
  CheckDecodedSize(
      path != nullptr ? *path : QString(), width, height,
      d.cinfo.arith_code ? ArithmeticPixelLimit(size) : std::numeric_limits<int64_t>::max());
  // Decoded into a surface of its own, so that a failure leaves the caller's picture as it was.
  Surface decoded(static_cast<int>(width), FirstSurfaceRows(size, width, height));
  d.target = &decoded;
  // A large picture with a profile is converted to sRGB band by band on a second thread
  // while it is decoded, when its surface has room for every row from the start (one that
  // must grow is converted afterwards, as is one whose profile cannot be used). A CMYK
  // picture with its CMYK profile is always converted here: its pixels hold the ink amounts
  // until then. One whose profile cannot be used gets the ink turned into RGB plainly.
  std::unique_ptr<SrgbConversion> conversion;
  const bool banded = width * height >= kBandedConversionPixels && decoded.Height() == height &&
                      std::thread::hardware_concurrency() >= 2;
  if (!found.IccProfile.empty() && (cmyk || banded)) {
    conversion = SrgbConversion::ForProfile(found.IccProfile.data(), found.IccProfile.size(),
                                            &found.ProfilePassedOver, found.Colours);
    if (conversion) {
      found.ProfilePassedOver.clear();
      if (cmyk) d.kind = RowKind::RawCmyk;
    } else if (!cmyk) {
      found.ProfilePassedOver.clear();  // FinishOpenedPicture tries it again and tells why
    }
  }
  // Made after the surface and gone before it: the converter stops before the rows go.
  std::optional<BandConverter> bands;
  if (conversion && banded) d.bands = &bands.emplace(*conversion, decoded);
  if (!Guarded(d.err, StartStep, &d)) {
    ThrowJpegError(d.err.code, path);
  }
  for (;;) {
    if (!Guarded(d.err, ReadRowsStep, &d)) {
      ThrowJpegError(d.err.code, path);
    }
    if (d.cinfo.output_scanline >= d.cinfo.output_height) break;
    Grow(decoded, static_cast<int>(height));
  }
  if (!Guarded(d.err, FinishStep, &d)) {
    ThrowJpegError(d.err.code, path);
  }
  if (bands) {
    bands->Drain();
  } else if (conversion) {
    conversion->ConvertRows(decoded, 0, decoded.Height());
  }
  found.InSrgb = conversion != nullptr;
  picture = std::move(decoded);
  if (extras != nullptr) *extras = std::move(found);
}

}  // namespace

void DecodeJpeg(const uint8_t* data, size_t size, Surface& picture, PictureExtras* extras,
                const QString& name) {
  DecodeJpegData(data, size, picture, name.isEmpty() ? nullptr : &name, extras);
}

void LoadJpegFile(const QString& path, Surface& picture) {
  const QByteArray bytes = ReadPictureBytes(path);
  DecodeJpegData(reinterpret_cast<const uint8_t*>(bytes.constData()),
                 static_cast<size_t>(bytes.size()), picture, &path, nullptr);
}

namespace {

// Encodes the picture into the destination; returns 0, or libjpeg's message number.
int EncodeInto(const Surface& picture, const JpegOptions& options,
               jpeg_destination_mgr& destination) {
  JpegEncoder e;
  InstallErrorManager(e.err);
  e.source = &picture;
  e.dest = &destination;
  e.options = options;
  e.options.Quality =
      std::clamp(options.Quality, JpegOptions::kMinQuality, JpegOptions::kMaxQuality);
  if (options.EmbedSrgb) e.profile = &SrgbProfile();
  return Guarded(e.err, EncodeStep, &e) ? 0 : e.err.code;
}

}  // namespace

JpegBytes::~JpegBytes() { std::free(buffer_); }

void EncodeJpeg(const Surface& picture, JpegBytes& bytes, const JpegOptions& options) {
  bytes.size_ = 0;
  if (bytes.buffer_ == nullptr) {
    // Room for three bytes a pixel, more than quality 100 takes: the buffer never has to be
    // moved while it fills, and the pages the file does not reach are never touched.
    bytes.capacity_ = 64 * 1024 + size_t(std::max(picture.Width(), 0)) *
                                      size_t(std::max(picture.Height(), 0)) * 3;
    bytes.buffer_ = static_cast<uint8_t*>(std::malloc(bytes.capacity_));
    if (bytes.buffer_ == nullptr) {
      bytes.capacity_ = 0;
      throw std::bad_alloc();
    }
  }
  GrowingDestination dest{};
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = GrowDestination;
  dest.pub.term_destination = TermDestination;
  dest.capacity = bytes.capacity_;
  dest.buffer = bytes.buffer_;
  const int code = EncodeInto(picture, options, dest.pub);
  // The buffer may have grown (and moved) on the way, whether the encoding ended or failed.
  bytes.buffer_ = dest.buffer;
  bytes.capacity_ = dest.capacity;
  if (code != 0) {
    ThrowJpegError(code, nullptr);
  }
  bytes.size_ = dest.used;
}

std::vector<uint8_t> EncodeJpeg(const Surface& picture, const JpegOptions& options) {
  JpegBytes bytes;
  EncodeJpeg(picture, bytes, options);
  return std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Size());
}

void SaveJpegFile(const Surface& picture, const QString& path, const JpegOptions& options) {
  FileReplacer file(QFile::encodeName(path).toStdString());
  if (!file.Begin()) {
    ThrowSaveError(path, file.Error());
  }
  // About 64 KB: on the heap, beside the encoder's own state.
  auto dest = std::make_unique<FileDestination>();
  dest->pub.init_destination = InitFileDestination;
  dest->pub.empty_output_buffer = EmptyFileDestination;
  dest->pub.term_destination = TermFileDestination;
  dest->file = &file;
  dest->failed = false;
  const int code = EncodeInto(picture, options, dest->pub);
  if (dest->failed) {
    ThrowSaveError(path, file.Error());
  }
  if (code != 0) {
    ThrowJpegError(code, nullptr);
  }
  if (!file.Commit()) {
    ThrowSaveError(path, file.Error());
  }
}
