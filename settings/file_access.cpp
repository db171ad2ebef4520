/*
 * Builds temporary-file names as base name, ".~qf", process id, a dash, a per-process call counter
 * and the suffix, and recognises such names.
 */
#include "settings/file_access.h"

namespace settings {

std::string TemporaryNamePrefix(const std::string& baseName) { return baseName + ".~qf"; }

bool IsOurStaleTemporaryName(std::string_view name, const std::string& prefix) {
  // Requiring a longer name means something must sit between prefix and suffix.
  return name.size() > prefix.size() + kTemporarySuffix.size() && name.starts_with(prefix) &&
         name.ends_with(kTemporarySuffix);
}

std::string TemporaryName(const std::string& baseName, unsigned long processId) {
  static unsigned counter = 0;
  return TemporaryNamePrefix(baseName) + std::to_string(processId) + "-" + std::to_string(++counter) +
         std::string(kTemporarySuffix);
}

}  // namespace settings
