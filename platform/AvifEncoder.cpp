/*
 * Turns a picture into the bytes of an AVIF still: the colour description is set first, libavif
 * converts the pixels to YUV by it, and one encoder call compresses the result, which is copied
 * out. Smart pointers own the libavif objects, so a throw at any step releases them. Failed
 * conversion and encoding both end in one function that picks the exception.
 */
#include "platform/AvifEncoder.h"

#include <avif/avif.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <new>
#include <thread>

#include "platform/ColourProfiles.h"
#include "support/AppError.h"

namespace {

struct ImageDestroy {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};
struct EncoderDestroy {
  void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct DataFree {
  void operator()(avifRWData* data) const { avifRWDataFree(data); }
};

[[noreturn]] void ThrowAvifError(avifResult result) {
  // Lack of memory stays std::bad_alloc, as when creating the image or encoder fails.
  if (result == AVIF_RESULT_OUT_OF_MEMORY) throw std::bad_alloc();
  throw EPlatformError(QStringLiteral("AVIF に書き出せません（%1）。")
                           .arg(QString::fromUtf8(avifResultToString(result)))
                           .toStdString());
}

}  // namespace

// Adding 50 rounds to the nearest step: quality 70 gives (1890 + 50) / 100 = 19. The range is the
// caller's duty.
int AvifQuantiserOf(int quality) { return ((100 - quality) * 63 + 50) / 100; }

std::vector<uint8_t> EncodeAvif(const Surface& picture, const AvifOptions& options) {
  if (picture.Empty()) throw EPlatformError("画像の大きさが 0 です。");
  const int quality = std::clamp(options.Quality, 1, 100);
  const std::unique_ptr<avifImage, ImageDestroy> image(
      avifImageCreate(picture.Width(), picture.Height(), 8,
                      quality >= 90 ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420));
  if (!image) throw std::bad_alloc();
  // The range and matrix must be set before avifImageRGBToYUV, which computes with them.
  image->yuvRange = AVIF_RANGE_FULL;
  image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
  image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
  image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;

  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image.get());
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  rgb.depth = 8;
  // Otherwise the fourth byte would be encoded as opacity.
  rgb.ignoreAlpha = AVIF_TRUE;
  // libavif only reads the pixels.
  rgb.pixels = const_cast<uint8_t*>(picture.Bits());
  rgb.rowBytes = static_cast<uint32_t>(picture.BytesPerLine());
  if (const avifResult result = avifImageRGBToYUV(image.get(), &rgb); result != AVIF_RESULT_OK) {
    ThrowAvifError(result);
  }
  if (options.EmbedSrgb) {
    const std::vector<uint8_t>& srgb = SrgbProfile();
    avifImageSetProfileICC(image.get(), srgb.data(), srgb.size());
  }

  const std::unique_ptr<avifEncoder, EncoderDestroy> encoder(avifEncoderCreate());
  if (!encoder) throw std::bad_alloc();
  // hardware_concurrency may return 0 when the count is unknown.
  encoder->maxThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  encoder->speed = std::clamp(options.Speed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
  // Equal limits pin the quantiser.
  encoder->minQuantizer = encoder->maxQuantizer = AvifQuantiserOf(quality);
  avifRWData output = AVIF_DATA_EMPTY;
  // Frees the buffer inside output, not the stack struct, even after a failed write.
  const std::unique_ptr<avifRWData, DataFree> outputOwner(&output);
  if (const avifResult result = avifEncoderWrite(encoder.get(), image.get(), &output);
      result != AVIF_RESULT_OK) {
    ThrowAvifError(result);
  }
  return std::vector<uint8_t>(output.data, output.data + output.size);
}
