#pragma once
// Reading the properties a lookup matches on, pipelined: every request of a
// batch is sent before the first reply is awaited.
#include <xcb/xcb.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/connection.h"

namespace platform::x11 {

struct WindowTexts {
  bool alive = false;  // false when the window is gone
  bool takesDeleteWindow = false;
  std::string className;
  std::string title;
};

struct TextCookies {
  xcb_get_property_cookie_t wmClass;
  xcb_get_property_cookie_t netWmName;
  xcb_get_property_cookie_t wmName;
  xcb_get_property_cookie_t wmProtocols;
};

TextCookies RequestTexts(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window);
WindowTexts ReceiveTexts(xcb_connection_t* connection, const Atoms& atoms,
                         const TextCookies& cookies);

// The second string of WM_CLASS, the class proper ("XTerm", not "xterm").
std::string ResClass(const xcb_get_property_reply_t* wmClass);
// _NET_WM_NAME when present, else WM_NAME converted from its type.
std::string Title(const xcb_get_property_reply_t* netWmName, const xcb_get_property_reply_t* wmName,
                  const Atoms& atoms);
bool ListsAtom(const xcb_get_property_reply_t* reply, xcb_atom_t atom);
// The 32-bit items of a WINDOW, ATOM or CARDINAL property.
std::vector<std::uint32_t> Items32(const xcb_get_property_reply_t* reply);
bool HasProperty(const xcb_get_property_reply_t* reply);
// The bytes of a format-8 property, empty for anything else.
std::string_view Bytes(const xcb_get_property_reply_t* reply);

}  // namespace platform::x11
