#include <cstring>
#include <string>
#include <string_view>

#include "settings/code_page.h"
#include "settings/file_access.h"
#include "settings/ini_document.h"
#include "settings/private_profile.h"
#include "settings/profile_cache.h"

namespace settings {
namespace {

// Copies as much of `text` as fits before the terminating NUL, never ending
// inside a character.
std::uint32_t CopyText(std::string_view text, char* out, std::uint32_t size) {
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
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// Trailing spaces are cut, but never the first character: an all-space
// default keeps one space, as kernel32 does.
std::string_view PrepareDefault(const char* defaultText) {
  std::string_view d = defaultText ? defaultText : "";
  while (d.size() > 1 && d.back() == ' ') d.remove_suffix(1);
  return StripQuotes(d);
}

}  // namespace

std::uint32_t GetPrivateProfileStringA(const char* app, const char* key, const char* defaultText,
                                       char* out, std::uint32_t size, const char* fileName) {
  if (!out || size == 0) return 0;
  const std::string_view fallback = PrepareDefault(defaultText);
  const IniDocument* doc = fileName ? LoadProfile(fileName) : nullptr;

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

  if (!key) {
    const IniSection* section = doc ? doc->find(app) : nullptr;
    std::vector<std::string_view> names;
    if (section) {
      for (const IniEntry& e : section->entries)
        if (e.hasValue && !e.name.starts_with(';')) names.push_back(e.name);
    }
    if (names.empty()) return CopyText(fallback, out, size);
    return CopyList(names, out, size);
  }

  const std::string_view sectionName = TrimIni(app);
  const std::string_view keyName = TrimIni(key);
  if (doc && !sectionName.empty() && !keyName.empty()) {
    if (const IniSection* section = doc->find(sectionName)) {
      const IniEntry* entry = section->find(keyName);
      if (entry && entry->hasValue) return CopyText(StripQuotes(entry->value), out, size);
    }
  }
  return CopyText(fallback, out, size);
}

}  // namespace settings
