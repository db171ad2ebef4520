#pragma once
// Runs the test program itself again as child processes, for tests of what
// several processes do to one file at once. A program that uses this has its
// own main(): it calls RunChildMode first and returns its result when it is
// not -1.
#include <string>
#include <vector>

namespace testing_support {

// Starts one child per argument list, all at once, and waits for them all.
// Returns the number of children that failed (non-zero exit or no start).
int RunChildren(const std::vector<std::vector<std::string>>& argumentLists);

// The marker that tells a program it runs as a child.
inline constexpr const char* kChildFlag = "--child";

}  // namespace testing_support
