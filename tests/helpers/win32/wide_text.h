#pragma once
// The helpers take their arguments as UTF-16 (wmain), so Chinese titles pass
// through Wine's command line intact; the program's own code works in UTF-8.
#include <windows.h>

#include <string>

namespace helpers {

inline std::string ToUtf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

}  // namespace helpers
