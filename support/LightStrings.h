#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// A light, growable list of code page 932 byte strings with a name-value convention: an
// element that holds the separator reads as name, separator, value. The separator is
// found character by character, so an occurrence that would start on the second byte of
// a double-byte character does not count.
//
// Indexes are 0-based. Every operation that finds an index, count or capacity out of
// range calls Error, which raises EAppError("インデックスがリストの範囲を超えています"),
// before anything is changed. The class's own calls to its virtual operations (Add
// growing through SetCapacity, range checks through Error, LoadFromStream through
// SetText, ...) go through virtual dispatch, so a derived list can hook them.
class LightStrings {
 public:
  static constexpr int MaxListSize = 134217727;  // 2^27 - 1
  static constexpr int GrowthStep = 32;

  explicit LightStrings(const std::string& separator);
  virtual ~LightStrings() = default;
  LightStrings(const LightStrings&) = delete;
  LightStrings& operator=(const LightStrings&) = delete;

  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  const std::string& Separator() const { return FSeparator; }

  // Appends the text (storage grows 32 slots at a time) and returns its index.
  int Add(std::string text);
  // Removes every element and frees the storage.
  void Clear();
  // Removes the element; later ones move down by one.
  void Delete(int index);
  // The element at the index. The reference lives until the list changes.
  const std::string& Get(int index) const;
  void Put(int index, std::string text);

  // First element whose name equals name (ASCII letters compared without regard to case,
  // double-byte characters exactly), or -1. Elements without the separator have no name.
  int IndexOfName(const std::string& name) const;
  // Everything after the separator of the element named name; empty if there is none.
  std::string GetValue(const std::string& name) const;
  // Replaces the element named name in place (the name takes the case given here), or
  // appends one; CR LF pairs are removed from value first.
  void SetValue(const std::string& name, const std::string& value);

  // Virtual operations.

  // Every element followed by CR LF; empty for an empty list.
  virtual std::string GetText() const;
  // Replaces all elements by the lines of text: CR LF, a lone CR and a lone LF end a line,
  // a NUL byte ends the text, a break at the very end adds no element. An empty text
  // gives one empty element.
  virtual void SetText(const std::string& text);
  // Truncates, or extends with empty elements.
  virtual void SetCount(int count);
  // Resizes the slot storage; it may not drop below Count.
  virtual void SetCapacity(int capacity);
  // Replaces all elements by the items of a comma text; items may be double-quoted.
  virtual void SetCommaText(const std::string& text);
  // Elements joined by ","; an element holding a space or a comma is double-quoted.
  virtual std::string GetCommaText() const;
  // Raises the list index error.
  [[noreturn]] virtual void Error() const;
  // Replaces all elements by the lines of a file: a line ends at LF or CR LF, a lone CR
  // ends the line and skips the rest of it up to the next LF, byte 0x1A ends the file.
  // Raises EAppError naming the file when it cannot be opened or read; the list is then
  // cleared already and keeps the lines read before the failure.
  virtual void LoadFromFile(const std::string& path);
  // Writes every element followed by CR LF. Raises EAppError naming the file when it
  // cannot be written; the old file then stays as it was.
  virtual void SaveToFile(const std::string& path) const;
  // Writes GetText at the stream's position.
  virtual void SaveToStream(std::ostream& stream) const;
  // Replaces all elements by the lines of the rest of the stream; nothing left in the
  // stream leaves the list empty.
  virtual void LoadFromStream(std::istream& stream);
  // First element equal to text (bytes, case significant), or -1.
  virtual int IndexOf(const std::string& text) const;

 private:
  void CheckIndex(int index) const;
  // Byte offset of the separator in the element, or npos when it has none.
  std::size_t SeparatorOffset(const std::string& element) const;

  // Slots [0, FCapacity): FItems.size() is always FCapacity, and slots from FCount on are
  // empty. The vector reallocates geometrically underneath, so growing by 32 stays cheap
  // for long lists while Capacity still steps by 32.
  std::vector<std::string> FItems;
  int FCount = 0;
  int FCapacity = 0;
  std::string FSeparator;
};
