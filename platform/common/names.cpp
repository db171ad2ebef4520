#include "platform/common/names.h"

#include <cstdint>
#include <cstring>

namespace platform {

void FoldCase(std::string_view text, std::string& out) {
  out.assign(text);
  // Eight bytes at a time: a byte from 'A' to 'Z' gets 0x20 added. The high
  // bit is masked off before the additions so that no byte carries into the
  // next, and bytes that had it set (UTF-8) are left alone.
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  char* p = out.data();
  std::size_t i = 0;
  for (; i + 8 <= out.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t low = word & kLow7;
    const std::uint64_t atLeastA = low + 0x3F3F3F3F3F3F3F3FULL;  // 0x80 - 'A'
    const std::uint64_t pastZ = low + 0x2525252525252525ULL;     // 0x80 - ('Z' + 1)
    const std::uint64_t upper = atLeastA & ~pastZ & ~word & kHigh;
    word += upper >> 2;
    std::memcpy(p + i, &word, 8);
  }
  for (; i < out.size(); ++i) {
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
  }
}

std::string FoldCase(std::string_view text) {
  std::string folded;
  FoldCase(text, folded);
  return folded;
}

}  // namespace platform
