/*
 * Answers Windows-style key-state polls for Shift, Alt and Z from the server's keymap. A keyboard
 * map, loaded on demand and invalidated by a mapping change, turns each key into its keycodes.
 * Each poll then reads the pressed-key bitmap.
 */
#include <vector>

#include "platform/x11/connection.h"
#include "platform/x11/reply.h"
#include "platform/x11/x11_desktop.h"

namespace platform::x11 {

namespace {

constexpr std::uint32_t kKeysymLowerZ = 0x7a;
constexpr std::uint32_t kKeysymUpperZ = 0x5a;
// Rows of the modifier mapping in X order: Shift is row 0, then Lock, Control and Mod1 at row 3.
constexpr std::size_t kShiftRow = 0;
constexpr std::size_t kMod1Row = 3;

bool LoadKeyboardMap(xcb_connection_t* connection, x11::KeyboardMap& map) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto modifiersCookie = xcb_get_modifier_mapping(connection);
  // One request covers every keycode from min to max, and both requests are sent before either
  // reply is awaited.
  const auto keysymsCookie = xcb_get_keyboard_mapping(
      connection, setup->min_keycode,
      static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1));
  const auto modifiers = x11::Await(connection, modifiersCookie, xcb_get_modifier_mapping_reply);
  const auto keysyms = x11::Await(connection, keysymsCookie, xcb_get_keyboard_mapping_reply);
  if (!modifiers || !keysyms) return false;

  // A failed load returns before this point, leaving the old lists untouched and valid still
  // false.
  map = x11::KeyboardMap();
  const int perModifier = modifiers->keycodes_per_modifier;
  const xcb_keycode_t* rows = xcb_get_modifier_mapping_keycodes(modifiers.get());
  for (int k = 0; k < perModifier; ++k) {
    if (xcb_keycode_t code = rows[kShiftRow * perModifier + k]) map.shift.push_back(code);
    if (xcb_keycode_t code = rows[kMod1Row * perModifier + k]) map.alt.push_back(code);
  }
  const int perKeycode = keysyms->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keysyms.get());
  const int symCount = xcb_get_keyboard_mapping_keysyms_length(keysyms.get());
  for (int i = 0; perKeycode > 0 && i < symCount; ++i) {
    if (syms[i] == kKeysymLowerZ || syms[i] == kKeysymUpperZ) {
      // Keysyms come perKeycode to a keycode: with 4 per keycode and a minimum keycode of 8, index
      // 210 is keycode 8 + 52 = 60.
      const auto code = static_cast<xcb_keycode_t>(setup->min_keycode + i / perKeycode);
      // z and Z on one keycode would add it twice; that keycode's indices are adjacent, so
      // comparing with the last entry keeps it once.
      if (map.z.empty() || map.z.back() != code) map.z.push_back(code);
    }
  }
  map.valid = true;
  return true;
}

}  // namespace

std::int16_t GetAsyncKeyState(std::int32_t virtualKey) {
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return 0;
  x11::Backend& backend = x11::TheBackend();
  // A MappingNotify in the queue invalidates the map before it is used.
  x11::DrainEvents(std::chrono::milliseconds(0));
  if (!backend.keyboard.valid && !LoadKeyboardMap(connection, backend.keyboard)) return 0;
  const std::vector<xcb_keycode_t>* keys = nullptr;
  switch (virtualKey) {
    case kVkShift: keys = &backend.keyboard.shift; break;
    case kVkMenu: keys = &backend.keyboard.alt; break;
    case kVkZ: keys = &backend.keyboard.z; break;
    default: return 0;
  }
  // The server's view of the keyboard, whichever window has the focus.
  const auto keymap = x11::Await(connection, xcb_query_keymap(connection), xcb_query_keymap_reply);
  if (!keymap) return 0;
  for (xcb_keycode_t code : *keys) {
    // Bit code % 8 of byte code / 8: keycode 50 is bit 2 of byte 6. Only the Windows down bit,
    // 0x8000, is ever reported.
    if (keymap->keys[code / 8] & (1u << (code % 8))) return static_cast<std::int16_t>(0x8000);
  }
  return 0;
}

}  // namespace platform::x11
