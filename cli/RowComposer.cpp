#include "cli/RowComposer.h"

#include "entries/EntryLine.h"
#include "render/LineRasterCache.h"

RowComposer::RowComposer(const Surface& base, const std::vector<std::string>& entryLines) {
  entries_.SetBase(base);
  entries_.SetLines(entryLines, base);
}

const Surface& RowComposer::Compose(const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size() && i < static_cast<size_t>(entries_.Count()); ++i) {
    // The text as the entry line keeps it: no line breaks at either end, escapes resolved.
    const std::string text = UnescapeField(EscapeField(texts[i]));
    TextLayer& layer = entries_.GetLayer(static_cast<int>(i));
    if (layer.Text != text) {
      layer.EntryRec.Text = text;
      layer.SetText(text);
    }
  }
  entries_.Draw(nullptr);
  // The rasters of this row's lines stay with the layers that draw them; the thread's cache
  // of lines is emptied, so that a long batch of rows that seldom repeat a line holds one
  // row's rasters rather than filling the cache's budget in every worker.
  SharedLineRasters().Clear();
  return entries_.Composite;
}
