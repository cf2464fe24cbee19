#include "platform/WebpCodec.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/ColourProfiles.h"
#include "platform/PictureErrors.h"
#include "support/AppError.h"

namespace {

QString WebpErrorMeaning(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return QStringLiteral("ファイルが途中で終わっています。");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return QStringLiteral("この種類の WebP には対応していません。");
    case VP8_STATUS_OUT_OF_MEMORY:
      return QStringLiteral("メモリーが足りません。");
    case VP8_STATUS_INVALID_PARAM:
    case VP8_STATUS_BITSTREAM_ERROR:
    default:
      return QStringLiteral("データが壊れています（WebP エラー %1）。").arg(int(status));
  }
}

uint32_t OnWhite(uint32_t colour, uint32_t alpha) {
  return (colour * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

// BGRA as libwebp decodes it, laid on white, the fourth byte 0.
void LayOnWhite(Surface& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    Pixel* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = row[x];
      const uint32_t a = p >> 24;
      row[x] = (OnWhite((p >> 16) & 0xFF, a) << 16) | (OnWhite((p >> 8) & 0xFF, a) << 8) |
               OnWhite(p & 0xFF, a);
    }
  }
}

struct DemuxDelete {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// The bytes of coded pictures in the file (every frame's VP8 or VP8L data and its alpha), the
// only part that can make pixels: a chunk of any other kind (metadata, padding of unknown
// kind) adds nothing to what the file could hold. A file cut short counts what is there.
size_t ImageDataSize(const WebPData& whole, const QString& name) {
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemuxPartial(&whole, &state));
  if (!demux || state == WEBP_DEMUX_PARSE_ERROR) {
    ThrowUnreadablePicture(name, QStringLiteral("データが壊れています。"));
  }
  size_t bytes = 0;
  WebPIterator frame{};
  if (WebPDemuxGetFrame(demux.get(), 1, &frame)) {
    do {
      bytes += frame.fragment.size;
    } while (WebPDemuxNextFrame(&frame));
    WebPDemuxReleaseIterator(&frame);
  }
  return bytes;
}

// libwebp refuses a canvas (VP8X) of 2^32 pixels or more as a broken bitstream without its
// size; such a file is told as a picture too large to open, with the size its header gives
// (24 bits each, less one, at bytes 24 and 27).
void RefuseCanvasPastTheFormat(const uint8_t* data, size_t size, const QString& name) {
  if (size < 30 || std::memcmp(data + 12, "VP8X", 4) != 0) return;
  auto side = [&](size_t at) {
    return 1 + (int64_t{data[at]} | int64_t{data[at + 1]} << 8 | int64_t{data[at + 2]} << 16);
  };
  const int64_t width = side(24), height = side(27);
  if (width * height >= (int64_t{1} << 32)) ThrowPictureTooLarge(name, width, height);
}

struct AnimDecoderDelete {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

}  // namespace

bool LooksLikeWebp(const uint8_t* data, size_t size) {
  return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

void DecodeWebp(const uint8_t* data, size_t size, Surface& picture, const QString& name,
                PictureExtras* extras) {
  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(data, size, &features);
  if (status == VP8_STATUS_BITSTREAM_ERROR) RefuseCanvasPastTheFormat(data, size, name);
  if (status != VP8_STATUS_OK) {
    // Whatever else a file named .webp holds (text, another format) is told as such.
    if (!LooksLikeWebp(data, size)) {
      ThrowUnreadablePicture(name, QStringLiteral("WebP ファイルではありません。"));
    }
    ThrowUnreadablePicture(name, WebpErrorMeaning(status));
  }
  const int64_t width = features.width;
  const int64_t height = features.height;
  WebPData whole{data, size};
  CheckDecodedSize(name, width, height, PixelsTheDataCouldHold(ImageDataSize(whole, name)));

  Surface decoded(static_cast<int>(width), static_cast<int>(height));
  if (features.has_animation) {
    WebPAnimDecoderOptions options{};
    if (!WebPAnimDecoderOptionsInit(&options)) throw std::bad_alloc();
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(
        WebPAnimDecoderNew(&whole, &options));
    if (!decoder) ThrowUnreadablePicture(name, QStringLiteral("データが壊れています。"));
    WebPAnimInfo info{};
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || info.canvas_width != uint32_t(width) ||
        info.canvas_height != uint32_t(height)) {
      ThrowUnreadablePicture(name, QStringLiteral("データが壊れています。"));
    }
    uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || frame == nullptr) {
      ThrowUnreadablePicture(name, QStringLiteral("データが壊れています。"));
    }
    std::memcpy(decoded.Bits(), frame, size_t(width) * size_t(height) * 4);
  } else {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) throw std::bad_alloc();
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = decoded.Bits();
    config.output.u.RGBA.stride = decoded.BytesPerLine();
    config.output.u.RGBA.size = size_t(decoded.BytesPerLine()) * size_t(height);
    const VP8StatusCode result = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (result != VP8_STATUS_OK) ThrowUnreadablePicture(name, WebpErrorMeaning(result));
  }
  // The colour profile, read once the picture has decoded (so a file cut short is told as
  // such, not as a broken container).
  PictureExtras found;
  {
    const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&whole));
    if (demux && (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) {
      WebPChunkIterator chunk{};
      if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
        found.IccProfile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
      }
    }
  }
  LayOnWhite(decoded);
  picture = std::move(decoded);
  if (extras != nullptr) *extras = std::move(found);
}

