#pragma once
// Portable UTF-8 and UTF-16LE helpers used at the settings file's borders.
#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

// Decodes one UTF-8 character at s[i]; returns its length in bytes, or 0 when
// the bytes there are no well-formed character (overlong, surrogate, cut off).
std::size_t Utf8CharLength(std::string_view s, std::size_t i, char32_t* out = nullptr);

void AppendUtf8(std::string& out, char32_t c);

// Malformed sequences become '?', one per offending byte.
std::string SanitizeUtf8(std::string_view s);

bool IsAscii(std::string_view s);
// True when SanitizeUtf8 would change nothing.
bool IsValidUtf8(std::string_view s);

// UTF-16LE bytes (no byte-order mark) to UTF-8; an unpaired surrogate or a
// trailing odd byte becomes '?'.
std::string Utf16leToUtf8(std::string_view bytes);
std::string Utf8ToUtf16le(std::string_view utf8);

}  // namespace settings
