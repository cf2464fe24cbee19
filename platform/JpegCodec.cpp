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
#include <csetjmp>
#include <new>
#include <string>

#include "platform/PictureFiles.h"
#include "support/AppError.h"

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
// scans. While the rows of a one-scan file are read, the decoder's read-ahead also meets the
// end of a file that merely lacks its end marker; a real loss then shows as the scan
// decoder's own warning.
bool LosesPictureData(const JpegErrorManager& err) {
  switch (err.pub.msg_code) {
    case JWRN_JPEG_EOF:
      return !err.readingRows;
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

[[noreturn]] void ThrowJpegError(int code) {
  throw EPlatformError("JPEG エラー #" + std::to_string(code));
}

// ---- decoding ----

enum class RowKind { Gray, Rgb, Cmyk, InvertedCmyk };

struct JpegDecoder {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager err{};
  const uint8_t* data = nullptr;
  size_t size = 0;
  Surface* target = nullptr;
  RowKind kind = RowKind::Rgb;

  JpegDecoder() { cinfo.err = &err.pub; }
  // Safe also after a failed create: libjpeg then has no memory manager and does nothing.
  ~JpegDecoder() { jpeg_destroy_decompress(&cinfo); }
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

void ReadHeaderStep(void* work) {
  JpegDecoder& d = *static_cast<JpegDecoder*>(work);
  jpeg_create_decompress(&d.cinfo);
  jpeg_mem_src(&d.cinfo, d.data, static_cast<unsigned long>(d.size));
  jpeg_read_header(&d.cinfo, TRUE);

  jpeg_decompress_struct& c = d.cinfo;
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

void ReadPixelsStep(void* work) {
  JpegDecoder& d = *static_cast<JpegDecoder*>(work);
  jpeg_decompress_struct& c = d.cinfo;
  jpeg_start_decompress(&c);
  d.err.readingRows = true;
  const int width = static_cast<int>(c.output_width);
  JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                          c.output_width * c.output_components, 1);
  while (c.output_scanline < c.output_height) {
    const int y = static_cast<int>(c.output_scanline);
    jpeg_read_scanlines(&c, row, 1);
    ConvertRow(row[0], d.target->ScanLine(y), width, d.kind);
  }
  jpeg_finish_decompress(&c);
}

// ---- encoding ----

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

struct JpegEncoder {
  jpeg_compress_struct cinfo{};
  JpegErrorManager err{};
  GrowingDestination dest{};
  const Surface* source = nullptr;
  JpegOptions options;
  JSAMPLE* row = nullptr;

  JpegEncoder() { cinfo.err = &err.pub; }
  ~JpegEncoder() {
    jpeg_destroy_compress(&cinfo);
    std::free(dest.buffer);
  }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
};

void EncodeStep(void* work) {
  JpegEncoder& e = *static_cast<JpegEncoder*>(work);
  jpeg_compress_struct& c = e.cinfo;
  jpeg_create_compress(&c);
  e.dest.pub.init_destination = InitDestination;
  e.dest.pub.empty_output_buffer = GrowDestination;
  e.dest.pub.term_destination = TermDestination;
  c.dest = &e.dest.pub;

  const Surface& picture = *e.source;
  c.image_width = static_cast<JDIMENSION>(picture.Width());
  c.image_height = static_cast<JDIMENSION>(picture.Height());
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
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

  JSAMPROW rows[1] = {e.row};
  const int width = picture.Width();
  while (c.next_scanline < c.image_height) {
    const Pixel* in = picture.ScanLine(static_cast<int>(c.next_scanline));
    JSAMPLE* out = e.row;
    for (int x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<JSAMPLE>(in[x] >> 16);
      out[1] = static_cast<JSAMPLE>(in[x] >> 8);
      out[2] = static_cast<JSAMPLE>(in[x]);
    }
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
}

}  // namespace

void DecodeJpeg(const uint8_t* data, size_t size, Surface& picture) {
  JpegDecoder d;
  InstallErrorManager(d.err);
  d.data = data;
  d.size = size;
  if (!Guarded(d.err, ReadHeaderStep, &d)) {
    ThrowJpegError(d.err.code);
  }

  const int64_t width = d.cinfo.image_width;
  const int64_t height = d.cinfo.image_height;
  if (width * height > Surface::kMaxPixels) {
    throw EPlatformError("JPEG 画像が大きすぎて開けません（" + std::to_string(width) + " × " +
                         std::to_string(height) + " ピクセル、上限は " +
                         std::to_string(Surface::kMaxPixels) + " ピクセル）");
  }
  // Decoded into a surface of its own, so that a failure leaves the caller's picture as it was.
  Surface decoded(static_cast<int>(width), static_cast<int>(height));
  d.target = &decoded;
  if (!Guarded(d.err, ReadPixelsStep, &d)) {
    ThrowJpegError(d.err.code);
  }
  picture = std::move(decoded);
}

void LoadJpegFile(const QString& path, Surface& picture) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EPlatformError(QStringLiteral("ファイル \"%1\" を開けません。%2")
                             .arg(QDir::toNativeSeparators(path), file.errorString())
                             .toStdString());
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw EPlatformError(QStringLiteral("ファイル \"%1\" を読み込めません。%2")
                             .arg(QDir::toNativeSeparators(path), file.errorString())
                             .toStdString());
  }
  DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()),
             picture);
}

std::vector<uint8_t> EncodeJpeg(const Surface& picture, const JpegOptions& options) {
  JpegEncoder e;
  InstallErrorManager(e.err);
  e.source = &picture;
  e.options = options;
  e.options.Quality =
      std::clamp(options.Quality, JpegOptions::kMinQuality, JpegOptions::kMaxQuality);
  // Sized before the guarded step: nothing there may allocate the C++ way.
  std::vector<JSAMPLE> row(static_cast<size_t>(picture.Width()) * 3 + 1);
  e.row = row.data();
  e.dest.capacity = 64 * 1024;
  e.dest.buffer = static_cast<JOCTET*>(std::malloc(e.dest.capacity));
  if (e.dest.buffer == nullptr) {
    throw std::bad_alloc();
  }
  if (!Guarded(e.err, EncodeStep, &e)) {
    ThrowJpegError(e.err.code);
  }
  return std::vector<uint8_t>(e.dest.buffer, e.dest.buffer + e.dest.used);
}

void SaveJpegFile(const Surface& picture, const QString& path, const JpegOptions& options) {
  const std::vector<uint8_t> bytes = EncodeJpeg(picture, options);
  ReplaceFileContents(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())));
}
