/*
 * Splits a settings file's text into lines, then groups those lines into sections and key entries,
 * each remembering the line it came from. ParseIni fills both vectors, plus a FoldedNameIndex per
 * level that holds the first index of each folded name. FoldInto folds queries the same way, so a
 * lookup needs no string of its own. Both find methods build mutable caches on first use, and
 * these stay right only while the sections and entries are as ParseIni left them.
 */
#include "settings/ini_document.h"

#include "settings/code_page.h"

namespace settings {
namespace {

std::string_view CutAtNul(std::string_view s) { return s.substr(0, s.find('\0')); }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsIniSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsIniSpace(s.front())) s.remove_prefix(1);
  return s;
}

std::vector<IniLine> SplitLines(std::string_view text) {
  std::vector<IniLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    IniLine line;
    line.begin = pos;
    // A CR, an LF or a CR LF pair each end a line. For "a\r\nb" the lines are {0,1,3} and {3,4,4}.
    // A final break adds no empty line, and empty text gives no lines at all.
    const std::size_t brk = text.find_first_of("\r\n", pos);
    line.end = brk == std::string_view::npos ? text.size() : brk;
    line.next = line.end;
    if (line.next < text.size()) {
      line.next += (text[line.next] == '\r' && line.next + 1 < text.size() && text[line.next + 1] == '\n') ? 2 : 1;
    }
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

}  // namespace

bool IsIniSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

std::string_view TrimIni(std::string_view s) { return TrimLeft(TrimRight(s)); }

namespace {

void FoldInto(std::string_view name, char* folded) {
  const std::uint32_t cp = AnsiCodePage();
  const bool doubleByte = cp != kCodePageUtf8 && cp >= 932 && cp <= 950;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    folded[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    // A lead byte is one that cannot be cut off alone: cutting its two bytes to at most one gives
    // zero. In that case the following byte is copied unfolded.
    if (doubleByte && c >= 0x81 && i + 1 < name.size() && CutWithoutSplitting(name.substr(i, 2), 1) == 0) {
      ++i;
      folded[i] = name[i];
    }
  }
}

// Names the sweep asks for are short: they are folded on the stack.
template <typename Index>
const std::size_t* FindFolded(const Index& index, std::string_view name) {
  constexpr std::size_t kOnStack = 64;
  char onStack[kOnStack];
  std::string onHeap;
  char* folded = onStack;
  // Names over 64 bytes fold into a heap string. The index is searched with a view of exactly
  // name.size() bytes, so no terminator is ever written.
  if (name.size() > kOnStack) {
    onHeap.resize(name.size());
    folded = onHeap.data();
  }
  FoldInto(name, folded);
  const auto it = index.find(std::string_view(folded, name.size()));
  return it == index.end() ? nullptr : &it->second;
}

}  // namespace

std::size_t FoldedNameHash::operator()(std::string_view folded) const {
  return std::hash<std::string_view>{}(folded);
}

std::string FoldCase(std::string_view name) {
  std::string folded(name.size(), '\0');
  FoldInto(name, folded.data());
  return folded;
}

namespace {

// Slot numbers above this are rare enough to take the hashed way.
constexpr std::size_t kMaxNumberedKey = 65535;

// The value of a key spelt as a decimal number without sign or leading
// zeros, or -1.
long CanonicalNumber(std::string_view name) {
  // At most five digits and no leading zero: "0" gives 0, while "007" and "123456" give -1.
  // "65536" passes here but fails the range check below.
  if (name.empty() || name.size() > 5 || (name.size() > 1 && name[0] == '0')) return -1;
  long n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n <= static_cast<long>(kMaxNumberedKey) ? n : -1;
}

}  // namespace

const IniEntry* IniSection::find(std::string_view name) const {
  const long number = CanonicalNumber(name);
  if (number < 0) {
    const std::size_t* at = FindFolded(firstEntry, name);
    return at ? &entries[*at] : nullptr;
  }
  // The table is built from all entries on the first numeric lookup; later numeric lookups only
  // index into it.
  if (!numbersReady_) {
    // Digits fold to themselves: the first entry so named is the one the
    // hashed lookup finds.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const long n = CanonicalNumber(entries[i].name);
      if (n < 0) continue;
      if (byNumber_.size() <= static_cast<std::size_t>(n)) byNumber_.resize(static_cast<std::size_t>(n) + 1, 0);
      // Storing i + 1 leaves 0 to mean none. Only the first entry of each number is stored,
      // matching try_emplace for names.
      if (byNumber_[static_cast<std::size_t>(n)] == 0) byNumber_[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(i + 1);
    }
    numbersReady_ = true;
  }
  const auto n = static_cast<std::size_t>(number);
  return n < byNumber_.size() && byNumber_[n] != 0 ? &entries[byNumber_[n] - 1] : nullptr;
}

const IniSection* IniDocument::find(std::string_view name) const {
  // Only the last query string is remembered: repeating it skips folding and hashing. A miss is
  // remembered as sections.size().
  if (!haveLast_ || name != lastQuery_) {
    const std::size_t* at = FindFolded(firstSection, name);
    lastFound_ = at ? *at : sections.size();
    lastQuery_ = name;
    haveLast_ = true;
  }
  return lastFound_ < sections.size() ? &sections[lastFound_] : nullptr;
}

IniDocument ParseIni(std::string text) {
  IniDocument doc;
  doc.text = std::move(text);
  doc.lines = SplitLines(doc.text);
  const std::string_view all = doc.text;
  IniSection* current = nullptr;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const std::string_view line = TrimIni(all.substr(doc.lines[i].begin, doc.lines[i].end - doc.lines[i].begin));
    if (line.empty()) continue;
    const std::size_t close = line.rfind(']');
    // Any trimmed line that starts with '[' and contains ']' is a header. The name lies before the
    // last ']', so "[a]b]" names section "a]b", and any text after that ']' is dropped.
    if (line.front() == '[' && close != std::string_view::npos && close > 0) {
      // endLine must be set before emplace_back, which may move the sections and leave current
      // dangling.
      if (current) current->endLine = i;
      current = &doc.sections.emplace_back();
      current->name = std::string(TrimIni(CutAtNul(line.substr(1, close - 1))));
      current->headerLine = current->lastFilledLine = i;
      // A section without a name cannot be asked for, so it is never found.
      if (!current->name.empty())
        doc.firstSection.try_emplace(FoldCase(current->name), doc.sections.size() - 1);
      continue;
    }
    // Lines before the first header belong to no section.
    if (!current) continue;
    current->lastFilledLine = i;
    IniEntry entry;
    entry.line = i;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      entry.name = std::string(TrimRight(CutAtNul(line)));
    } else {
      entry.name = std::string(TrimRight(CutAtNul(line.substr(0, eq))));
      entry.value = std::string(CutAtNul(TrimLeft(line.substr(eq + 1))));
      entry.hasValue = true;
    }
    current->firstEntry.try_emplace(FoldCase(entry.name), current->entries.size());
    current->entries.push_back(std::move(entry));
  }
  if (current) current->endLine = doc.lines.size();
  return doc;
}

}  // namespace settings
