/*
 * Finds the running executable's folder in UTF-8, without a trailing separator, and the path
 * separator; the preprocessor picks the Windows or the POSIX version.
 */
#include "settings/executable_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

namespace settings {

#ifdef _WIN32

char PathSeparator() { return '\\'; }

std::string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // n equal to the buffer size means the name was cut short, so the buffer doubles and the call
    // repeats: 260 becomes 520.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // long paths (\\?\ prefixed) exceed MAX_PATH
  }
  path.resize(path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/"));
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.data(), bytes,
                      nullptr, nullptr);
  return utf8;
}

#else

char PathSeparator() { return '/'; }

std::string ExecutableFolder() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and returns the length it wrote; on failure the current folder
  // stands in.
  if (n <= 0) return ".";
  path.resize(static_cast<std::size_t>(n));
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/app" the slash sits at 0; keeping one character returns "/" rather than an empty string.
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

#endif

}  // namespace settings
