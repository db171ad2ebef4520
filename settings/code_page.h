#pragma once
// The ANSI code page and conversions between it and UTF-8.
// Windows: GetACP(). Linux: the character set of the environment's locale
// (LC_ALL / LC_CTYPE / LANG), normally UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

inline constexpr std::uint32_t kCodePageUtf8 = 65001;
inline constexpr std::uint32_t kCodePageGbk = 936;

std::uint32_t AnsiCodePage();

// Tests run the double-byte cases on any machine with this; 0 restores the
// system's code page.
void OverrideAnsiCodePage(std::uint32_t codePage);

// True when the text is the same bytes in UTF-8 and in the ANSI code page
// (ASCII, or valid UTF-8 where UTF-8 is the code page): it needs no
// conversion either way.
bool SameInAnsi(std::string_view text);

// UTF-8 to the ANSI code page; a character the code page cannot hold becomes '?'.
std::string ToAnsi(std::string_view utf8);
// The same into `out`, whose storage is reused when the text is ASCII.
void ToAnsi(std::string_view utf8, std::string& out);

// The ANSI code page to UTF-8; a byte sequence that is no character becomes '?'.
std::string FromAnsi(std::string_view ansi);
// The same into `out`, whose storage is reused when the text needs no
// conversion.
void FromAnsi(std::string_view ansi, std::string& out);

// The length of the longest prefix of `ansi` that is at most `maxBytes` long
// and does not end inside a multi-byte character of the ANSI code page.
std::size_t CutWithoutSplitting(std::string_view ansi, std::size_t maxBytes);

}  // namespace settings
