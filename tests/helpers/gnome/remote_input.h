#pragma once
// Moves GNOME's pointer and presses keys for the tests, through mutter's
// remote-desktop interface on the session bus (a virtual input device, as
// gnome-remote-desktop uses it). Test code only: the window bridge extension
// itself can neither move the pointer nor type.
#include <string>

struct sd_bus;

namespace helpers {

class RemoteInput {
 public:
  RemoteInput() = default;
  ~RemoteInput();
  RemoteInput(const RemoteInput&) = delete;
  RemoteInput& operator=(const RemoteInput&) = delete;

  // Opens a remote-desktop session of its own; false, with the reason in
  // error(), when mutter refuses or is not there. Blocks on the bus: fine
  // for a test helper, never for Quillfen.
  bool Start();
  // Relative motion: the virtual pointer has no acceleration, and GNOME
  // clamps it to the screen.
  bool MovePointerBy(double dx, double dy);
  // Presses and releases one key, by X keysym.
  bool TapKey(unsigned keysym);
  // Presses (true) or releases the left button where the pointer is.
  bool SetButton(bool pressed);

  const std::string& error() const { return error_; }

 private:
  bool Call(const char* member, const char* types, ...);

  sd_bus* bus_ = nullptr;
  std::string session_;
  std::string error_;
};

}  // namespace helpers
