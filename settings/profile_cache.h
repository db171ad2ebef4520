#pragma once
// Parsed settings files kept between reads. A copy is used only while the
// file keeps its identity, size and times, and only if it was read when those
// times were already two seconds old (more on file systems with coarse
// times): a file changed within the same clock step as our copy was read
// could otherwise look unchanged.
#include <string>
#include <string_view>

#include "settings/file_access.h"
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
inline constexpr std::int64_t kCoarseTimeStepNs = 2'000'000'000;

// Whether a copy read at `readNs` (our clock) may stand for a file that still
// has `stamp`.
bool CopyIsTrusted(const FileStamp& stamp, std::int64_t readNs);

// The parsed file, or nullptr when there is none to read (missing, a folder,
// unreadable, too large). Valid until the next call into the cache.
const IniDocument* LoadProfile(const std::string& path);
// The same for a file name in the ANSI code page, as the callers give it.
const IniDocument* LoadProfile(const char* ansiFileName);

// Drops the copy of a file (we are about to write it), or of all files.
void ForgetProfile(const std::string& path);
void ForgetAllProfiles();

// From PinProfile to the matching UnpinProfile, reads of `path` are answered
// from one look at the file taken when pinning: a walk over many keys sees
// one version of the file and checks it once. Nested pins of the same file
// count; a write to it (ForgetProfile) ends the pin early. One file at a time.
// `ansiName`, the name in the ANSI code page as the reads give it, lets them
// find the pin without converting the name.
void PinProfile(const std::string& path, const std::string& ansiName = {});
void UnpinProfile();

}  // namespace settings
