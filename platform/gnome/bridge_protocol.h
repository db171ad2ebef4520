#pragma once
// The names and signatures of the window bridge's D-Bus interface, as
// gnome-extension/window-bridge@quillfen.org/org.quillfen.WindowBridge1.xml
// declares them (a unit test holds the two together). Internal to
// platform/gnome.
namespace platform::gnome::protocol {

inline constexpr char kExtensionUuid[] = "window-bridge@quillfen.org";
inline constexpr char kBusName[] = "org.quillfen.WindowBridge";
inline constexpr char kObjectPath[] = "/org/quillfen/WindowBridge";
inline constexpr char kInterface[] = "org.quillfen.WindowBridge1";

// A window record: id, wm_class, title, pid, x11_window.
inline constexpr char kWindowRecord[] = "tssuu";

struct Member {
  const char* name;
  const char* in;   // method arguments, or a signal's arguments
  const char* out;  // method results; nullptr for a signal
};

inline constexpr Member kListWindows{"ListWindows", "", "a(tssuu)"};
inline constexpr Member kCloseWindow{"CloseWindow", "t", "b"};
inline constexpr Member kGetPointer{"GetPointer", "", "iit"};
inline constexpr Member kWindowOpened{"WindowOpened", "tssuu", nullptr};
inline constexpr Member kWindowChanged{"WindowChanged", "tss", nullptr};
inline constexpr Member kWindowFocused{"WindowFocused", "t", nullptr};
inline constexpr Member kWindowClosed{"WindowClosed", "t", nullptr};

inline constexpr Member kMembers[] = {kListWindows,   kCloseWindow,   kGetPointer,  kWindowOpened,
                                      kWindowChanged, kWindowFocused, kWindowClosed};

}  // namespace platform::gnome::protocol
