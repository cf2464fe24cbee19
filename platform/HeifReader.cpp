#include "platform/HeifReader.h"

#include <avif/avif.h>
#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/ColourProfiles.h"
#include "platform/PictureErrors.h"
#include "platform/PictureLimits.h"

namespace {

// libheif's built-in decoders are registered once, for the whole process.
void InitialiseOnce() {
  static const bool ready = [] {
    heif_init(nullptr);
    return true;
  }();
  (void)ready;
}

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct NclxFree {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};
struct ImageRelease {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

QString HeifErrorMeaning(const heif_error& error) {
  if (error.subcode == heif_suberror_End_of_data) {
    return QStringLiteral("ファイルが途中で終わっています。");
  }
  if (error.subcode == heif_suberror_Security_limit_exceeded) {
    return QStringLiteral(
               "ファイルの作りがこのプログラムで開ける範囲を超えています（HEIF エラー %1-%2）。")
        .arg(int(error.code))
        .arg(int(error.subcode));
  }
  switch (error.code) {
    case heif_error_Memory_allocation_error:
      return QStringLiteral("メモリーが足りません。");
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
    case heif_error_Plugin_loading_error:
      return QStringLiteral("この種類の HEIF には対応していません。");
    case heif_error_Decoder_plugin_error:
      return QStringLiteral("画像データが壊れています。");
    default:
      return QStringLiteral("データが壊れています（HEIF エラー %1-%2）。")
          .arg(int(error.code))
          .arg(int(error.subcode));
  }
}

uint32_t OnWhite(uint32_t colour, uint32_t alpha) {
  return (colour * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

// A sample coded in limited ("video") range, 16 for black and 235 for white, spread over
// 0..255 as libheif spreads a colour picture's: rounded to nearest, clipped.
uint32_t FullRange(uint32_t sample) {
  const int spread = ((int(sample) - 16) * 255 * 2 + 219) / (2 * 219);
  return uint32_t(std::clamp(spread, 0, 255));
}

// The widest and highest a picture (or a tile of one) may be: the side of the largest square
// picture the program holds. libheif refuses larger ones while it reads the file, before it
// allocates their pixels.
constexpr int kMaxSide = 16384;

// "このプログラムで開ける HEIF の画像は幅も高さも 16,384 ピクセルまでです（この画像は ...）"
[[noreturn]] void ThrowSideTooLarge(const QString& name, int64_t width, int64_t height) {
  ThrowUnreadablePicture(
      name, QStringLiteral("このプログラムで開ける HEIF の画像は幅も高さも %1 ピクセルまでです"
                           "（この画像は %2 × %3 ピクセル）。")
                .arg(WithThousandsSeparators(kMaxSide), WithThousandsSeparators(width),
                     WithThousandsSeparators(height)));
}

// libheif refused the file by the side limit while it read it (or by one of its own limits
// of the file's structure). The file is read again without the side limit, boxes only (no
// pixel is made), to tell the picture's size; a file that still cannot be read, or whose
// sides are within the limit, is told by libheif's error.
[[noreturn]] void RefuseOverTheLimit(const uint8_t* data, size_t size, const QString& name,
                                     const heif_error& error) {
  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (context) {
    heif_context_set_maximum_image_size_limit(context.get(), INT_MAX);
    heif_image_handle* primary = nullptr;
    if (heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context.get(), &primary).code == heif_error_Ok) {
      const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
      const int64_t width = std::max(heif_image_handle_get_width(handle.get()),
                                     heif_image_handle_get_ispe_width(handle.get()));
      const int64_t height = std::max(heif_image_handle_get_height(handle.get()),
                                      heif_image_handle_get_ispe_height(handle.get()));
      if (width > kMaxSide || height > kMaxSide) ThrowSideTooLarge(name, width, height);
    }
  }
  ThrowUnreadablePicture(name, HeifErrorMeaning(error));
}

// The file's bytes as libheif reads them. A grid picture costs libheif a decoder of its own
// for every tile, however small, so a small file of ten thousand tiny tiles takes seconds and
// gigabytes. libheif 1.15 neither tells a grid's tile count nor takes a limit of it; it reads
// each tile's coded data (one piece for a tile, as encoders write them) just before
// decoding the tile, so the reads while the picture is decoded are counted, and the reads
// past the budget stop the decoding there.
struct CountedBytes {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Position = 0;    // libheif reads under its own lock, one tile at a time
  bool Decoding = false;  // counting from here
  int64_t ReadsLeft = 0;  // while decoding
  bool OverBudget = false;
};

int64_t CountedPosition(void* bytes) {
  return int64_t(static_cast<CountedBytes*>(bytes)->Position);
}

int CountedRead(void* out, size_t count, void* user) {
  // libheif asks for empty reads too, into no buffer at all: nothing to copy, no tile to count.
  if (count == 0) return 0;
  auto* bytes = static_cast<CountedBytes*>(user);
  if (bytes->Decoding && --bytes->ReadsLeft < 0) {
    // libheif takes a failed read of coded data for its own fault (an assertion), so the
    // read gives zeros instead, which no decoder takes for a picture: the decoding fails at
    // that tile.
    bytes->OverBudget = true;
    std::memset(out, 0, count);
    return 0;
  }
  if (bytes->Position > bytes->Size || count > bytes->Size - bytes->Position) return 1;
  std::memcpy(out, bytes->Data + bytes->Position, count);
  bytes->Position += count;
  return 0;
}

int CountedSeek(int64_t position, void* user) {
  auto* bytes = static_cast<CountedBytes*>(user);
  if (position < 0 || uint64_t(position) > bytes->Size) return 1;
  bytes->Position = size_t(position);
  return 0;
}

heif_reader_grow_status CountedWait(int64_t size, void* user) {
  return size >= 0 && uint64_t(size) <= static_cast<CountedBytes*>(user)->Size
             ? heif_reader_grow_status_size_reached
             : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kCountedReader{1, CountedPosition, CountedRead, CountedSeek, CountedWait};

// The most tiles a picture of this size is let have: as many as 256 x 256 tiles would cover
// it, and 16 more (a phone's 512 x 512 tiles use a quarter of that).
int64_t MostTilesOf(int64_t width, int64_t height) {
  return ((width + 255) / 256) * ((height + 255) / 256) + 16;
}

// Whether the AVIF data codes a picture without colour (4:0:0), and whether in limited range;
// libavif reads this from the boxes and the coded stream's header without decoding pixels.
// libheif gives such a picture's grey samples as they are coded, so a limited-range one is
// spread here. A HEIC, or data libavif cannot parse, is not one.
struct GreyCoding {
  bool Grey = false;
  bool LimitedRange = false;
};

struct AvifDecoderDestroy {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

GreyCoding GreyCodingOf(const uint8_t* data, size_t size) {
  GreyCoding coding;
  const std::unique_ptr<avifDecoder, AvifDecoderDestroy> decoder(avifDecoderCreate());
  if (!decoder || avifDecoderSetIOMemory(decoder.get(), data, size) != AVIF_RESULT_OK ||
      avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || decoder->image == nullptr) {
    return coding;
  }
  coding.Grey = decoder->image->yuvFormat == AVIF_PIXEL_FORMAT_YUV400;
  coding.LimitedRange = decoder->image->yuvRange == AVIF_RANGE_LIMITED;
  return coding;
}

// A picture that names its colours by code points (an "nclx" box) with primaries other than
// sRGB's gets the ICC profile of its colour space, so that it is converted like a picture
// that carries one (a phone's Display P3). sRGB's primaries (BT.709) and unspecified ones stay
// as they are, as does an HDR transfer (PQ, HLG): nothing is converted for them.
std::vector<uint8_t> ProfileOfCodedColours(const heif_image_handle* handle) {
  heif_color_profile_nclx* nclx = nullptr;
  const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  // Owned before the error is looked at: libheif may hand one over and fail all the same.
  const std::unique_ptr<heif_color_profile_nclx, NclxFree> owned(nclx);
  if (error.code != heif_error_Ok || nclx == nullptr) return {};
  if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
      nclx->color_primaries == heif_color_primaries_unspecified) {
    return {};
  }
  CodedColourSpace space;
  space.RedX = nclx->color_primary_red_x;
  space.RedY = nclx->color_primary_red_y;
  space.GreenX = nclx->color_primary_green_x;
  space.GreenY = nclx->color_primary_green_y;
  space.BlueX = nclx->color_primary_blue_x;
  space.BlueY = nclx->color_primary_blue_y;
  space.WhiteX = nclx->color_primary_white_x;
  space.WhiteY = nclx->color_primary_white_y;
  space.Transfer = static_cast<int>(nclx->transfer_characteristics);
  return ProfileForCodedColourSpace(space);
}

}  // namespace

bool LooksLikeHeif(const uint8_t* data, size_t size) {
  if (size < 12) return false;
  return heif_check_filetype(data, static_cast<int>(std::min<size_t>(size, INT_MAX))) ==
         heif_filetype_yes_supported;
}

void DecodeHeif(const uint8_t* data, size_t size, Surface& picture, const QString& name,
                PictureExtras* extras) {
  InitialiseOnce();
  // Whatever else a file named .heic holds (text, another format) is told as such.
  if (size < 12 || heif_check_filetype(data, static_cast<int>(std::min<size_t>(size, INT_MAX))) ==
                       heif_filetype_no) {
    ThrowUnreadablePicture(name, QStringLiteral("HEIF ファイルではありません。"));
  }
  auto check = [&](const heif_error& error) {
    if (error.code != heif_error_Ok) ThrowUnreadablePicture(name, HeifErrorMeaning(error));
  };
  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) throw std::bad_alloc();
  // libheif refuses a side equal to its limit.
  heif_context_set_maximum_image_size_limit(context.get(), kMaxSide + 1);
  CountedBytes bytes;
  bytes.Data = data;
  bytes.Size = size;
  if (const heif_error error =
          heif_context_read_from_reader(context.get(), &kCountedReader, &bytes, nullptr);
      error.code != heif_error_Ok) {
    if (error.subcode == heif_suberror_Security_limit_exceeded) {
      RefuseOverTheLimit(data, size, name, error);
    }
    check(error);
  }
  heif_image_handle* primary = nullptr;
  check(heif_context_get_primary_image_handle(context.get(), &primary));
  const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);

