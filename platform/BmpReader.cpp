#include "platform/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "platform/PictureErrors.h"

namespace {

// RLE pictures may have at most this many pixels, and this many for each byte of their data.
constexpr int64_t kRleFloorPixels = int64_t{4} << 20;
constexpr int64_t kRlePixelsPerByte = 1024;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

uint32_t Read16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

// One colour mask: where its bits are and how many.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;  // the largest value, (1 << bits) - 1

  // The channel's value of a pixel scaled to 0..255, rounded.
  uint32_t Level(uint32_t pixel) const {
    if (mask == 0) return 0;
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  int64_t width = 0;
  int64_t height = 0;  // positive
  bool topDown = false;
  int bitCount = 0;
  uint32_t compression = kRgb;
  std::array<Channel, 4> channels;  // red, green, blue, alpha
  bool hasAlpha = false;
  std::vector<Pixel> palette;
  size_t paletteCount = 0;  // the entries the pixels may use
  size_t pixelOffset = 0;
};

class BmpDecoder {
 public:
  BmpDecoder(const uint8_t* data, size_t size, const QString& name)
      : data_(data), size_(size), name_(name) {}

  void Decode(Surface& picture) {
    ReadHeader();
    if (header_.compression == kRle8 || header_.compression == kRle4) {
      // The delta, end-of-line and end codes skip any number of pixels in a few bytes; a
      // picture far larger than its data is refused rather than made of skipped white.
      if (header_.width * header_.height >
          kRleFloorPixels + int64_t(size_ - header_.pixelOffset) * kRlePixelsPerByte) {
        Refuse("ファイルの大きさに見合わない大きな画像です。");
      }
      ReadRle(nullptr);  // refuses broken data before the picture is made
      Surface decoded(static_cast<int>(header_.width), static_cast<int>(header_.height));
      ReadRle(&decoded);
      picture = std::move(decoded);
      return;
    }
    CheckRowsFit();
    const bool useAlpha = header_.hasAlpha && AnyAlpha();
    Surface decoded(static_cast<int>(header_.width), static_cast<int>(header_.height));
    ReadRows(decoded, useAlpha);
    picture = std::move(decoded);
  }

 private:
  [[noreturn]] void Refuse(const char* reason) const {
    ThrowUnreadablePicture(name_, QString::fromUtf8(reason));
  }

  const uint8_t* At(size_t offset, size_t count) const {
    if (offset > size_ || count > size_ - offset) Refuse("ファイルが途中で終わっています。");
    return data_ + offset;
  }

  void ReadHeader() {
    if (size_ < 2 || data_[0] != 'B' || data_[1] != 'M') Refuse("BMP ファイルではありません。");
    const uint8_t* file = At(0, 18);
    const uint32_t infoSize = Read32(file + 14);
    Header& h = header_;
    const bool os2 = infoSize == 12;
    const bool os2v2 = (infoSize > 12 && infoSize < 40) || infoSize == 64;
    if (!os2 && !os2v2 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 &&
        infoSize != 124) {
      Refuse("対応していない種類の BMP です（情報ヘッダーの大きさが不明です）。");
    }
    const uint8_t* info = At(14, infoSize);
    // Fields an OS/2 header leaves out read as 0.
    std::array<uint8_t, 124> fields{};
    std::copy(info, info + std::min<size_t>(infoSize, fields.size()), fields.begin());
    const uint8_t* f = fields.data();
    int64_t height = 0;
    if (os2) {
      h.width = Read16(f + 4);
      height = Read16(f + 6);
      h.bitCount = static_cast<int>(Read16(f + 10));
    } else {
      h.width = static_cast<int32_t>(Read32(f + 4));
      height = static_cast<int32_t>(Read32(f + 8));
      h.bitCount = static_cast<int>(Read16(f + 14));
      h.compression = Read32(f + 16);
    }
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    CheckDecodedSize(name_, h.width, h.height);

    const int bits = h.bitCount;
    const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    bool supported = false;
    switch (h.compression) {
      case kRgb:
        supported = indexed || bits == 16 || bits == 24 || bits == 32;
        break;
      case kRle8:
        supported = bits == 8 && !h.topDown;
        break;
      case kRle4:
        supported = bits == 4 && !h.topDown;
        break;
      case kBitFields:
      case kAlphaBitFields:
        // OS/2 uses these numbers for Huffman and RLE24 compression.
        supported = !os2v2 && (bits == 16 || bits == 32);
        break;
      default:
        break;
    }
    if (!supported) Refuse("対応していない種類の BMP です（色の数または圧縮の方式）。");

    size_t afterInfo = 14 + infoSize;
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
      // A 40-byte header is followed by the masks; longer ones hold them.
      const size_t maskCount = h.compression == kAlphaBitFields ? 4 : 3;
      const uint8_t* masks = infoSize == 40 ? At(afterInfo, maskCount * 4) : f + 40;
      if (infoSize == 40) afterInfo += maskCount * 4;
      for (size_t i = 0; i < 4; ++i) {
        const bool present = i < maskCount || infoSize >= 56;
        SetChannel(i, present ? Read32(masks + 4 * i) : 0);
      }
    } else if (bits == 16) {
      SetChannel(0, 0x7C00);
      SetChannel(1, 0x03E0);
      SetChannel(2, 0x001F);
    } else if (bits == 32) {
      SetChannel(0, 0x00FF0000);
      SetChannel(1, 0x0000FF00);
      SetChannel(2, 0x000000FF);
    }
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
      const uint32_t all = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
      for (const Channel& c : h.channels) {
        if ((c.mask & ~all) != 0) Refuse("色のマスクが不正です。");
      }
      h.hasAlpha = h.channels[3].mask != 0;
    }

