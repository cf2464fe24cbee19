#include "platform/PngReader.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/PictureErrors.h"

namespace {

// What libspng's error means, for the user.
QString PngErrorMeaning(int code) {
  switch (code) {
    case SPNG_ESIGNATURE:
      return QStringLiteral("PNG ファイルではありません。");
    case SPNG_IO_EOF:
    case SPNG_EOF:
    case SPNG_EIDAT_TOO_SHORT:
      return QStringLiteral("ファイルが途中で終わっています。");
    case SPNG_ECHUNK_CRC:
      return QStringLiteral("データが壊れています（チェックサムが合いません）。");
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
      return QStringLiteral("画像の大きさが不正です。");
    case SPNG_EMEM:
      return QStringLiteral("メモリーが足りません。");
    case SPNG_ECHUNK_LIMITS:
      return QStringLiteral("付属のデータが大きすぎます。");
    default:
      return QStringLiteral("データが壊れています。");
  }
}

// What the user can do about libspng's error, and its number as a detail.
QString PngErrorAdvice(int code) {
  const QString detail = QStringLiteral("（PNG エラー %1）").arg(code);
  switch (code) {
    case SPNG_ESIGNATURE:
      return QStringLiteral("画像ファイルかどうか、ファイルの名前と中身を確かめてください。") +
             detail;
    case SPNG_EMEM:
      return QStringLiteral("ほかのプログラムを閉じてから、もう一度開いてください。") + detail;
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
    case SPNG_ECHUNK_LIMITS:
      return QStringLiteral("ほかのプログラムで PNG に保存し直してから開いてください。") + detail;
    default:
      return QStringLiteral("元の画像からもう一度保存したファイルを開いてください。") + detail;
  }
}

// The PNG data without its colour profile chunk (iCCP); empty when it has none before its
// image data. libspng inflates the profile with the other side chunks, within their limits,
// and a profile past them stops the whole picture; without the chunk the picture opens, as
// stored. Only the chunk frame (length, type, data, checksum) is walked: the chunks
// themselves are libspng's to read.
std::vector<uint8_t> WithoutColourProfile(const uint8_t* data, size_t size) {
  static const uint8_t kIccp[] = {'i', 'C', 'C', 'P'};
  static const uint8_t kIdat[] = {'I', 'D', 'A', 'T'};
  size_t at = 8;  // after the signature
  while (at + 12 <= size) {
    const uint64_t length = uint64_t{data[at]} << 24 | uint64_t{data[at + 1]} << 16 |
                            uint64_t{data[at + 2]} << 8 | data[at + 3];
    const uint8_t* type = data + at + 4;
    if (std::equal(kIdat, kIdat + 4, type) || length > size - at - 12) break;
    const size_t next = at + 12 + size_t(length);
    if (std::equal(kIccp, kIccp + 4, type)) {
      std::vector<uint8_t> without(data, data + at);
      without.insert(without.end(), data + next, data + size);
      return without;
    }
    at = next;
  }
  return {};
}

// The most that the side chunks (text, the colour profile ...) may take once inflated.
constexpr size_t kSideChunksBytes = size_t{16} << 20;

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

uint32_t OnWhite8(uint32_t colour, uint32_t alpha) {
  return (colour * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

// A 16-bit sample laid on white with a 16-bit alpha, then scaled to 8 bits; both rounded.
uint32_t OnWhite16(uint64_t colour, uint64_t alpha) {
  const uint64_t laid = (colour * alpha + 65535u * (65535u - alpha) + 32767u) / 65535u;
  return static_cast<uint32_t>((laid * 255u + 32767u) / 65535u);
}

void ConvertRow8(const uint8_t* in, Pixel* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, in += 4) {
    out[x] =
        (OnWhite8(in[0], in[3]) << 16) | (OnWhite8(in[1], in[3]) << 8) | OnWhite8(in[2], in[3]);
  }
}

void ConvertRow16(const uint16_t* in, Pixel* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, in += 4) {
    out[x] =
        (OnWhite16(in[0], in[3]) << 16) | (OnWhite16(in[1], in[3]) << 8) | OnWhite16(in[2], in[3]);
  }
}

}  // namespace

