// org_kde_plasma_window_management: the manager announces each window by an
// id (uuid from version 13 on), the client asks for a window object, whose
// facts arrive up to `initial_state`; after that each event is a complete
// change on its own. `unmapped` ends the window. The manager also sends the
// stacking order as a list of uuids, which with each window's geometry tells
// the picker which window lies under the pointer. KWin offers this global
// only to programs whose .desktop file asks for it (X-KDE-Wayland-Interfaces).
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plasma-window-management-client.h"
#include "platform/wayland/protocol_clients.h"

namespace platform::wayland {

namespace {

// From this version on the manager announces windows by uuid; the integer id
// is deprecated and may be 0.
constexpr std::uint32_t kUuidVersion = 13;
// The window's destructor request exists from this version on.
constexpr std::uint32_t kDestroyVersion = 4;

class PlasmaClient;

struct PlasmaWindow {
  PlasmaClient* client = nullptr;
  org_kde_plasma_window* proxy = nullptr;
  Handle handle = 0;
  std::string uuid;  // empty before version 13
  bool initialStateSeen = false;
  ToplevelFacts facts;
};

class PlasmaClient final : public ProtocolClient {
 public:
  PlasmaClient(org_kde_plasma_window_management* manager, std::uint32_t version, ToplevelTable& table)
      : manager_(manager), version_(version), table_(table) {
    org_kde_plasma_window_management_add_listener(manager_, &kManagerListener, this);
  }

  ~PlasmaClient() override {
    for (auto& [handle, window] : windows_) DestroyProxy(window->proxy);
    // The manager has no destructor request: this only frees the proxy.
    org_kde_plasma_window_management_destroy(manager_);
  }

  bool RequestClose(Handle handle) override {
    auto it = windows_.find(handle);
    if (it == windows_.end()) return false;
    org_kde_plasma_window_close(it->second->proxy);
    return true;
  }

 private:
  void DestroyProxy(org_kde_plasma_window* proxy) const {
    if (version_ >= kDestroyVersion) {
      org_kde_plasma_window_destroy(proxy);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(proxy));
    }
  }

  void Track(org_kde_plasma_window* proxy, std::string uuid) {
    const Handle handle = table_.Add();
    if (handle == 0) {
      DestroyProxy(proxy);
      return;
    }
    auto& window = windows_[handle];
    window = std::make_unique<PlasmaWindow>(PlasmaWindow{this, proxy, handle, uuid, false, {}});
    org_kde_plasma_window_add_listener(proxy, &kWindowListener, window.get());
    if (!uuid.empty()) byUuid_[std::move(uuid)] = handle;
  }

  // The order names windows by uuid, perhaps before they are announced: it
  // is applied again whenever a window joins.
  void ApplyStackingOrder() {
    std::vector<Handle> bottomToTop;
    std::string_view rest = stackingOrder_;
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      const auto found = byUuid_.find(std::string(rest.substr(0, end)));
      if (found != byUuid_.end()) bottomToTop.push_back(found->second);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    table_.SetStackingOrder(bottomToTop);
  }

  static void OnWindow(void* data, org_kde_plasma_window_management* manager, std::uint32_t id) {
    auto* self = static_cast<PlasmaClient*>(data);
    if (self->version_ >= kUuidVersion) return;  // window_with_uuid follows
    self->Track(org_kde_plasma_window_management_get_window(manager, id), std::string());
  }

  static void OnWindowWithUuid(void* data, org_kde_plasma_window_management* manager, std::uint32_t,
                               const char* uuid) {
    if (uuid == nullptr) return;
    static_cast<PlasmaClient*>(data)->Track(
        org_kde_plasma_window_management_get_window_by_uuid(manager, uuid), uuid);
  }

  static void OnStackingOrderUuids(void* data, org_kde_plasma_window_management*, const char* uuids) {
    auto* self = static_cast<PlasmaClient*>(data);
    self->stackingOrder_ = uuids != nullptr ? uuids : "";
    self->ApplyStackingOrder();
  }

