#pragma once
// The text calls' side of GetClassNameA and GetWindowTextA on Linux: every
// source of windows holds UTF-8, the caller's buffer takes the ANSI code page.
#include <cstdint>
#include <string>

namespace platform {

// Copies `utf8` into `buffer` in the ANSI code page, at most size-1 bytes and
// a NUL, never ending inside a character. Returns the bytes copied; 0 for no
// buffer or size <= 0.
std::int32_t CopyTextOut(const std::string& utf8, char* buffer, std::int32_t size);

}  // namespace platform