void DecodePng(const uint8_t* data, size_t size, Surface& picture, const QString& name,
               PictureExtras* extras) {
  const std::unique_ptr<spng_ctx, ContextFree> owner(spng_ctx_new(0));
  spng_ctx* ctx = owner.get();
  if (ctx == nullptr) throw std::bad_alloc();
  auto check = [&](int code) {
    if (code != 0) ThrowUnreadablePicture(name, PngErrorMeaning(code) + PngErrorAdvice(code));
  };
  // Text and other side chunks: a few MB at most.
  check(spng_set_chunk_limits(ctx, size_t{4} << 20, kSideChunksBytes));
  check(spng_set_png_buffer(ctx, data, size));
  spng_ihdr ihdr{};
  check(spng_get_ihdr(ctx, &ihdr));

  const uint64_t width = ihdr.width;
  const uint64_t height = ihdr.height;
  CheckDecodedSize(name, int64_t(width), int64_t(height));
  // The filtered rows that the data must unpack to, against what deflate can pack in the
  // whole file.
  const int channels = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA   ? 4
                       : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR       ? 3
                       : ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                            : 1;
  const uint64_t rowBytes = (width * uint64_t(channels) * ihdr.bit_depth + 7) / 8;
  if (height * (rowBytes + 1) > uint64_t{size} * 1032 + 1024) {
    ThrowUnreadablePicture(name, QStringLiteral("ファイルの大きさに見合わない大きな画像です。"));
  }

  // The colour profile (iCCP), inflated by libspng within the chunk limits above. One that
  // cannot be read (too large, broken) is passed over: the picture is read again without
  // it, and opening says so.
  PictureExtras found;
  spng_iccp iccp{};
  const int profileRead = spng_get_iccp(ctx, &iccp);
  if (profileRead == 0 && extras != nullptr && iccp.profile != nullptr && iccp.profile_len > 0) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(iccp.profile);
    found.IccProfile.assign(bytes, bytes + iccp.profile_len);
  } else if (profileRead != 0 && profileRead != SPNG_ECHUNKAVAIL) {
    const std::vector<uint8_t> without = WithoutColourProfile(data, size);
    if (!without.empty()) {
      DecodePng(without.data(), without.size(), picture, name, extras);
      if (extras != nullptr) {
        extras->ProfilePassedOver =
            profileRead == SPNG_ECHUNK_LIMITS || profileRead == SPNG_EMEM
                ? QStringLiteral("色のプロファイルが大きすぎます（展開すると %1 MB を超えます）。")
                      .arg(kSideChunksBytes >> 20)
                : QStringLiteral("色のプロファイルが壊れています。");
      }
      return;
    }
  }
  if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
      ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA) {
    found.Colours = PictureColours::Grey;
  }

  const bool deep = ihdr.bit_depth == 16;
  const int format = deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
  const size_t samplesPerRow = size_t(width) * 4;
  Surface decoded(static_cast<int>(width), static_cast<int>(height));
  if (ihdr.interlace_method == SPNG_INTERLACE_NONE) {
    check(spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    std::vector<uint16_t> row(samplesPerRow);  // 16 bits a sample: room for both formats
    for (;;) {
      spng_row_info info{};
      check(spng_get_row_info(ctx, &info));
      const int code = spng_decode_row(ctx, row.data(), samplesPerRow * (deep ? 2 : 1));
      if (code != SPNG_EOI) check(code);
      Pixel* out = decoded.ScanLine(static_cast<int>(info.row_num));
      if (deep) {
        ConvertRow16(row.data(), out, ihdr.width);
      } else {
        ConvertRow8(reinterpret_cast<const uint8_t*>(row.data()), out, ihdr.width);
      }
      if (code == SPNG_EOI) break;
    }
  } else {
    // The passes of an interlaced picture fill its rows bit by bit: decoded whole.
    size_t bytes = 0;
    check(spng_decoded_image_size(ctx, format, &bytes));
    std::vector<uint8_t> image(bytes);
    check(spng_decode_image(ctx, image.data(), bytes, format, SPNG_DECODE_TRNS));
    const size_t stride = bytes / size_t(height);
    for (uint32_t y = 0; y < ihdr.height; ++y) {
      const uint8_t* in = image.data() + stride * y;
      if (deep) {
        ConvertRow16(reinterpret_cast<const uint16_t*>(in), decoded.ScanLine(int(y)), ihdr.width);
      } else {
        ConvertRow8(in, decoded.ScanLine(int(y)), ihdr.width);
      }
    }
  }
  picture = std::move(decoded);
  if (extras != nullptr) *extras = std::move(found);
}
