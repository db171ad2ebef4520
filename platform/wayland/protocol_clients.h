#pragma once
// The two window-list protocols behind Connection. Each binds its manager
// global, turns the compositor's events into ToplevelTable calls and sends
// close requests. Internal to platform/wayland.
#include <cstdint>
#include <memory>

#include "platform/wayland/connection.h"

struct wl_registry;

namespace platform::wayland {

// Highest versions this code knows; a compositor may offer less.
inline constexpr std::uint32_t kWlrootsVersion = 3;
inline constexpr std::uint32_t kPlasmaVersion = 16;
// Plasma's windows tell their geometry from this version on.
inline constexpr std::uint32_t kPlasmaGeometryVersion = 6;

std::unique_ptr<ProtocolClient> BindWlroots(wl_registry* registry, std::uint32_t name,
                                            std::uint32_t version, ToplevelTable& table);
std::unique_ptr<ProtocolClient> BindPlasma(wl_registry* registry, std::uint32_t name,
                                           std::uint32_t version, ToplevelTable& table);

// A listener entry for an event the code has no use for. libwayland calls
// every entry of a listener without checking for null, so each must exist.
template <typename... Args>
using EventFn = void (*)(void*, Args...);
struct IgnoredEvent {
  template <typename... Args>
  constexpr operator EventFn<Args...>() const {  // NOLINT: converts to any event's type
    return [](void*, Args...) {};
  }
};
inline constexpr IgnoredEvent kIgnored;

}  // namespace platform::wayland
