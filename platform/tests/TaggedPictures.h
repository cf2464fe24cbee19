#pragma once

// Picture files with an EXIF orientation or a colour profile, made by the libraries that
// write them (libexif, libjpeg, libspng, libwebp, libheif, Little CMS), for the tests of
// opening such files.

#include <lcms2.h>
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>
#include <libheif/heif.h>
#include <spng.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "render/Surface.h"

namespace tagged {

using Bytes = std::vector<uint8_t>;

inline Pixel Rgb(int r, int g, int b) { return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b); }
inline int Red(Pixel p) { return int((p >> 16) & 0xFF); }
inline int Green(Pixel p) { return int((p >> 8) & 0xFF); }
inline int Blue(Pixel p) { return int(p & 0xFF); }

// An EXIF block ("Exif\0\0" and TIFF data) with one orientation tag of the given value,
// in Intel or Motorola byte order.
// The picture with every fourth byte 255 (opaque, for the encoders that read an alpha).
inline Surface Opaque(Surface picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) picture.ScanLine(y)[x] |= 0xFF000000u;
  }
  return picture;
}

inline Bytes ExifBlock(int orientation, bool motorola = false) {
  ExifData* exif = exif_data_new();
  exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_byte_order(exif, motorola ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL);
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
  exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
  exif_set_short(entry->data, exif_data_get_byte_order(exif), ExifShort(orientation));
  exif_entry_unref(entry);
  unsigned char* data = nullptr;
  unsigned int size = 0;
  exif_data_save_data(exif, &data, &size);
  exif_data_unref(exif);
  Bytes block(data, data + size);
  std::free(data);
  return block;
}

// A profile made by Little CMS, as bytes.
inline Bytes SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// RGB profiles of D65 white with the given primaries and one tone curve for all three.
inline Bytes RgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const Bytes bytes = SavedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

// Adobe RGB (1998): its primaries and a gamma of 563/256.
inline Bytes AdobeRgbLikeProfile() {
  return RgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                    cmsBuildGamma(nullptr, 563.0 / 256.0));
}

// Display P3: the DCI-P3 primaries with the sRGB tone curve.
inline Bytes DisplayP3LikeProfile() {
  const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                    cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
}

// A JPEG at quality 100 of width x height pixels of components samples each in space;
// settings adjusts the compressor after its defaults, fill writes row y's samples, and an
// EXIF block (APP1) and a colour profile (APP2) are written when given.
inline Bytes EncodeTestJpeg(int width, int height, int components, J_COLOR_SPACE space,
                            const std::function<void(jpeg_compress_struct&)>& settings,
                            const std::function<void(JSAMPLE* row, int y)>& fill, const Bytes& exif,
                            const Bytes& profile) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  if (settings) settings(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (!exif.empty()) {
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  }
  if (!profile.empty()) jpeg_write_icc_profile(&cinfo, profile.data(), unsigned(profile.size()));
  std::vector<JSAMPLE> row(size_t(width) * size_t(components));
  while (cinfo.next_scanline < cinfo.image_height) {
    fill(row.data(), int(cinfo.next_scanline));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// A JPEG of the picture (quality 100, colour at full resolution) with an EXIF block in
// APP1 and a colour profile in APP2 when given.
inline Bytes TaggedJpeg(const Surface& picture, const Bytes& exif, const Bytes& profile) {
  const auto fullResolution = [](jpeg_compress_struct& cinfo) {
    for (int i = 0; i < cinfo.num_components; ++i) {
      cinfo.comp_info[i].h_samp_factor = 1;
      cinfo.comp_info[i].v_samp_factor = 1;
    }
  };
  const auto fill = [&](JSAMPLE* row, int y) {
    const Pixel* in = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      row[size_t(x) * 3] = JSAMPLE(Red(in[x]));
      row[size_t(x) * 3 + 1] = JSAMPLE(Green(in[x]));
      row[size_t(x) * 3 + 2] = JSAMPLE(Blue(in[x]));
    }
  };
  return EncodeTestJpeg(picture.Width(), picture.Height(), 3, JCS_RGB, fullResolution, fill, exif,
                        profile);
}

// An 8-bit RGB PNG of the picture with an iCCP chunk holding the profile.
inline Bytes PngWithProfile(const Surface& picture, const Bytes& profile) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = uint32_t(picture.Width());
  ihdr.height = uint32_t(picture.Height());
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  spng_set_ihdr(ctx, &ihdr);
  spng_iccp iccp{};
  std::strcpy(iccp.profile_name, "test profile");
  iccp.profile_len = profile.size();
  iccp.profile = reinterpret_cast<char*>(const_cast<uint8_t*>(profile.data()));
  spng_set_iccp(ctx, &iccp);
  Bytes pixels;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = picture.ScanLine(y)[x];
      pixels.insert(pixels.end(), {uint8_t(Red(p)), uint8_t(Green(p)), uint8_t(Blue(p))});
    }
  }
  if (spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) !=
      0) {
    throw std::runtime_error("spng_encode_image");
  }
  size_t size = 0;
  int error = 0;
  void* png = spng_get_png_buffer(ctx, &size, &error);
  Bytes bytes(static_cast<uint8_t*>(png), static_cast<uint8_t*>(png) + size);
  std::free(png);
  spng_ctx_free(ctx);
  return bytes;
}

