/*
 * Finds drawn lines of text again by everything that shapes them. A hash map leads to nodes of a
 * list kept in order of last use, and Get moves or adds a node at its front while Trim drops from
 * its back. Map, list and byte total must change together.
 */
#include "render/LineRasterCache.h"

#include <functional>

#include "render/VerticalText.h"

// Counts capacity, not size, since that is what the vectors really occupy.
size_t RasterBytes(const TextRaster& raster) {
  return sizeof(TextRaster) + raster.Ink.capacity() + raster.InkRows.capacity() * sizeof(InkSpan);
}

size_t LineRasterCache::KeyHash::operator()(const Key& key) const {
  size_t h = std::hash<std::string>()(key.Text);
  const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>()(key.Font.Name));
  mix(static_cast<size_t>(key.Font.Size));
  mix(key.Font.Style);
  mix(static_cast<size_t>(key.Font.Weight));
  mix(key.Font.Proportional);
  mix(static_cast<size_t>(key.Font.Tracking));
  mix(key.Vertical);
  mix(static_cast<size_t>(key.Generation));
  mix(reinterpret_cast<size_t>(key.Rasterizer));
  return h;
}

std::shared_ptr<const TextRaster> LineRasterCache::Get(const FontSpec& font,
                                                       const std::string& text, bool vertical) {
  Key key{&TextRasterizer(), TextRasterizerGeneration(), text, font.WithoutColor(), vertical};
  const auto found = map_.find(key);
  if (found != map_.end()) {
    // Splicing relinks the node without copying, so the iterator held in the map stays valid.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->Raster;
  }
  const FontSpec& plain = key.Font;
  auto raster = std::make_shared<const TextRaster>(vertical ? MakeColumnRaster(plain, text)
                                                            : MakeTextRaster(plain, text));
  const size_t bytes = RasterBytes(*raster);
  order_.push_front(Entry{key, raster, bytes});
  // The key is moved only now: plain refers into it, and the list entry needed its own copy.
  map_.emplace(std::move(key), order_.begin());
  held_ += bytes;
  Trim();
  return raster;
}

void LineRasterCache::Trim() {
  // The newest raster stays even when it alone is over the budget: its layer holds it anyway.
  while (held_ > budget_ && order_.size() > 1) {
    const Entry& last = order_.back();
    held_ -= last.Bytes;
    // Erased before the pop, because last and its key live in the list node. With budget 100 and
    // entries of 50, 40 and 30, dropping the 30 leaves 90.
    map_.erase(last.EntryKey);
    order_.pop_back();
  }
}

void LineRasterCache::Clear() {
  map_.clear();
  order_.clear();
  held_ = 0;
}

LineRasterCache& SharedLineRasters() {
  thread_local LineRasterCache cache;
  return cache;
}
