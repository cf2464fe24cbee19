#include "platform/ColourProfiles.h"

#include <lcms2.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct ProfileClose {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileClose>;

struct TransformDelete {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using TransformHandle = std::unique_ptr<void, TransformDelete>;

struct ContextDelete {
  void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
using ContextHandle = std::unique_ptr<_cmsContext_struct, ContextDelete>;

// Little CMS tells its errors to a handler; this one keeps quiet (the caller reports).
void IgnoreError(cmsContext, cmsUInt32Number, const char*) {}

// One pixel of the surface: blue, green, red and the fourth byte, which the transform
// leaves alone.
constexpr cmsUInt32Number kSurfaceRgb = TYPE_BGRA_8;
// A grey picture held as grey in blue, green and red: the grey is read from the blue byte,
// the other three bytes are passed over.
constexpr cmsUInt32Number kSurfaceGrey =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

// Ink amounts as the surface holds them, one byte each in the order C, M, Y, K; the inverted
// flavour reads 255 as no ink.
constexpr cmsUInt32Number kSurfaceCmyk = TYPE_CMYK_8;
constexpr cmsUInt32Number kSurfaceInvertedCmyk = TYPE_CMYK_8_REV;

bool IsCmyk(PictureColours colours) {
  return colours == PictureColours::Cmyk || colours == PictureColours::InvertedCmyk;
}

// The profile's colour space a picture of these colours needs, and why a profile of another
// one is passed over.
cmsUInt32Number SpaceFor(PictureColours colours) {
  switch (colours) {
    case PictureColours::Grey:
      return cmsSigGrayData;
    case PictureColours::Cmyk:
    case PictureColours::InvertedCmyk:
      return cmsSigCmykData;
    default:
      return cmsSigRgbData;
  }
}

QString PictureName(PictureColours colours) {
  switch (colours) {
    case PictureColours::Grey:
      return QStringLiteral("グレーの画像");
    case PictureColours::Cmyk:
    case PictureColours::InvertedCmyk:
      return QStringLiteral("CMYK の画像");
    default:
      return QStringLiteral("カラーの画像");
  }
}

QString ProfileName(cmsUInt32Number space) {
  switch (space) {
    case cmsSigGrayData:
      return QStringLiteral("グレー用");
    case cmsSigRgbData:
      return QStringLiteral("RGB 用");
    default:
      return QStringLiteral("CMYK 用");
  }
}

// The colour space the profile says, or 0 for one Little CMS cannot open.
cmsUInt32Number ProfileSpace(const uint8_t* profile, size_t size) {
  if (profile == nullptr || size < 132 || size > UINT32_MAX) return 0;
  const ContextHandle context(cmsCreateContext(nullptr, nullptr));
  if (!context) return 0;
  cmsSetLogErrorHandlerTHR(context.get(), IgnoreError);
  const ProfileHandle opened(
      cmsOpenProfileFromMemTHR(context.get(), profile, static_cast<cmsUInt32Number>(size)));
  return opened ? static_cast<cmsUInt32Number>(cmsGetColorSpace(opened.get())) : 0;
}

bool EveryPixelIsGrey(const Surface& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    const Pixel* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = row[x];
      if ((p & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 16) & 0xFF)) return false;
    }
  }
  return true;
}

// Pictures this large are converted in two halves at once.
constexpr int64_t kSplitPixels = 256 * 1024;

}  // namespace

struct SrgbConversion::Handles {
  ContextHandle Context;
  ProfileHandle Source;
  ProfileHandle Srgb;
  TransformHandle Transform;
  bool Cmyk = false;  // the fourth byte held black, which sRGB has no use for
};

