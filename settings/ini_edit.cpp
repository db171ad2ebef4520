/*
 * Builds an edited copy of a parsed document's text for one set or delete, using the line
 * positions ParseIni recorded to splice in or cut out whole lines. Each function finds its section
 * and key through the document's lookups and leaves writing the result to the caller.
 */
#include "settings/ini_edit.h"

namespace settings {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// FoldCase keeps lengths, so names of different sizes cannot match and are rejected without
// folding.
bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && FoldCase(a) == FoldCase(b); }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsIniSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string KeyLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

// Inserts whole lines after line `after`, giving that line a break first
// when the file ends without one.
std::string InsertAfterLine(const IniDocument& doc, std::size_t after, std::string_view newLines) {
  const IniLine& line = doc.lines[after];
  std::string text = doc.text;
  // next equals end only on a last line with no break. Without the added CR LF, the new key would
  // join that line.
  if (line.next == line.end) {
    text.insert(line.next, std::string(kLineBreak).append(newLines));
  } else {
    text.insert(line.next, newLines);
  }
  return text;
}

}  // namespace

std::optional<std::string> SetIniValue(const IniDocument& doc, std::string_view section,
                                       std::string_view key, std::string_view value) {
  const IniSection* found = doc.find(section);
  const std::string newLine = KeyLine(key, value);
  if (!found) {
    std::string text = doc.text;
    // A last line without a break gets one, so the new header starts its own line.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += kLineBreak;
    text += '[';
    text += section;
    text += ']';
    text += kLineBreak;
    text += newLine;
    text += kLineBreak;
    return text;
  }
  const IniEntry* entry = found->find(key);
  if (!entry) return InsertAfterLine(doc, found->lastFilledLine, newLine + std::string(kLineBreak));
  // Trailing spaces do not survive a read, so a value differing only there
  // is the value already stored.
  if (entry->hasValue && entry->value == TrimRight(value)) return std::nullopt;
  const IniLine& line = doc.lines[entry->line];
  std::string text = doc.text;
  // Only begin to end is replaced, so the line's own break, whether CR LF or single, is kept.
  text.replace(line.begin, line.end - line.begin, KeyLine(entry->name, value));
  return text;
}

std::optional<std::string> DeleteIniKey(const IniDocument& doc, std::string_view section,
                                        std::string_view key) {
  for (const IniSection& s : doc.sections) {
    // Unlike find, which gives only the first section of a name, every section of that name is
    // tried in order. Sections with empty names never match.
    if (s.name.empty() || !SameName(s.name, section)) continue;
    const IniEntry* entry = s.find(key);
    if (!entry) continue;
    const IniLine& line = doc.lines[entry->line];
    std::string text = doc.text;
    text.erase(line.begin, line.next - line.begin);
    return text;
  }
  return std::nullopt;
}

std::optional<std::string> DeleteIniSection(const IniDocument& doc, std::string_view section) {
  const IniSection* found = doc.find(section);
  if (!found) return std::nullopt;
  const std::size_t from = doc.lines[found->headerLine].begin;
  // endLine is the next header's line, or the line count for the last section, which runs to the
  // end of the text.
  const std::size_t to = found->endLine < doc.lines.size() ? doc.lines[found->endLine].begin : doc.text.size();
  std::string text = doc.text;
  text.erase(from, to - from);
  return text;
}

}  // namespace settings