    const uint32_t offset = Read32(file + 10);
    if (indexed) {
      const uint32_t used = os2 ? 0 : Read32(f + 32);
      const size_t full = size_t{1} << bits;
      const size_t count = used == 0 ? full : std::min<size_t>(used, full);
      const size_t entry = os2 ? 3 : 4;
      // The palette ends where the pixels begin; a shorter one than the header says holds
      // fewer colours, and the pixels may use only those.
      const size_t room = offset > afterInfo ? (offset - afterInfo) / entry : 0;
      h.paletteCount = std::min(count, room);
      const uint8_t* p = At(afterInfo, h.paletteCount * entry);
      h.palette.resize(h.paletteCount);
      for (size_t i = 0; i < h.paletteCount; ++i, p += entry) {
        h.palette[i] = (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | p[0];
      }
      if (h.paletteCount == 0) Refuse("パレットがありません。");
    }
    if (offset < afterInfo || offset > size_) Refuse("画像データの位置が不正です。");
    h.pixelOffset = offset;
  }

  void SetChannel(size_t i, uint32_t mask) {
    Channel& c = header_.channels[i];
    c.mask = mask;
    if (mask == 0) return;
    c.shift = std::countr_zero(mask);
    const uint32_t run = mask >> c.shift;
    if ((run & (run + 1)) != 0) Refuse("色のマスクが不正です。");  // not one run of bits
    c.max = (uint64_t{1} << std::popcount(run)) - 1;
  }

  size_t RowBytes() const {
    return static_cast<size_t>((header_.width * header_.bitCount + 31) / 32 * 4);
  }

  // The pixel data must hold every row; the last row's padding may be missing.
  void CheckRowsFit() const {
    const size_t lastRow = static_cast<size_t>((header_.width * header_.bitCount + 7) / 8);
    const uint64_t need = uint64_t{RowBytes()} * uint64_t(header_.height - 1) + lastRow;
    if (need > size_ - header_.pixelOffset) {
      Refuse("ファイルが途中で終わっています（画像データが足りません）。");
    }
  }

  const uint8_t* Row(int64_t fileRow) const {
    return data_ + header_.pixelOffset + RowBytes() * static_cast<size_t>(fileRow);
  }

  int SurfaceRow(int64_t fileRow) const {
    return static_cast<int>(header_.topDown ? fileRow : header_.height - 1 - fileRow);
  }

  uint32_t PackedPixel(const uint8_t* row, int64_t x) const {
    switch (header_.bitCount) {
      case 16:
        return Read16(row + x * 2);
      case 32:
        return Read32(row + x * 4);
      default:
        return 0;
    }
  }