namespace {

struct PictureFree {
  void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};
struct WriterClear {
  void operator()(WebPMemoryWriter* writer) const { WebPMemoryWriterClear(writer); }
};
struct MuxDelete {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

QString EncodeErrorMeaning(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return QStringLiteral("メモリーが足りません。");
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return QStringLiteral(
          "WebP に書き出せる大きさ（幅と高さは 16383 ピクセルまで）を超えています。");
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return QStringLiteral("WebP ファイルが大きくなりすぎます（4 GB まで）。");
    default:
      return QStringLiteral("WebP に書き出せません（WebP エラー %1）。").arg(int(error));
  }
}

}  // namespace

std::vector<uint8_t> EncodeWebp(const Surface& picture, const WebpOptions& options) {
  if (picture.Empty()) throw EPlatformError("画像の大きさが 0 です。");
  if (picture.Width() > WEBP_MAX_DIMENSION || picture.Height() > WEBP_MAX_DIMENSION) {
    throw EPlatformError(EncodeErrorMeaning(VP8_ENC_ERROR_BAD_DIMENSION).toStdString());
  }
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw std::bad_alloc();
  const int quality = std::clamp(options.Quality, 1, 100);
  if (options.Lossless) {
    // cwebp's own lossless default (effort 6 of 9): the higher levels take many times as
    // long for a few per cent.
    if (!WebPConfigLosslessPreset(&config, 6)) throw std::bad_alloc();
  } else {
    config.quality = float(quality);
    config.method = 4;
  }
  config.thread_level = 1;

  WebPPicture input;
  if (!WebPPictureInit(&input)) throw std::bad_alloc();
  const std::unique_ptr<WebPPicture, PictureFree> inputOwner(&input);
  input.use_argb = options.Lossless ? 1 : 0;
  input.width = picture.Width();
  input.height = picture.Height();
  // BGRX: blue, green, red and a byte that is not read.
  if (!WebPPictureImportBGRX(&input, picture.Bits(), picture.BytesPerLine())) {
    throw EPlatformError(EncodeErrorMeaning(VP8_ENC_ERROR_OUT_OF_MEMORY).toStdString());
  }
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  const std::unique_ptr<WebPMemoryWriter, WriterClear> writerOwner(&writer);
  input.writer = WebPMemoryWrite;
  input.custom_ptr = &writer;
  if (!WebPEncode(&config, &input)) {
    throw EPlatformError(EncodeErrorMeaning(input.error_code).toStdString());
  }
  if (!options.EmbedSrgb) return std::vector<uint8_t>(writer.mem, writer.mem + writer.size);

  // The profile goes into an extended (VP8X) file beside the picture's data.
  const WebPData image{writer.mem, writer.size};
  const std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&image, 0));
  if (!mux) throw std::bad_alloc();
  const std::vector<uint8_t>& srgb = SrgbProfile();
  const WebPData profile{srgb.data(), srgb.size()};
  WebPData assembled{};
  if (WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0) != WEBP_MUX_OK ||
      WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
    throw std::bad_alloc();
  }
  std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return bytes;
}
