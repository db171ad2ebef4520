#pragma once
// A parsed settings file: its text in the ANSI code page, where each line
// lies, and its sections and keys with lookup by case-folded name.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace settings {

struct IniLine {
  std::size_t begin = 0;  // first byte of the line
  std::size_t end = 0;    // one past its last byte, before the line break
  std::size_t next = 0;   // first byte after the line break (== end at the end of a file without one)
};

struct IniEntry {
  std::string name;   // as spelt in the file, trimmed
  std::string value;  // trimmed; quotes are kept here and stripped by reads
  bool hasValue = false;  // false for a line without '='
  std::size_t line = 0;
  // What a read hands to cInifile, kept once made: the document lives only
  // as long as the file and the code page stay as they were.
  mutable std::string readBack;
  mutable bool readBackReady = false;
};

// Lookups by a string_view, so that a name folded into a buffer on the stack
// needs no string of its own.
struct FoldedNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view folded) const;
};
using FoldedNameIndex = std::unordered_map<std::string, std::size_t, FoldedNameHash, std::equal_to<>>;

struct IniSection {
  std::string name;
  std::size_t headerLine = 0;
  std::size_t endLine = 0;        // the next header, or the number of lines
  std::size_t lastFilledLine = 0;  // last non-blank line, the header included
  std::vector<IniEntry> entries;
  FoldedNameIndex firstEntry;  // folded name -> index into entries

  const IniEntry* find(std::string_view name) const;

 private:
  // Keys written as plain decimal numbers ("0" to "1000": the rule slots),
  // looked up by value: the sweep asks for each slot twice a tick, and a
  // walk through a flat table touches far less memory than hashing every
  // name, which is what an idle program pays for with cold caches.
  // byNumber_[n] is 1 + the index of the first entry named n, 0 for none.
  mutable std::vector<std::uint32_t> byNumber_;
  mutable bool numbersReady_ = false;
};

struct IniDocument {
  std::string text;
  std::vector<IniLine> lines;
  std::vector<IniSection> sections;
  FoldedNameIndex firstSection;  // folded name -> index into sections

  const IniSection* find(std::string_view name) const;

 private:
  // The sweep asks for one section two thousand times in a row.
  mutable std::string lastQuery_;
  mutable std::size_t lastFound_ = 0;  // index into sections, or sections.size() for none
  mutable bool haveLast_ = false;
};

IniDocument ParseIni(std::string text);

// Space, TAB, LF, VT, FF, CR and 0x1A, the characters a line is trimmed of.
bool IsIniSpace(char c);
std::string_view TrimIni(std::string_view s);

// ASCII letters to lower case; the second byte of a double-byte character is
// left alone, since it may fall in the ASCII letter range.
std::string FoldCase(std::string_view name);

}  // namespace settings
