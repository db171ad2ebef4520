#pragma once
// The benchmark's config.ini: section "Quillfen" with all 1001 slots filled.
#include <string>

namespace bench {

inline constexpr int kSlots = 1001;

// The rule stored in `slot`: a class name, a comma and a title, some of them
// Chinese, some wildcards, as a user's list grows.
std::string RuleForSlot(int slot);

// The whole file in UTF-8 with CRLF line ends, a comment and another section
// around the rules.
std::string RuleFileText();

}  // namespace bench
