#pragma once
// One pipelined pass over the server: the top-level windows in lookup order
// with their texts. A handful of round trips whatever the number of windows.
#include <xcb/xcb.h>

#include <vector>

#include "platform/x11/connection.h"
#include "platform/x11/properties.h"
#include "platform/x11/top_level_order.h"

namespace platform::x11 {

struct Scan {
  std::vector<TopLevel> order;
  std::vector<WindowTexts> texts;  // parallel to order
  std::vector<bool> ours;          // parallel to order: a window of this process
  // The stacking property alone gives the order; otherwise a restack of the
  // root's children changes it.
  bool orderFromStackingList = false;
  bool netCloseWindowSupported = false;
};

// Also selects property and structure events on every window it returns,
// before reading their texts, so that no later change goes unseen.
Scan ScanTopLevels(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms);

enum class Descend {
  Viewable,  // what the pointer can be over
  All,       // also into unmapped frames: twm keeps an iconified client in one
};

// For each window: itself when it has WM_STATE, else its topmost descendant
// with WM_STATE, else XCB_NONE. How a frame or a widget leads to the client
// it holds.
std::vector<xcb_window_t> FindClientsInside(xcb_connection_t* connection, const Atoms& atoms,
                                            const std::vector<xcb_window_t>& windows,
                                            Descend descend);

// For each window: the root child that holds it (itself when it is one),
// XCB_NONE when it is gone or is the root.
std::vector<xcb_window_t> RootChildrenHolding(xcb_connection_t* connection, xcb_window_t root,
                                              const std::vector<xcb_window_t>& windows);

// Property and structure events of one window, for the table to follow it.
void FollowWindow(xcb_connection_t* connection, xcb_window_t window);

}  // namespace platform::x11
