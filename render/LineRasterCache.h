#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "render/SmoothText.h"
#include "render/TextRasterizer.h"

// The weight rasters of lines, shared by every layer that shows them: the editing layer and
// the entry registered from it, the mask, the outline copies and the main text all draw from
// one raster per line. A raster depends on the text, the font's name, size and style and
// the rasteriser (its installation count), never on a colour. The least recently used
// rasters are dropped once the rasters held exceed the byte budget; a layer keeps the ones
// it draws with alive on its own.
class LineRasterCache {
 public:
  static constexpr size_t kDefaultBudget = size_t{64} << 20;

  explicit LineRasterCache(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

  // The raster of the line in the font (colour ignored), made on a miss with MakeTextRaster,
  // or with MakeColumnRaster for a vertical line.
  std::shared_ptr<const TextRaster> Get(const FontSpec& font, const std::string& text,
                                        bool vertical = false);

  void Clear();
  size_t HeldBytes() const { return held_; }
  size_t Count() const { return map_.size(); }
  size_t Budget() const { return budget_; }

 private:
  struct Key {
    const ITextRasterizer* Rasterizer;
    uint64_t Generation;
    std::string Text;
    FontSpec Font;  // colour 0
    bool Vertical;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct Entry {
    Key EntryKey;
    std::shared_ptr<const TextRaster> Raster;
    size_t Bytes;
  };

  void Trim();

  size_t budget_;
  size_t held_ = 0;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> map_;
};

// The cache of the calling thread: layers are drawn on the thread that owns them, each
// thread with its own rasteriser, so rasters are never shared across threads.
LineRasterCache& SharedLineRasters();

// Bytes a raster holds.
size_t RasterBytes(const TextRaster& raster);
