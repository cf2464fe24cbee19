#pragma once

// How a saved JPEG is coded. The defaults give the program's classic files: quality 100
// (every quantisation entry 1) with the colour halved both ways (4:2:0), as libjpeg does
// by default. 4:4:4 keeps the colour at full resolution, so a red outline does not bleed
// into white text.
struct JpegOptions {
  enum class Sampling { Yuv420, Yuv444 };

  static constexpr int kMinQuality = 1;
  static constexpr int kMaxQuality = 100;

  int Quality = 100;  // 1 (smallest file) to 100 (best)
  Sampling ColourSampling = Sampling::Yuv420;
  bool EmbedSrgb = false;  // carry the sRGB profile (APP2) after the JFIF header

  bool operator==(const JpegOptions&) const = default;
};
