// The composite's connection: X11 opened as before, the native sources beside
// it, one descriptor for all, and the change watch fed by both.
#include <algorithm>

#include "platform/linux/composite.h"
#include "platform/x11/x11_desktop.h"

namespace platform::composite {

namespace {

void OnXChange(void* composite) { static_cast<Composite*>(composite)->xHeard = true; }

// A source whose connection is gone would keep the set readable for ever.
void DropDeadSources(Composite& composite) {
  std::erase_if(composite.sources, [&composite](const std::unique_ptr<NativeSource>& source) {
    if (source->Alive()) return false;
    composite.events.Remove(source->fd());
    if (composite.awaited == source.get()) composite.awaited = nullptr;
    return true;
  });
}

}  // namespace

Composite& TheComposite() {
  static Composite composite;
  return composite;
}

Composite& Opened() {
  Composite& composite = TheComposite();
  if (!composite.triedToOpen) platform::OpenDesktop();
  return composite;
}

NativeSource* SourceOwning(Composite& composite, WindowHandle handle) {
  if (IsXHandle(handle)) return nullptr;
  for (const auto& source : composite.sources) {
    if (source->Owns(handle)) return source->Alive() ? source.get() : nullptr;
  }
  return nullptr;
}

void ShareXNames(Composite& composite, bool refresh) {
  if (composite.sources.empty()) return;
  if (refresh) x11::RefreshTopLevels();
  if (!x11::TopLevelNames(&composite.xNamesGeneration, &composite.xNames)) return;
  for (const auto& source : composite.sources) source->SetXNames(composite.xNames);
}

}  // namespace platform::composite

namespace platform {

using composite::Composite;
using composite::TheComposite;

bool OpenDesktop() {
  Composite& composite = TheComposite();
  const bool x = x11::OpenDesktop();
  composite.xOpened = composite.xOpened || x;
  if (!composite.triedToOpen) {
    composite.triedToOpen = true;
    composite.sources = composite::OpenNativeSources();
    if (!composite.sources.empty()) {
      composite.events.Add(x11::DesktopEventFd());
      for (const auto& source : composite.sources) composite.events.Add(source->fd());
    }
  }
  return x || !composite.sources.empty();
}

int DesktopEventFd() {
  Composite& composite = TheComposite();
  // X11 alone: its own descriptor, exactly as before there were sources.
  if (composite.sources.empty()) return x11::DesktopEventFd();
  return composite.events.fd();
}

void PumpDesktopEvents() {
  Composite& composite = TheComposite();
  x11::PumpDesktopEvents();
  bool nativeNews = false;
  for (const auto& source : composite.sources) {
    source->Dispatch();
    if (source->TakeNews()) nativeNews = true;
  }
  composite::DropDeadSources(composite);
  // A window a source just listed may be an XWayland window: X11 must know
  // it before the next lookup decides that it is a native one.
  if (nativeNews) x11::ReadServerAfresh();
  if (!composite.xHeard && !nativeNews) return;
  composite.xHeard = false;
  // Last, with every source's news handled: the handler may look windows up.
  if (composite.handler != nullptr) composite.handler(composite.context);
}

bool DesktopAlive() {
  const Composite& composite = TheComposite();
  // Quillfen's own window lives on X11: once X11 is gone, so is the desktop.
  if (composite.xOpened) return x11::DesktopAlive();
  return std::any_of(composite.sources.begin(), composite.sources.end(),
                     [](const auto& source) { return source->Alive(); });
}

void CloseDesktop() {
  Composite& composite = TheComposite();
  for (const auto& source : composite.sources) composite.events.Remove(source->fd());
  composite.sources.clear();
  composite.events.Close();
  composite.triedToOpen = false;
  composite.xOpened = false;
  composite.xNamesGeneration = 0;
  composite.xNames.clear();
  composite.awaited = nullptr;
  composite.xHeard = false;
  x11::CloseDesktop();
}

bool WatchTopLevelChanges(TopLevelChangeHandler handler, void* context) {
  Composite& composite = TheComposite();
  composite.handler = handler;
  composite.context = context;
  composite.xHeard = false;
  const bool x = x11::WatchTopLevelChanges(handler != nullptr ? composite::OnXChange : nullptr,
                                           &composite);
  return x || !composite.sources.empty();
}

}  // namespace platform
