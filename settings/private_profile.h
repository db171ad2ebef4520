#pragma once
// Our own private-profile functions, with the argument patterns and results of
// kernel32's functions of the same names. Texts are bytes in the ANSI code page
// (see code_page.h); nullptr stands for an argument that is not given.
//
// Unlike kernel32 they never let a CR or LF into a name or value (such a write
// is refused with 0 and the file is left alone), and a write replaces the file
// atomically, so a crash leaves the old file or the new one, whole.
#include <cstdint>

namespace settings {

std::uint32_t GetPrivateProfileStringA(const char* app, const char* key, const char* defaultText,
                                       char* out, std::uint32_t size, const char* fileName);

int WritePrivateProfileStringA(const char* app, const char* key, const char* text,
                               const char* fileName);

}  // namespace settings