SrgbConversion::SrgbConversion(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

SrgbConversion::~SrgbConversion() = default;

std::unique_ptr<SrgbConversion> SrgbConversion::ForProfile(const uint8_t* profile, size_t size,
                                                           QString* reason,
                                                           PictureColours colours) {
  auto refuse = [&](const QString& why) {
    if (reason != nullptr) *reason = why;
    return nullptr;
  };
  if (profile == nullptr || size < 132 || size > UINT32_MAX) {
    return refuse(QStringLiteral("色のプロファイルが短すぎます。"));
  }
  auto handles = std::make_unique<Handles>();
  // A context of its own, so that the handler is this conversion's and threads do not meet.
  handles->Context.reset(cmsCreateContext(nullptr, nullptr));
  if (!handles->Context) return refuse(QStringLiteral("メモリーが足りません。"));
  cmsContext context = handles->Context.get();
  cmsSetLogErrorHandlerTHR(context, IgnoreError);
  handles->Source.reset(
      cmsOpenProfileFromMemTHR(context, profile, static_cast<cmsUInt32Number>(size)));
  if (!handles->Source) return refuse(QStringLiteral("色のプロファイルが壊れています。"));
  // The signatures are the profile's own four bytes, any value at all: held as numbers, not
  // as the enumerations Little CMS returns them as.
  const cmsUInt32Number space = cmsGetColorSpace(handles->Source.get());
  if (space != cmsSigRgbData && space != cmsSigGrayData && space != cmsSigCmykData) {
    return refuse(QStringLiteral("RGB、グレー、CMYK のどれでもない色のプロファイルです。"));
  }
  if (space != SpaceFor(colours)) {
    return refuse(QStringLiteral("%1に%2の色のプロファイルが付いています。")
                      .arg(PictureName(colours), ProfileName(space)));
  }
  const cmsUInt32Number kind = cmsGetDeviceClass(handles->Source.get());
  if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
    return refuse(QStringLiteral("画像の色を表すプロファイルではありません。"));
  }
  handles->Srgb.reset(cmsCreate_sRGBProfileTHR(context));
  if (!handles->Srgb) return refuse(QStringLiteral("メモリーが足りません。"));
  // Without the cache, one transform may run on two threads at once.
  const cmsUInt32Number input = colours == PictureColours::Grey           ? kSurfaceGrey
                                : colours == PictureColours::Cmyk         ? kSurfaceCmyk
                                : colours == PictureColours::InvertedCmyk ? kSurfaceInvertedCmyk
                                                                          : kSurfaceRgb;
  handles->Transform.reset(cmsCreateTransformTHR(context, handles->Source.get(), input,
                                                 handles->Srgb.get(), kSurfaceRgb,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
  if (!handles->Transform) return refuse(QStringLiteral("色のプロファイルを使えません。"));
  handles->Cmyk = IsCmyk(colours);
  return std::unique_ptr<SrgbConversion>(new SrgbConversion(std::move(handles)));
}

void SrgbConversion::ConvertRows(Surface& picture, int first, int last) const {
  // Each row in place: the formats have the same size, and Little CMS reads a pixel before
  // it writes it.
  const auto width = static_cast<cmsUInt32Number>(picture.Width());
  for (int y = first; y < last; ++y) {
    Pixel* row = picture.ScanLine(y);
    cmsDoTransform(handles_->Transform.get(), row, row, width);
    if (handles_->Cmyk) {
      for (int x = 0; x < picture.Width(); ++x) row[x] &= 0x00FFFFFFu;
    }
  }
}

bool ConvertToSrgb(Surface& picture, const uint8_t* profile, size_t size, QString* reason,
                   PictureColours colours) {
  // A reader that decodes grey into colour pixels may not say so; the pixels do.
  if (colours == PictureColours::Rgb && ProfileSpace(profile, size) == cmsSigGrayData &&
      EveryPixelIsGrey(picture)) {
    colours = PictureColours::Grey;
  }
  const std::unique_ptr<SrgbConversion> conversion =
      SrgbConversion::ForProfile(profile, size, reason, colours);
  if (!conversion) return false;
  if (picture.Empty()) return true;
  const int width = picture.Width();
  const int height = picture.Height();
  if (int64_t{width} * height >= kSplitPixels && height >= 2 &&
      std::thread::hardware_concurrency() >= 2) {
    std::thread upper([&] { conversion->ConvertRows(picture, 0, height / 2); });
    conversion->ConvertRows(picture, height / 2, height);
    upper.join();
  } else {
    conversion->ConvertRows(picture, 0, height);
  }
  return true;
}

const std::vector<uint8_t>& SrgbProfile() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> saved;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb == nullptr) return saved;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(srgb, nullptr, &size) && size > 0) {
      saved.resize(size);
      if (!cmsSaveProfileToMem(srgb, saved.data(), &size)) saved.clear();
    }
    // Little CMS stamps the header with the time of the save (bytes 24 to 35: year, month,
    // day, hour, minute, second, 16 bits each); a fixed date keeps saved pictures the same
    // bytes from run to run. The profile carries no checksum (its ID is 0) to redo.
    if (saved.size() >= 128) {
      const uint16_t date[6] = {2026, 1, 1, 0, 0, 0};
      for (int i = 0; i < 6; ++i) {
        saved[size_t(24 + 2 * i)] = uint8_t(date[i] >> 8);
        saved[size_t(25 + 2 * i)] = uint8_t(date[i]);
      }
    }
    cmsCloseProfile(srgb);
    return saved;
  }();
  return bytes;
}