  // The size before the file's rotation and crop (the coded picture, whose pixels libheif
  // makes), and after them as libheif tells it; which of the two the handle gives depends on
  // the order of the file's boxes, so both are checked, and the decoded picture again.
  const int64_t width = heif_image_handle_get_width(handle.get());
  const int64_t height = heif_image_handle_get_height(handle.get());
  const int64_t codedWidth =
      std::max<int64_t>(width, heif_image_handle_get_ispe_width(handle.get()));
  const int64_t codedHeight =
      std::max<int64_t>(height, heif_image_handle_get_ispe_height(handle.get()));
  if (std::max(codedWidth, codedHeight) > kMaxSide) {
    ThrowSideTooLarge(name, codedWidth, codedHeight);
  }
  CheckDecodedSize(name, width, height, PixelsTheDataCouldHold(size));
  CheckDecodedSize(name, codedWidth, codedHeight, PixelsTheDataCouldHold(size));

  PictureExtras found;
  const heif_color_profile_type profileType =
      heif_image_handle_get_color_profile_type(handle.get());
  if (profileType == heif_color_profile_type_prof || profileType == heif_color_profile_type_rICC) {
    const size_t profileSize = heif_image_handle_get_raw_color_profile_size(handle.get());
    if (profileSize > 0 && profileSize <= size) {
      found.IccProfile.resize(profileSize);
      if (heif_image_handle_get_raw_color_profile(handle.get(), found.IccProfile.data()).code !=
          heif_error_Ok) {
        found.IccProfile.clear();
      }
    }
  } else if (profileType == heif_color_profile_type_nclx) {
    found.IccProfile = ProfileOfCodedColours(handle.get());
  }

  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const GreyCoding grey = GreyCodingOf(data, size);
  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  options->convert_hdr_to_8bit = 1;
  // The colour's tiles and the transparency's, and the grids' own descriptions.
  const int64_t mostTiles = MostTilesOf(codedWidth, codedHeight);
  bytes.ReadsLeft = (alpha ? 2 : 1) * mostTiles + 8;
  bytes.Decoding = true;
  heif_image* decodedImage = nullptr;
  const heif_error decodeError = heif_decode_image(
      handle.get(), &decodedImage, grey.Grey ? heif_colorspace_monochrome : heif_colorspace_RGB,
      grey.Grey ? heif_chroma_monochrome
                : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB),
      options.get());
  if (bytes.OverBudget) {
    if (decodedImage != nullptr) heif_image_release(decodedImage);
    ThrowUnreadablePicture(
        name, QStringLiteral("画像が細かいタイルに分けられすぎています（%1 × %2 ピクセルの画像で"
                             "タイル %3 個まで）。")
                  .arg(WithThousandsSeparators(codedWidth), WithThousandsSeparators(codedHeight),
                       WithThousandsSeparators(mostTiles)));
  }
  check(decodeError);
  const std::unique_ptr<heif_image, ImageRelease> image(decodedImage);

