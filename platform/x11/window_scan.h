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
  bool hasWindowManager = false;
  bool netCloseWindowSupported = false;
};

// Also selects property and structure events on every window it returns,
// before reading their texts, so that no later change goes unseen.
Scan ScanTopLevels(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms);

// For each window: itself when it has WM_STATE, else its topmost viewable
// descendant with WM_STATE, else XCB_NONE. How a frame or a widget leads to
// the client it holds.
std::vector<xcb_window_t> FindClientsInside(xcb_connection_t* connection, const Atoms& atoms,
                                            const std::vector<xcb_window_t>& windows);

// Property and structure events of one window, for the table to follow it.
void FollowWindow(xcb_connection_t* connection, xcb_window_t window);

}  // namespace platform::x11
