#pragma once
// How window lookups compare names, the same for every Linux source of
// windows (X11, Wayland and any later one): whole strings, ASCII letters
// folded to lower case, every other byte kept, as FindWindow compares them.
#include <string>
#include <string_view>

namespace platform {

std::string FoldCase(std::string_view text);
// The same into `out`, reusing its storage: for lookups made a thousand
// times a tick.
void FoldCase(std::string_view text, std::string& out);

// A window's class (app_id for a native window) and title, both folded.
struct FoldedNames {
  std::string foldedClass;
  std::string foldedTitle;
  friend bool operator==(const FoldedNames&, const FoldedNames&) = default;
};

}  // namespace platform