  bool AnyAlpha() const {
    const Channel& alpha = header_.channels[3];
    for (int64_t y = 0; y < header_.height; ++y) {
      const uint8_t* row = Row(y);
      for (int64_t x = 0; x < header_.width; ++x) {
        if ((PackedPixel(row, x) & alpha.mask) != 0) return true;
      }
    }
    return false;
  }

  Pixel PaletteColour(uint32_t index) const {
    if (index >= header_.paletteCount) Refuse("パレットにない色番号が使われています。");
    return header_.palette[index];
  }

  void ReadRows(Surface& picture, bool useAlpha) const {
    const Header& h = header_;
    const int bits = h.bitCount;
    for (int64_t y = 0; y < h.height; ++y) {
      const uint8_t* row = Row(y);
      Pixel* out = picture.ScanLine(SurfaceRow(y));
      for (int64_t x = 0; x < h.width; ++x) {
        if (bits <= 8) {
          const int perByte = 8 / bits;
          const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
          const uint32_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
          out[x] = PaletteColour(index);
        } else if (bits == 24) {
          const uint8_t* p = row + x * 3;
          out[x] = (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | p[0];
        } else {
          const uint32_t v = PackedPixel(row, x);
          uint32_t r = h.channels[0].Level(v);
          uint32_t g = h.channels[1].Level(v);
          uint32_t b = h.channels[2].Level(v);
          if (useAlpha) {
            const uint32_t a = h.channels[3].Level(v);
            r = LaidOnWhite(r, a);
            g = LaidOnWhite(g, a);
            b = LaidOnWhite(b, a);
          }
          out[x] = (r << 16) | (g << 8) | b;
        }
      }
    }
  }

  // Reads RLE8 or RLE4 data. Without a picture it only checks the data; with one it paints
  // the pixels (the picture starts white, which the skipped pixels keep).
  void ReadRle(Surface* picture) const {
    const Header& h = header_;
    const bool four = h.compression == kRle4;
    const uint8_t* p = data_ + h.pixelOffset;
    const uint8_t* end = data_ + size_;
    int64_t x = 0;
    int64_t y = 0;  // file row, from the bottom
    auto put = [&](uint32_t index) {
      if (x >= h.width || y >= h.height)
        Refuse("圧縮データが壊れています（画像の外に色があります）。");
      const Pixel colour = PaletteColour(index);
      if (picture != nullptr) picture->ScanLine(SurfaceRow(y))[x] = colour;
      ++x;
    };
    for (;;) {
      if (y >= h.height) return;  // every row done; an end code may be missing
      if (end - p < 2) Refuse("圧縮データが途中で終わっています。");
      const uint32_t count = p[0];
      const uint32_t value = p[1];
      p += 2;
      if (count > 0) {
        for (uint32_t i = 0; i < count; ++i)
          put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        continue;
      }
      if (value == 0) {  // end of line
        x = 0;
        ++y;
      } else if (value == 1) {  // end of bitmap
        return;
      } else if (value == 2) {  // delta
        if (end - p < 2) Refuse("圧縮データが途中で終わっています。");
        x += p[0];
        y += p[1];
        p += 2;
        if (x > h.width || y > h.height || (y == h.height && x > 0)) {
          Refuse("圧縮データが壊れています（画像の外へ移動します）。");
        }
      } else {  // absolute run of value pixels, padded to 16 bits
        const size_t bytes = four ? (value + 1) / 2 : value;
        if (static_cast<size_t>(end - p) < bytes) Refuse("圧縮データが途中で終わっています。");
        for (uint32_t i = 0; i < value; ++i) {
          put(four ? (i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 15) : p[i]);
        }
        p += std::min<size_t>((bytes + 1) / 2 * 2, static_cast<size_t>(end - p));
      }
    }
  }

  static uint32_t LaidOnWhite(uint32_t colour, uint32_t alpha) {
    return (colour * alpha + 255u * (255u - alpha) + 127u) / 255u;
  }

  const uint8_t* data_;
  size_t size_;
  const QString& name_;
  Header header_;
};

}  // namespace

void DecodeBmp(const uint8_t* data, size_t size, Surface& picture, const QString& name) {
  BmpDecoder(data, size, name).Decode(picture);
}
