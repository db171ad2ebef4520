/*
 * Answers the reading half of the private-profile calls from a cached parsed document: one value,
 * a file's section names, or a section's key names. cInifile also calls FindReadEntry,
 * ReadBackUtf8 and PrepareDefault directly, taking a value without a caller's buffer.
 */
#include <cstring>
#include <string>
#include <string_view>

#include "settings/code_page.h"
#include "settings/file_access.h"
#include "settings/ini_document.h"
#include "settings/private_profile.h"
#include "settings/profile_cache.h"
#include "settings/profile_read.h"

namespace settings {
namespace {

// Copies as much of `text` as fits before the terminating NUL, never ending
// inside a character.
std::uint32_t CopyText(std::string_view text, char* out, std::uint32_t size) {
  // size is at least 1 here, so size - 1 bytes leave room for the NUL. "abcdef" into size 5 copies
  // "abcd" and returns 4.
  const std::size_t n = CutWithoutSplitting(text, size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

// Names each followed by a NUL, then a final NUL. When that does not fit, the
// list is cut and ends in two NULs, and the result is size - 2.
template <typename Names>
std::uint32_t CopyList(const Names& names, char* out, std::uint32_t size) {
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  // Two bytes are held back for closing NULs. For "ab", "cd" and size 6: room is 4, "ab" and its
  // NUL take 3 bytes, "c" fills the fourth, bytes 4 and 5 are zeroed, and 4 is returned.
  const std::size_t room = size - 2;
  std::size_t used = 0;
  bool cut = false;
  for (std::string_view name : names) {
    if (used + name.size() + 1 > room) {
      const std::size_t n = CutWithoutSplitting(name, room - used);
      std::memcpy(out + used, name.data(), n);
      used += n;
      cut = true;
      break;
    }
    std::memcpy(out + used, name.data(), name.size());
    used += name.size();
    out[used++] = '\0';
  }
  if (cut) {
    std::memset(out + used, 0, size - used);
    return size - 2;
  }
  out[used] = '\0';
  return static_cast<std::uint32_t>(used);
}

std::string_view StripQuotes(std::string_view s) {
  // Only a matching pair at both ends is removed: 'x' gives x, but "x' and a lone quote stay as
  // they are.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

// Trailing spaces are cut, but never the first character: an all-space
// default keeps one space, as kernel32 does.
std::string_view PrepareDefault(const char* defaultText) {
  std::string_view d = defaultText ? defaultText : "";
  while (d.size() > 1 && d.back() == ' ') d.remove_suffix(1);
  return StripQuotes(d);
}

std::string_view ReadValueText(const IniEntry& entry) { return StripQuotes(entry.value); }

const IniEntry* FindReadEntry(const char* app, const char* key, const char* fileName) {
  const std::string_view sectionName = TrimIni(app);
  const std::string_view keyName = TrimIni(key);
  if (!fileName || sectionName.empty() || keyName.empty()) return nullptr;
  const IniDocument* doc = LoadProfile(fileName);
  const IniSection* section = doc ? doc->find(sectionName) : nullptr;
  const IniEntry* entry = section ? section->find(keyName) : nullptr;
  // A key line without '=' counts as missing, so callers fall back to the default.
  return entry && entry->hasValue ? entry : nullptr;
}

std::string_view ReadBackUtf8(const IniEntry& entry) {
  if (!entry.readBackReady) {
    const std::string_view text = ReadValueText(entry);
    // The value is cut in the code page before conversion, so the result matches what a
    // kReadBackBuffer-byte buffer would hold. The result is then kept on the entry.
    entry.readBack = FromAnsi(text.substr(0, CutWithoutSplitting(text, kReadBackBuffer - 1)));
    entry.readBackReady = true;
  }
  return entry.readBack;
}

std::uint32_t GetPrivateProfileStringA(const char* app, const char* key, const char* defaultText,
                                       char* out, std::uint32_t size, const char* fileName) {
  if (!out || size == 0) return 0;
  const std::string_view fallback = PrepareDefault(defaultText);
  if (app && key) {
    const IniEntry* entry = FindReadEntry(app, key, fileName);
    return CopyText(entry ? ReadValueText(*entry) : fallback, out, size);
  }
  const IniDocument* doc = fileName ? LoadProfile(fileName) : nullptr;

  // With no section name, the key is ignored and the file's named sections are listed.
  if (!app) {
    if (!doc) {
      out[0] = '\0';
      return 0;
    }
    std::vector<std::string_view> names;
    for (const IniSection& s : doc->sections)
      if (!s.name.empty()) names.push_back(s.name);
    return CopyList(names, out, size);
  }

  const IniSection* section = doc ? doc->find(app) : nullptr;
  std::vector<std::string_view> names;
  if (section) {
    for (const IniEntry& e : section->entries)
      if (e.hasValue && !e.name.starts_with(';')) names.push_back(e.name);
  }
  // A missing section, or one with no listed keys, yields the default as one plain string rather
  // than a list.
  if (names.empty()) return CopyText(fallback, out, size);
  return CopyList(names, out, size);
}

}  // namespace settings
