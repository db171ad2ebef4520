#pragma once
// Which windows count as top-level, and in which order a lookup visits them.
// Pure: the scan fetches the facts, this decides.
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace platform::x11 {

using WindowId = std::uint32_t;

struct WindowFacts {
  WindowId window = 0;
  bool alive = true;  // false when the server answered with an error
  bool inputOnly = false;
  bool overrideRedirect = false;
  bool hasWmState = false;
};

struct TopLevel {
  WindowId window = 0;
  bool managed = false;
};

// With a window manager: the managed clients top to bottom (the stacking
// property lists them bottom first), then the hidden top-levels, top to
// bottom: root children that are InputOutput, not override-redirect, have no
// WM_STATE and frame no client (never mapped or withdrawn windows).
std::vector<TopLevel> OrderWithManager(const std::vector<WindowFacts>& stackingBottomFirst,
                                       const std::vector<WindowFacts>& rootChildrenBottomFirst,
                                       const std::unordered_set<WindowId>& frames);

// Without one: the root's children top to bottom, each replaced by the
// client found inside it (clientOf[i], 0 when none: the child itself counts).
std::vector<TopLevel> OrderWithoutManager(const std::vector<WindowFacts>& rootChildrenBottomFirst,
                                          const std::vector<WindowId>& clientOf);

}  // namespace platform::x11
