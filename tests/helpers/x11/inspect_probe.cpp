// quillfen_x11_inspect [--size N] [--window ID] [--post ID]...
// What the picker and the recall hotkey see, one line each:
//   cursor <x> <y>
//   window <id>          WindowFromPoint(cursor), or the --window given
//   class <bytes> <text> GetClassNameA through an N-byte buffer (default 300)
//   title <bytes> <text> GetWindowTextA likewise
//   keys <shift> <alt> <z>   GetAsyncKeyState, in hex
//   find_any <id>        FindWindowA(nullptr, nullptr)
//   post <id> <result>   PostMessageA(id, WM_CLOSE) for each --post
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop.h"

int main(int argc, char** argv) {
  int size = 300;
  bool windowGiven = false;
  platform::WindowHandle window = 0;
  std::vector<platform::WindowHandle> posts;
  for (int i = 1; i + 1 < argc; i += 2) {
    const long value = std::strtol(argv[i + 1], nullptr, 0);
    if (std::strcmp(argv[i], "--size") == 0) {
      size = static_cast<int>(value);
    } else if (std::strcmp(argv[i], "--window") == 0) {
      windowGiven = true;
      window = static_cast<platform::WindowHandle>(value);
    } else if (std::strcmp(argv[i], "--post") == 0) {
      posts.push_back(static_cast<platform::WindowHandle>(value));
    }
  }
  if (!platform::OpenDesktop()) {
    std::fprintf(stderr, "inspect: cannot open the display\n");
    return 1;
  }
  platform::Point cursor;
  platform::GetCursorPos(&cursor);
  std::printf("cursor %d %d\n", cursor.x, cursor.y);
  if (!windowGiven) window = platform::WindowFromPoint(cursor);
  std::printf("window %d\n", window);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\x7f');
  std::int32_t copied = platform::GetClassNameA(window, buffer.data(), size);
  std::printf("class %d %s\n", copied, copied > 0 ? buffer.data() : "");
  copied = platform::GetWindowTextA(window, buffer.data(), size);
  std::printf("title %d %s\n", copied, copied > 0 ? buffer.data() : "");
  std::printf("keys %x %x %x\n", platform::GetAsyncKeyState(platform::kVkShift) & 0xFFFF,
              platform::GetAsyncKeyState(platform::kVkMenu) & 0xFFFF,
              platform::GetAsyncKeyState(platform::kVkZ) & 0xFFFF);
  std::printf("find_any %d\n", platform::FindWindowA(nullptr, nullptr));
  for (platform::WindowHandle target : posts) {
    std::printf("post %d %d\n", target, platform::PostMessageA(target, platform::kWmClose, 0, 0));
  }
  platform::CloseDesktop();
  return 0;
}
