/*
 * Decides whether a window belongs to this process, in a request half and a receive half, so
 * requests for many windows can go out before any reply is awaited. The resource extension's
 * client pid settles it when the server knows it. Otherwise _NET_WM_PID must match our pid and
 * WM_CLIENT_MACHINE our host name.
 */
#include "platform/x11/ownership.h"

#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/x11/connection.h"
#include "platform/x11/properties.h"
#include "platform/x11/reply.h"

namespace platform::x11 {

namespace {

std::uint32_t OurPid() {
  static const auto pid = static_cast<std::uint32_t>(getpid());
  return pid;
}

const std::string& OurHost() {
  static const std::string host = [] {
    std::array<char, 256> name{};
    // One byte is held back and the array starts zeroed, so the name stays terminated even when
    // truncated; a failure gives an empty host, which never matches.
    if (gethostname(name.data(), name.size() - 1) != 0) return std::string();
    return std::string(name.data());
  }();
  return host;
}

// The process the server knows for the window's client; 0 when it does not.
std::uint32_t ServerKnownPid(xcb_connection_t* connection, const OwnerCookies& cookies) {
  // Without the extension nothing was asked, and no cookie waits.
  if (!cookies.askedServer) return 0;
  const auto reply = Await(connection, cookies.clientIds, xcb_res_query_client_ids_reply);
  if (!reply) return 0;
  for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
       xcb_res_client_id_value_next(&ids)) {
    // Only an id that carries the local pid counts; the first such value wins.
    if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0) continue;
    if (xcb_res_client_id_value_value_length(ids.data) < 1) continue;
    return *xcb_res_client_id_value_value(ids.data);
  }
  return 0;
}

}  // namespace

OwnerCookies RequestOwner(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window) {
  OwnerCookies cookies;
  const xcb_query_extension_reply_t* resource = xcb_get_extension_data(connection, &xcb_res_id);
  if (resource != nullptr && resource->present) {
    const xcb_res_client_id_spec_t wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    cookies.clientIds = xcb_res_query_client_ids(connection, 1, &wanted);
    cookies.askedServer = true;
  }
  cookies.pid = xcb_get_property(connection, 0, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 0, 1);
  cookies.machine = xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLIENT_MACHINE,
                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
  return cookies;
}

bool ReceiveOwnedByUs(xcb_connection_t* connection, const OwnerCookies& cookies) {
  const std::uint32_t serverPid = ServerKnownPid(connection, cookies);
  const auto pid = Await(connection, cookies.pid, xcb_get_property_reply);
  const auto machine = Await(connection, cookies.machine, xcb_get_property_reply);
  // The server's answer outranks the window's own properties, which its client sets itself.
  if (serverPid != 0) return serverPid == OurPid();
  const std::vector<std::uint32_t> pids = Items32(pid.get());
  if (pids.empty() || pids.front() != OurPid() || OurHost().empty()) return false;
  const std::string_view host = Bytes(machine.get());
  // The machine name is cut at its first NUL, so a terminated property still equals the plain host
  // name.
  return host.substr(0, host.find('\0')) == OurHost();
}

}  // namespace platform::x11
