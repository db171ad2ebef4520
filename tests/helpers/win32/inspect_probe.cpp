// quillfen_inspect_probe [--close]
// One look at what the picker sees now: the window under the cursor with its
// class name and title (UTF-8), and the state of the recall keys. With
// --close it then asks that window to close through the backend, as the Add
// command does, and prints the backend's answer. One line each:
//   window <handle> <class>
//   title <title>
//   keys <shift> <alt> <z>        (GetAsyncKeyState, hexadecimal)
//   posted <result>
#include <cstdio>
#include <cstring>

#include "picker/picker.h"
#include "platform/desktop.h"

namespace {

unsigned KeyState(std::int32_t virtualKey) {
  return static_cast<std::uint16_t>(platform::GetAsyncKeyState(virtualKey));
}

}  // namespace

int main(int argc, char** argv) {
  const bool close = argc > 1 && std::strcmp(argv[1], "--close") == 0;
  const picker::Inspection seen = picker::InspectWindowUnderCursor();
  std::printf("window %ld %s\n", static_cast<long>(seen.window), seen.className.c_str());
  std::printf("title %s\n", seen.title.c_str());
  std::printf("keys %04x %04x %04x\n", KeyState(platform::kVkShift), KeyState(platform::kVkMenu),
              KeyState(platform::kVkZ));
  if (close) {
    std::printf("posted %ld\n", static_cast<long>(platform::PostMessageA(
                                    seen.window, platform::kWmClose, 0, 0)));
  }
  std::fflush(stdout);
  return 0;
}
