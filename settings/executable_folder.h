#pragma once
#include <string>

namespace settings {

// The folder that holds the running executable, in UTF-8, without a trailing
// separator (GetModuleFileNameW on Windows, /proc/self/exe on Linux).
std::string ExecutableFolder();

// "\" on Windows, "/" elsewhere.
char PathSeparator();

}  // namespace settings