bool IsConvertibleTransfer(int transfer) {
  switch (transfer) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 13:
    case 14:
    case 15:
      return true;
    default:
      return false;
  }
}

std::vector<uint8_t> ProfileForCodedColourSpace(const CodedColourSpace& space) {
  std::vector<uint8_t> saved;
  if (!IsConvertibleTransfer(space.Transfer)) return saved;
  // Chromaticities come from the file: each must be a point inside the unit square.
  for (const double value : {space.RedX, space.RedY, space.GreenX, space.GreenY, space.BlueX,
                             space.BlueY, space.WhiteX, space.WhiteY}) {
    if (!(value > 0 && value < 1)) return saved;
  }
  cmsContext context = cmsCreateContext(nullptr, nullptr);
  if (context == nullptr) return saved;
  cmsSetLogErrorHandlerTHR(context, IgnoreError);
  // Parametric curve 4: Y = (a X + b)^g for X >= d, else c X.
  const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  const cmsFloat64Number bt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
  cmsToneCurve* curve = nullptr;
  switch (space.Transfer) {
    case 1:
    case 6:
    case 14:
    case 15:
      curve = cmsBuildParametricToneCurve(context, 4, bt709);
      break;
    case 4:
      curve = cmsBuildGamma(context, 2.2);
      break;
    case 5:
      curve = cmsBuildGamma(context, 2.8);
      break;
    case 8:
      curve = cmsBuildGamma(context, 1.0);
      break;
    default:  // 2 and 13
      curve = cmsBuildParametricToneCurve(context, 4, srgb);
      break;
  }
  const cmsCIExyY white{space.WhiteX, space.WhiteY, 1.0};
  const cmsCIExyYTRIPLE primaries{{space.RedX, space.RedY, 1.0},
                                  {space.GreenX, space.GreenY, 1.0},
                                  {space.BlueX, space.BlueY, 1.0}};
  cmsToneCurve* const curves[3] = {curve, curve, curve};
  cmsHPROFILE profile =
      curve != nullptr ? cmsCreateRGBProfileTHR(context, &white, &primaries, curves) : nullptr;
  cmsUInt32Number size = 0;
  if (profile != nullptr && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    saved.resize(size);
    if (!cmsSaveProfileToMem(profile, saved.data(), &size)) saved.clear();
  }
  if (profile != nullptr) cmsCloseProfile(profile);
  if (curve != nullptr) cmsFreeToneCurve(curve);
  cmsDeleteContext(context);
  return saved;
}
