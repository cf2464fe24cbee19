#include "platform/HeifReader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <vector>

#include "platform/ColourProfiles.h"
#include "platform/PictureErrors.h"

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

// The widest and highest a picture (or a tile of one) may be: the side of the largest square
// picture the program holds. libheif refuses larger ones while it reads the file, before it
// allocates their pixels.
constexpr int kMaxSide = 16384;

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
  auto check = [&](const heif_error& error) {
    if (error.code != heif_error_Ok) ThrowUnreadablePicture(name, HeifErrorMeaning(error));
  };
  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) throw std::bad_alloc();
  heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
  check(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
  heif_image_handle* primary = nullptr;
  check(heif_context_get_primary_image_handle(context.get(), &primary));
  const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);

  // The size as shown, after the file's rotation.
  const int64_t width = heif_image_handle_get_width(handle.get());
  const int64_t height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0) {
    ThrowUnreadablePicture(name, QStringLiteral("画像の大きさが不正です。"));
  }
  if (width * height > Surface::kMaxPixels) ThrowPictureTooLarge(name, width, height);
  if (width * height > PixelsTheDataCouldHold(size)) {
    ThrowUnreadablePicture(name, QStringLiteral("ファイルの大きさに見合わない大きな画像です。"));
  }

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
  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  options->convert_hdr_to_8bit = 1;
  heif_image* decodedImage = nullptr;
  check(heif_decode_image(handle.get(), &decodedImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.get()));
  const std::unique_ptr<heif_image, ImageRelease> image(decodedImage);
  int stride = 0;
  const uint8_t* pixels =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (pixels == nullptr || heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != height ||
      heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) {
    ThrowUnreadablePicture(name, QStringLiteral("この種類の HEIF には対応していません。"));
  }

  Surface decoded(static_cast<int>(width), static_cast<int>(height));
  for (int y = 0; y < decoded.Height(); ++y) {
    const uint8_t* in = pixels + size_t(y) * size_t(stride);
    Pixel* out = decoded.ScanLine(y);
    if (alpha) {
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
