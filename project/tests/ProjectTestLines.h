#pragma once

#include <QString>
#include <string>
#include <vector>

#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"

// Entry lines for the project tests: the text is given as Qt text and stored in code page
// 932, as the window stores it; every other field as written in the entry line.
struct SampleEntry {
  QString Text;
  std::string FontColor = "clWhite";
  std::string ShadowColor = "clBlack";
  std::string FrameColor = "$00FF8000";
  std::string PosX = "10";
  std::string PosY = "10";
  std::string FontSize = "24";
};

inline std::string MakeEntryLine(const SampleEntry& sample) {
  EntryRecord rec;
  rec.Text = ToCp932(sample.Text);
  rec.FontColor = sample.FontColor;
  rec.FontSize = sample.FontSize;
  rec.FontName = ToCp932(QStringLiteral("IPAPGothic"));
  rec.LineSpacing = "0";
  rec.Vertical = "0";
  rec.ShadowVisible = "1";
  rec.ShadowColor = sample.ShadowColor;
  rec.ShadowOffsetX = "3";
  rec.ShadowOffsetY = "3";
  rec.BlurLevel = "2";
  rec.BlendStyle = "0";
  rec.PosX = sample.PosX;
  rec.PosY = sample.PosY;
  for (size_t k = 0; k < rec.Frames.size(); ++k) {
    rec.Frames[k] = {sample.FrameColor, std::to_string(static_cast<int>(k % 3) - 1),
                     std::to_string(static_cast<int>(k / 3) - 1), k % 2 == 0 ? "1" : "0"};
  }
  return ToLine(rec);
}

// The base picture with every entry drawn on it, as the preview window shows it and the
// renderer writes it: the entry list read from the lines, composed once.
inline Surface ComposePicture(const Surface& base, const std::vector<std::string>& entryLines) {
  EntryList list(nullptr);
  list.SetBase(base);
  list.SetLines(entryLines, base);
  list.Draw(nullptr);
  return list.Composite;
}
