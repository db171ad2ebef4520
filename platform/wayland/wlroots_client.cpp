// zwlr_foreign_toplevel_manager_v1: each toplevel arrives as a handle object
// whose title, app_id and state come in batches closed by `done`; `closed`
// ends it. The facts of a batch reach the table only at `done`, so a lookup
// never sees a half-changed toplevel.
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/wayland/protocol_clients.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

namespace platform::wayland {

namespace {

class WlrootsClient;

// State for one toplevel, and the data pointer its proxy's listener receives. `client` leads the
// static callbacks back to the table. `pending` gathers the batch until `done` and is never reset
// between batches, so a batch that resends only the state keeps the earlier title and app_id, and
// each Publish carries complete facts.
struct WlrToplevel {
  WlrootsClient* client = nullptr;
  zwlr_foreign_toplevel_handle_v1* proxy = nullptr;
  Handle handle = 0;
  ToplevelFacts pending;
};

class WlrootsClient final : public ProtocolClient {
 public:
  WlrootsClient(zwlr_foreign_toplevel_manager_v1* manager, ToplevelTable& table)
      : manager_(manager), table_(table) {
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
  }

  ~WlrootsClient() override {
    // Proxies are destroyed before the map frees their WlrToplevel objects. `manager_` is null
    // here if OnFinished already destroyed it.
    for (auto& [handle, toplevel] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(toplevel->proxy);
    if (manager_ != nullptr) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
  }

  // True only means the close request was sent for a live proxy. The compositor reports the
  // outcome later through `closed`.
  bool RequestClose(Handle handle) override {
    auto it = toplevels_.find(handle);
    if (it == toplevels_.end()) return false;
    zwlr_foreign_toplevel_handle_v1_close(it->second->proxy);
    return true;
  }

 private:
  static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* proxy) {
    auto* self = static_cast<WlrootsClient*>(data);
    const Handle handle = self->table_.Add();
    // The table's range is used up. The proxy is destroyed untracked, so none of its events reach
    // a listener.
    if (handle == 0) {
      zwlr_foreign_toplevel_handle_v1_destroy(proxy);
      return;
    }
    auto& toplevel = self->toplevels_[handle];
    // The listener keeps the heap address, which stays put when the map rehashes, because only the
    // unique_ptr moves. The toplevel is not listed until its first `done` reaches Publish.
    toplevel = std::make_unique<WlrToplevel>(WlrToplevel{self, proxy, handle, {}});
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &kToplevelListener, toplevel.get());
  }

  static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    // The compositor will send nothing more; the toplevels it listed stay
    // until their `closed`.
    auto* self = static_cast<WlrootsClient*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(self->manager_);
    // Cleared so the destructor does not destroy the manager a second time.
    self->manager_ = nullptr;
  }

  static void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    // A null title is stored as an empty string, since assigning a null char pointer to
    // std::string is undefined.
    static_cast<WlrToplevel*>(data)->pending.title = title != nullptr ? title : "";
  }

  static void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<WlrToplevel*>(data)->pending.appId = appId != nullptr ? appId : "";
  }

  static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* toplevel = static_cast<WlrToplevel*>(data);
    // Each state event carries the full set of states, so an array without ACTIVATED means the
    // toplevel lost the focus.
    toplevel->pending.activated = false;
    toplevel->pending.minimized = false;
    // wl_array_for_each does not compile as C++ (it converts void*
    // implicitly), so the array is walked by hand.
    const auto* bytes = static_cast<const char*>(states->data);
    // Reads whole 4-byte entries only. With size 8 the loop reads offsets 0 and 4, and a trailing
    // partial entry would be skipped. memcpy avoids relying on the buffer's alignment.
    for (std::size_t offset = 0; offset + sizeof(std::uint32_t) <= states->size;
         offset += sizeof(std::uint32_t)) {
      std::uint32_t state = 0;
      std::memcpy(&state, bytes + offset, sizeof state);
      if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) toplevel->pending.activated = true;
      if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) toplevel->pending.minimized = true;
    }
  }

  static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<WlrToplevel*>(data);
    toplevel->client->table_.Publish(toplevel->handle, toplevel->pending);
  }

  static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* proxy) {
    auto* toplevel = static_cast<WlrToplevel*>(data);
    // `self` is read first because erasing the map entry frees `*toplevel`.
    WlrootsClient* self = toplevel->client;
    self->table_.Remove(toplevel->handle);
    zwlr_foreign_toplevel_handle_v1_destroy(proxy);
    self->toplevels_.erase(toplevel->handle);  // frees *toplevel
  }

  static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{OnToplevel, OnFinished};
  // Entries follow the protocol's event order; the output and parent events are not used.
  static constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevelListener{
      OnTitle, OnAppId, kIgnored /* output_enter */, kIgnored /* output_leave */,
      OnState, OnDone,  OnClosed, kIgnored /* parent */};

  zwlr_foreign_toplevel_manager_v1* manager_;
  ToplevelTable& table_;
  std::unordered_map<Handle, std::unique_ptr<WlrToplevel>> toplevels_;
};

}  // namespace

std::unique_ptr<ProtocolClient> BindWlroots(wl_registry* registry, std::uint32_t name,
                                            std::uint32_t version, ToplevelTable& table) {
  auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
      wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                       std::min(version, kWlrootsVersion)));
  if (manager == nullptr) return nullptr;
  return std::make_unique<WlrootsClient>(manager, table);
}

}  // namespace platform::wayland
