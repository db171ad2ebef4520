#pragma once
// The value lookup shared by GetPrivateProfileStringA and cInifile, which
// keeps the converted form of each value it reads.
#include <cstdint>
#include <string_view>

#include "settings/ini_document.h"

namespace settings {

// The entry a read of `key` in `app` returns, or nullptr when the default
// applies. Valid until the next call into the profile cache.
const IniEntry* FindReadEntry(const char* app, const char* key, const char* fileName);

// The value as a read returns it: quotes stripped, not yet cut to a buffer.
std::string_view ReadValueText(const IniEntry& entry);

// The default as a read returns it.
std::string_view PrepareDefault(const char* defaultText);

// cInifile reads values into a buffer of this size.
inline constexpr std::uint32_t kReadBackBuffer = 255;

// The value as a read into a kReadBackBuffer-byte buffer returns it, in
// UTF-8; converted once per entry.
std::string_view ReadBackUtf8(const IniEntry& entry);

}  // namespace settings
