/*
 * Turns typed aspect ratios into centred crops of a picture and tests whether ink falls outside
 * such a crop. Typed text is first brought to ASCII forms, then split into items, and an item
 * becomes a ratio only when both sides parse as positive finite numbers. That check is what lets
 * the crop arithmetic divide by a ratio's height and by the ratio itself. The functions share no
 * state; a crop box from one call is handed to the ink test by the caller.
 */
#include "composition/CropSafety.h"

#include <cmath>
#include <cstdlib>

#include "support/DoubleByte.h"

namespace {

bool ParseSide(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so the end check turns down "9x", and also
  // "2:3" left over from "1:2:3".
  return end == text.c_str() + text.size() && std::isfinite(value) && value > 0;
}

}  // namespace

std::vector<CropRatio> CommonCropRatios() {
  return {{"16:9", 16, 9}, {"4:3", 4, 3}, {"1:1", 1, 1}, {"1.91:1", 1.91, 1}};
}

std::string NormaliseRatioText(const std::string& typed) {
  std::string text;
  text.reserve(typed.size());
  for (size_t i = 0; i < typed.size();) {
    const size_t bytes = CharBytesAt(typed, i);
    if (bytes == 2) {
      const auto lead = static_cast<unsigned char>(typed[i]);
      const auto second = static_cast<unsigned char>(typed[i + 1]);
      char ascii = 0;
      if (lead == 0x82 && second >= 0x4F && second <= 0x58) {
        // For example 0x82 0x52 gives '0' + 3, the digit 3.
        ascii = static_cast<char>('0' + (second - 0x4F));  // ０ .. ９
      } else if (lead == 0x81) {
        switch (second) {
          case 0x40:  // ideographic space
            ascii = ' ';
            break;
          case 0x41:  // 、
          case 0x43:  // ，
            ascii = ',';
            break;
          case 0x44:  // ．
            ascii = '.';
            break;
          case 0x46:  // ：
            ascii = ':';
            break;
          default:
            break;
        }
      }
      if (ascii != 0) {
        text += ascii;
      } else {
        text.append(typed, i, 2);
      }
    } else {
      text += typed[i];
    }
    // Stepping by whole characters keeps a second byte from being read as a character of its own.
    i += bytes;
  }
  return text;
}

std::vector<CropRatio> ParseCropRatios(const std::string& typed,
                                       std::vector<std::string>* rejected) {
  const std::string text = NormaliseRatioText(typed);
  std::vector<CropRatio> ratios;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find_first_of(" ,\t", i);
    const std::string item = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end + 1;
    // "16:9, 4:3" yields an empty item between the comma and the blank; it is no error, so it is
    // not reported.
    if (item.empty()) continue;
    const size_t colon = item.find(':');
    double width = 0;
    double height = 0;
    if (colon != std::string::npos && ParseSide(item.substr(0, colon), width) &&
        ParseSide(item.substr(colon + 1), height)) {
      ratios.push_back({item, width, height});
    } else if (rejected != nullptr) {
      rejected->push_back(item);
    }
  }
  return ratios;
}

PixelBox CentreCrop(int pictureWidth, int pictureHeight, const CropRatio& ratio) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return {};
  const double wanted = ratio.Width / ratio.Height;
  const double actual = static_cast<double>(pictureWidth) / pictureHeight;
  int width = pictureWidth;
  int height = pictureHeight;
  // 1920 x 1080 cut to 1:1 keeps the height and gets width 1080, Left 420. An equal ratio takes
  // the other branch, where rounding gives back the full height.
  if (actual > wanted) {
    width = static_cast<int>(
        std::clamp<long long>(std::llround(pictureHeight * wanted), 1, pictureWidth));
  } else {
    height = static_cast<int>(
        std::clamp<long long>(std::llround(pictureWidth / wanted), 1, pictureHeight));
  }
  return {(pictureWidth - width) / 2, (pictureHeight - height) / 2, width, height};
}

bool ReachesIntoShade(const PixelBox& ink, int pictureWidth, int pictureHeight,
                      const PixelBox& crop) {
  const PixelBox shown = ink.Intersected({0, 0, pictureWidth, pictureHeight});
  // An empty intersection can still have a position outside the crop, and Contains would then fail
  // and report ink that is not on the picture.
  if (shown.Empty()) return false;
  return !crop.Contains(shown);
}