// A lossless WebP of the picture, with an ICCP chunk holding the profile when given.
// The fourth byte of the pixels is the alpha (0 transparent, 255 opaque).
inline Bytes LosslessWebp(const Surface& picture, const Bytes& profile = {}) {
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessBGRA(picture.Bits(), picture.Width(), picture.Height(),
                                             picture.BytesPerLine(), &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  if (profile.empty()) return bytes;
  const WebPData image{bytes.data(), bytes.size()};
  WebPMux* mux = WebPMuxCreate(&image, 1);
  const WebPData icc{profile.data(), profile.size()};
  WebPMuxSetChunk(mux, "ICCP", &icc, 1);
  WebPData assembled{};
  WebPMuxAssemble(mux, &assembled);
  Bytes withProfile(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return withProfile;
}

struct HeifWriter {
  static heif_error Write(heif_context*, const void* data, size_t size, void* userdata) {
    auto* bytes = static_cast<Bytes*>(userdata);
    bytes->insert(bytes->end(), static_cast<const uint8_t*>(data),
                  static_cast<const uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
  }
};

// The colour code points (ITU-T H.273) a HEIC may name instead of a profile.
struct CodedColours {
  int Primaries = 0;  // 0: no "nclx" box of the test's own
  int Transfer = 13;  // sRGB's
};

// A HEIC of the picture made by libheif's HEVC encoder, colour at full resolution, with the
// colour profile or the colour code points when given.
inline Bytes Heic(const Surface& picture, const Bytes& profile = {}, CodedColours coded = {}) {
  heif_init(nullptr);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_encoder_set_parameter_string(encoder, "chroma", "444");
  heif_image* image = nullptr;
  heif_image_create(picture.Width(), picture.Height(), heif_colorspace_RGB,
                    heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, picture.Width(), picture.Height(), 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = picture.ScanLine(y)[x];
      uint8_t* out = plane + y * stride + x * 3;
      out[0] = uint8_t(Red(p));
      out[1] = uint8_t(Green(p));
      out[2] = uint8_t(Blue(p));
    }
  }
  if (!profile.empty()) {
    heif_image_set_raw_color_profile(image, "prof", profile.data(), profile.size());
  }
  // libheif writes no "nclx" box unless asked to (older macOS refused pictures with one).
  heif_encoding_options* options = heif_encoding_options_alloc();
  heif_color_profile_nclx* nclx = nullptr;
  if (coded.Primaries != 0) {
    nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(coded.Primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(coded.Transfer));
    heif_nclx_color_profile_set_matrix_coefficients(nclx, 1);  // BT.709's
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(image, nclx);
    options->output_nclx_profile = nclx;
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
  }
  heif_image_handle* handle = nullptr;
  heif_context_encode_image(context, image, encoder, options, &handle);
  heif_encoding_options_free(options);
  if (nclx != nullptr) heif_nclx_color_profile_free(nclx);
  Bytes bytes;
  heif_writer writer{1, HeifWriter::Write};
  heif_context_write(context, &writer, &bytes);
  heif_image_handle_release(handle);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return bytes;
}

}  // namespace tagged