  // The size as shown, after the file's rotation, mirror and crop.
  const heif_channel channel = grey.Grey ? heif_channel_Y : heif_channel_interleaved;
  const int64_t shownWidth = heif_image_get_width(image.get(), channel);
  const int64_t shownHeight = heif_image_get_height(image.get(), channel);
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), channel, &stride);
  int alphaStride = 0;
  const uint8_t* alphaPixels =
      grey.Grey && alpha
          ? heif_image_get_plane_readonly(image.get(), heif_channel_Alpha, &alphaStride)
          : nullptr;
  if (pixels == nullptr || heif_image_get_bits_per_pixel_range(image.get(), channel) != 8 ||
      (grey.Grey && alpha &&
       (alphaPixels == nullptr ||
        heif_image_get_bits_per_pixel_range(image.get(), heif_channel_Alpha) != 8 ||
        heif_image_get_width(image.get(), heif_channel_Alpha) != shownWidth ||
        heif_image_get_height(image.get(), heif_channel_Alpha) != shownHeight))) {
    ThrowUnreadablePicture(name, QStringLiteral("この種類の HEIF には対応していません。"));
  }
  CheckDecodedSize(name, shownWidth, shownHeight, PixelsTheDataCouldHold(size));
  // Turning and cropping never add pixels: more than the size box says is a broken file.
  if (shownWidth * shownHeight > codedWidth * codedHeight) {
    ThrowUnreadablePicture(name, QStringLiteral("画像の大きさが不正です。"));
  }

  Surface decoded(static_cast<int>(shownWidth), static_cast<int>(shownHeight));
  for (int y = 0; y < decoded.Height(); ++y) {
    const uint8_t* in = pixels + size_t(y) * size_t(stride);
    Pixel* out = decoded.ScanLine(y);
    if (grey.Grey) {
      const uint8_t* opacity = alpha ? alphaPixels + size_t(y) * size_t(alphaStride) : nullptr;
      for (int x = 0; x < decoded.Width(); ++x) {
        uint32_t level = grey.LimitedRange ? FullRange(in[x]) : in[x];
        if (opacity != nullptr) level = OnWhite(level, opacity[x]);
        out[x] = (level << 16) | (level << 8) | level;
      }
    } else if (alpha) {
      for (int x = 0; x < decoded.Width(); ++x, in += 4) {
        out[x] =
            (OnWhite(in[0], in[3]) << 16) | (OnWhite(in[1], in[3]) << 8) | OnWhite(in[2], in[3]);
      }
    } else {
      for (int x = 0; x < decoded.Width(); ++x, in += 3) {
        out[x] = (Pixel{in[0]} << 16) | (Pixel{in[1]} << 8) | in[2];
      }
    }
  }
  picture = std::move(decoded);
  if (extras != nullptr) *extras = std::move(found);
}
