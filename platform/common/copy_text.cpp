/*
 * Converts UTF-8 text to the ANSI code page and copies as much of it as fits into a caller's
 * buffer, ending with a NUL.
 */
#include "platform/common/copy_text.h"

#include <cstring>

#include "settings/code_page.h"

namespace platform {

std::int32_t CopyTextOut(const std::string& utf8, char* buffer, std::int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string ansi = settings::ToAnsi(utf8);
  // Subtracting one keeps a byte for the NUL written below.
  const std::size_t length = settings::CutWithoutSplitting(ansi, static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, ansi.data(), length);
  buffer[length] = '\0';
  return static_cast<std::int32_t>(length);
}

}  // namespace platform