  static void Changed(PlasmaWindow* window) {
    if (window->initialStateSeen) window->client->table_.Publish(window->handle, window->facts);
  }

  static void OnTitle(void* data, org_kde_plasma_window*, const char* title) {
    auto* window = static_cast<PlasmaWindow*>(data);
    window->facts.title = title != nullptr ? title : "";
    Changed(window);
  }

  static void OnAppId(void* data, org_kde_plasma_window*, const char* appId) {
    auto* window = static_cast<PlasmaWindow*>(data);
    window->facts.appId = appId != nullptr ? appId : "";
    Changed(window);
  }

  static void OnState(void* data, org_kde_plasma_window*, std::uint32_t flags) {
    auto* window = static_cast<PlasmaWindow*>(data);
    window->facts.activated = (flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE) != 0;
    window->facts.minimized = (flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED) != 0;
    Changed(window);
  }

  static void OnPid(void* data, org_kde_plasma_window*, std::uint32_t pid) {
    auto* window = static_cast<PlasmaWindow*>(data);
    window->facts.pid = pid;
    Changed(window);
  }

  static void OnGeometry(void* data, org_kde_plasma_window*, std::int32_t x, std::int32_t y,
                         std::uint32_t width, std::uint32_t height) {
    auto* window = static_cast<PlasmaWindow*>(data);
    window->facts.hasGeometry = true;
    window->facts.x = x;
    window->facts.y = y;
    window->facts.width = static_cast<std::int32_t>(std::min<std::uint32_t>(width, INT32_MAX));
    window->facts.height = static_cast<std::int32_t>(std::min<std::uint32_t>(height, INT32_MAX));
    Changed(window);
  }

  static void OnInitialState(void* data, org_kde_plasma_window*) {
    auto* window = static_cast<PlasmaWindow*>(data);
    window->initialStateSeen = true;
    Changed(window);
    if (!window->uuid.empty()) window->client->ApplyStackingOrder();
  }

  static void OnUnmapped(void* data, org_kde_plasma_window* proxy) {
    auto* window = static_cast<PlasmaWindow*>(data);
    PlasmaClient* self = window->client;
    if (!window->uuid.empty()) self->byUuid_.erase(window->uuid);
    self->table_.Remove(window->handle);
    self->DestroyProxy(proxy);
    self->windows_.erase(window->handle);  // frees *window
  }

  static constexpr org_kde_plasma_window_management_listener kManagerListener{
      kIgnored /* show_desktop_changed */, OnWindow, kIgnored /* stacking_order_changed (ids) */,
      OnStackingOrderUuids, OnWindowWithUuid};
  static constexpr org_kde_plasma_window_listener kWindowListener{
      OnTitle,
      OnAppId,
      OnState,
      kIgnored /* virtual_desktop_changed */,
      kIgnored /* themed_icon_name_changed */,
      OnUnmapped,
      OnInitialState,
      kIgnored /* parent_window */,
      OnGeometry,
      kIgnored /* icon_changed */,
      OnPid,
      kIgnored /* virtual_desktop_entered */,
      kIgnored /* virtual_desktop_left */,
      kIgnored /* application_menu */,
      kIgnored /* activity_entered */,
      kIgnored /* activity_left */,
      kIgnored /* resource_name_changed */};

  org_kde_plasma_window_management* manager_;
  std::uint32_t version_;
  ToplevelTable& table_;
  std::unordered_map<Handle, std::unique_ptr<PlasmaWindow>> windows_;
  std::unordered_map<std::string, Handle> byUuid_;
  std::string stackingOrder_;  // uuids, bottom first, ';' between
};

}  // namespace

std::unique_ptr<ProtocolClient> BindPlasma(wl_registry* registry, std::uint32_t name,
                                           std::uint32_t version, ToplevelTable& table) {
  const std::uint32_t bound = std::min(version, kPlasmaVersion);
  auto* manager = static_cast<org_kde_plasma_window_management*>(
      wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, bound));
  if (manager == nullptr) return nullptr;
  return std::make_unique<PlasmaClient>(manager, bound, table);
}

}  // namespace platform::wayland
