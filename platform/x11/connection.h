#pragma once
// The backend's own XCB connection and what hangs off it. Internal to
// platform/x11: callers see only platform/desktop.h.
#include <xcb/xcb.h>

#include <chrono>
#include <unordered_map>
#include <vector>

#include "platform/x11/window_table.h"

namespace platform::x11 {

struct Atoms {
  xcb_atom_t wmState = XCB_NONE;
  xcb_atom_t wmProtocols = XCB_NONE;
  xcb_atom_t wmDeleteWindow = XCB_NONE;
  xcb_atom_t netWmName = XCB_NONE;
  xcb_atom_t utf8String = XCB_NONE;
  xcb_atom_t compoundText = XCB_NONE;
  xcb_atom_t netClientList = XCB_NONE;
  xcb_atom_t netClientListStacking = XCB_NONE;
  xcb_atom_t netSupportingWmCheck = XCB_NONE;
  xcb_atom_t netSupported = XCB_NONE;
  xcb_atom_t netCloseWindow = XCB_NONE;
  xcb_atom_t netFrameExtents = XCB_NONE;
  xcb_atom_t netWmPid = XCB_NONE;
  xcb_atom_t netWmWindowType = XCB_NONE;
  xcb_atom_t netWmWindowTypeDnd = XCB_NONE;
  xcb_atom_t compositingManager = XCB_NONE;  // _NET_WM_CM_S<screen>, owned by a compositor
};

// The keycodes behind the three keys the recall hotkey polls.
struct KeyboardMap {
  bool valid = false;
  std::vector<xcb_keycode_t> shift;
  std::vector<xcb_keycode_t> alt;  // the Mod1 row
  std::vector<xcb_keycode_t> z;
};

// The four windows that draw a frame where inverting the root would not be
// seen, keyed by the window they frame.
using FrameBands = std::unordered_map<std::uint32_t, std::vector<xcb_window_t>>;

struct Backend {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = XCB_NONE;
  Atoms atoms;
  WindowTable table;
  KeyboardMap keyboard;
  FrameBands frameBands;
  bool triedToConnect = false;
  std::chrono::steady_clock::time_point lastSocketRead{};
};

// The one backend of the process. Only the backend's own files reach it.
Backend& TheBackend();

// The live connection, opening it on first use; nullptr when there is no
// display or the connection is lost.
xcb_connection_t* Connected();

// Handles the events already queued (they arrive while a reply is awaited and
// would never wake the descriptor), and reads the socket for new ones at most
// once per `interval`: a sweep of 1001 lookups reads it about once. Never
// blocks.
void DrainEvents(std::chrono::milliseconds interval);

// The table brought up to date with what the server said so far.
void RefreshTable(xcb_connection_t* connection);

}  // namespace platform::x11
