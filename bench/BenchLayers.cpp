/*
 * Builds one fixed, fully styled caption, so that the benchmarks using it draw the same thing.
 */
#include "bench/BenchLayers.h"

#include <QString>

#include "platform/Cp932.h"

TextLayer MakeSampleLayer(const Surface& base) {
  TextLayer layer(base);
  layer.Font = FontSpec{"IPAPGothic", 30, 0, 0x00FFFFFF};
  layer.LineSpacing = 4;
  layer.ShadowVisible = true;
  layer.ShadowColor = 0x00000000;
  layer.ShadowOffsetX = 3;
  layer.ShadowOffsetY = 3;
  layer.BlurLevel = 7;
  layer.BlendStyle = Multiply;
  const int offsets[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
  for (int k = 0; k < 8; ++k) layer.Frames[k] = {0x00000000, offsets[k][0], offsets[k][1], true};
  // The text comes last: SetText rasterises the lines and renders the mask, which need the font
  // and shadow settings above.
  layer.SetText(ToCp932(QStringLiteral("サンプル文字列\r\nヘッダー画像 Hakubeta 7号")));
  return layer;
}
