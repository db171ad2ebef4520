#pragma once
// The benchmark's config.ini: section "Quillfen" with all 1001 slots filled.
#include <cstddef>
#include <string>

#include "settings/ini_file.h"

namespace bench {

inline constexpr int kSlots = 1001;

// The rule stored in `slot`: a class name, a comma and a title, some of them
// Chinese, some wildcards, as a user's list grows.
std::string RuleForSlot(int slot);

// The whole file in UTF-8 with CRLF line ends, a comment and another section
// around the rules.
std::string RuleFileText();

// The sweep's walk: every slot read twice through Settings (pointed at the
// rule file and section), under one look at the file as the sweep takes it,
// or (oneLook false) with each read checking the file itself. Returns the
// bytes read, for the optimiser to keep.
std::size_t WalkAllSlots(settings::cInifile& Settings, bool oneLook = true);

}  // namespace bench
