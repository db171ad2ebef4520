/*
 * Passes a virtual-key state query to user32, narrowing its SHORT result unchanged.
 */
#include <windows.h>

#include "platform/desktop.h"

namespace platform {

std::int16_t GetAsyncKeyState(std::int32_t virtualKey) {
  return static_cast<std::int16_t>(::GetAsyncKeyState(virtualKey));
}

}  // namespace platform
