#pragma once
// Parsed settings files kept between reads. An entry is used only while the
// file keeps its identity, size and modification time, and only once that
// time is two seconds old: a file changed within the same clock tick as our
// copy was taken could otherwise look unchanged.
#include <string>
#include <string_view>

#include "settings/ini_document.h"

namespace settings {

// The file's contents as text in the ANSI code page: UTF-16LE files (byte-order
// mark FF FE) are converted, anything else is taken as it is.
struct DecodedProfile {
  std::string text;
  bool utf16 = false;
};
DecodedProfile DecodeProfile(std::string_view bytes);
std::string EncodeProfile(std::string_view text, bool utf16);

inline constexpr std::int64_t kUntrustedAgeNs = 2'000'000'000;

// The parsed file, or nullptr when there is none to read (missing, a folder,
// unreadable, too large). Valid until the next call into the cache.
const IniDocument* LoadProfile(const std::string& path);
// The same for a file name in the ANSI code page, as the callers give it.
const IniDocument* LoadProfile(const char* ansiFileName);

void ForgetProfile(const std::string& path);
void ForgetAllProfiles();

}  // namespace settings
