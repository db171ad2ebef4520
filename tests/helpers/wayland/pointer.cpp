// quillfen_wl_pointer
// A pointer for headless compositors, which have no input device: through
// wlroots' virtual pointer (sway) or KWin's fake input (allow-listed by a
// .desktop file, as Plasma's window management is). Commands on stdin, one a
// line, each answered "ok" once the compositor has handled it:
//   move X Y     the pointer to X, Y of the 1280x720 output
//   press        the left button down
//   release      the left button up
// Prints "ready wlroots" or "ready kwin" first, or "unavailable" and exits 3.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "fake-input-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* wlroots = nullptr;
  org_kde_kwin_fake_input* kwin = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals->wlroots = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
    globals->kwin = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
  }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::printf("unavailable\n");
    return 3;
  }
  Globals globals;
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  zwlr_virtual_pointer_v1* pointer = nullptr;
  if (globals.wlroots != nullptr) {
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.wlroots, globals.seat);
    std::printf("ready wlroots\n");
  } else if (globals.kwin != nullptr) {
    org_kde_kwin_fake_input_authenticate(globals.kwin, "Quillfen tests", "drive the pointer in tests");
    std::printf("ready kwin\n");
  } else {
    std::printf("unavailable\n");
    return 3;
  }
  std::fflush(stdout);
  std::uint32_t time = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    time += 10;
    unsigned x = 0, y = 0;
    const bool move = std::sscanf(line.c_str(), "move %u %u", &x, &y) == 2;
    const bool press = line == "press";
    if (!move && !press && line != "release") continue;
    const std::uint32_t state = press ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
    if (pointer != nullptr) {
      if (move) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, kWidth, kHeight);
      } else {
        zwlr_virtual_pointer_v1_button(pointer, time, BTN_LEFT, state);
      }
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (move) {
      org_kde_kwin_fake_input_pointer_motion_absolute(globals.kwin, wl_fixed_from_int(static_cast<int>(x)),
                                                      wl_fixed_from_int(static_cast<int>(y)));
    } else {
      org_kde_kwin_fake_input_button(globals.kwin, BTN_LEFT, state);
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    std::printf("ok\n");
    std::fflush(stdout);
  }
  wl_display_disconnect(display);
  return 0;
}
