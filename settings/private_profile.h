#pragma once
// Our own private-profile functions, with the argument patterns and results of
// kernel32's functions of the same names. Texts are bytes in the ANSI code page
// (see code_page.h); nullptr stands for an argument that is not given.
//
// Unlike kernel32 they never let a CR or LF into a name or value (such a write
// is refused with 0 and the file is left alone), and a write replaces the file
// atomically, so a crash leaves the old file or the new one, whole.
//
// Where kernel32 has no single answer:
// - Empty section or key names are never found by reads and refused by writes
//   (0); lines before the first header and a "[]" section are unreachable.
// - A key that would read back as something else ("a=b", "[x]") is refused.
// - A UTF-16LE file (FF FE) is read, and written back as UTF-16LE when it
//   converts to the ANSI code page and back without loss; otherwise writes to
//   it are refused.
// - A read-only file refuses writes even for root.
// - A file name without a folder is taken relative to the working folder.
// - Files over 64 MB are treated as unreadable.
#include <cstdint>

namespace settings {

std::uint32_t GetPrivateProfileStringA(const char* app, const char* key, const char* defaultText,
                                       char* out, std::uint32_t size, const char* fileName);

int WritePrivateProfileStringA(const char* app, const char* key, const char* text,
                               const char* fileName);

}  // namespace settings
