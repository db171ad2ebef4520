#pragma once
// Text of window properties: X hands out Latin-1 (STRING), UTF-8
// (UTF8_STRING) and ISO 2022 compound text; the program works in UTF-8.
#include <string>
#include <string_view>

namespace platform::x11 {

bool IsValidUtf8(std::string_view text);

std::string Latin1ToUtf8(std::string_view latin1);

// A STRING property. ICCCM says Latin-1, but many programs (xdotool among
// them) store raw UTF-8 there; bytes that form valid UTF-8 are taken as such.
std::string StringToUtf8(std::string_view text);

// COMPOUND_TEXT: ASCII and Latin-1, the 94x94 sets of Chinese, Japanese and
// Korean, and embedded UTF-8 segments. Anything else becomes '?'.
std::string CompoundTextToUtf8(std::string_view compound);

}  // namespace platform::x11
