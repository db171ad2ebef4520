#pragma once
#include "settings/ini_file.h"

namespace rules {

// One tick of the sweep: for each rule of the list, in slot order, look up one
// matching top-level window and ask it to close. A rule with both sides empty
// (",") ends the tick.
void SweepTick(settings::cInifile& Settings);

}  // namespace rules
