#pragma once

#include <string>
#include <vector>

#include "entries/EntryList.h"
#include "render/Surface.h"

// Composes a project's picture again and again with other entry texts, as a batch does row
// after row. The entries are made once from their entry lines and kept; for each picture
// only the entries whose text changed render their mask again, and the entry list composes
// them on the base as the window does. Texts pass through the entry line's escapes first,
// as a text registered in the window does, so a picture has the bytes the window saves
// for the same entries. The calling thread's cache of line rasters is emptied after each
// picture, so memory does not grow with the number of rows.
class RowComposer {
 public:
  // The base is copied; the lines must be ones the entry line reader takes.
  RowComposer(const Surface& base, const std::vector<std::string>& entryLines);

  // The base with every entry, entry i carrying texts[i] (code page 932, lines separated by
  // CR LF). Valid until the next call.
  const Surface& Compose(const std::vector<std::string>& texts);

 private:
  EntryList entries_{nullptr};
};
