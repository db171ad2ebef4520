/*
 * Drives GNOME's pointer and keyboard over sd-bus. Start opens the user bus, creates a
 * remote-desktop session and starts it. Every later call goes through Call to that session's
 * object path, and any failure leaves a message in error_. The destructor stops a created session
 * and closes the bus.
 */
#include "remote_input.h"

#include <systemd/sd-bus.h>

#include <cstdarg>

namespace helpers {

namespace {

constexpr char kService[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kSessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";
// linux/input-event-codes.h's BTN_LEFT: buttons go by evdev code.
constexpr int kButtonLeft = 0x110;

}  // namespace

RemoteInput::~RemoteInput() {
  // Stop is sent only when CreateSession gave a path, since session_ stays empty otherwise.
  if (bus_ != nullptr && !session_.empty()) Call("Stop", "");
  sd_bus_flush_close_unref(bus_);
}

bool RemoteInput::Start() {
  if (sd_bus_open_user(&bus_) < 0) {
    error_ = "no session bus";
    return false;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* path = nullptr;
  // CreateSession on the manager object takes no arguments; its reply carries the new session's
  // object path, read as "o".
  int result = sd_bus_call_method(bus_, kService, "/org/gnome/Mutter/RemoteDesktop", kService,
                                  "CreateSession", &error, &reply, "");
  if (result >= 0) result = sd_bus_message_read(reply, "o", &path);
  // path points into the reply, so it is copied into session_ before the reply is unref'd below.
  if (result >= 0) session_ = path;
  if (result < 0) error_ = error.message != nullptr ? error.message : "CreateSession failed";
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  // Start is sent only when creation succeeded; with && a failure skips the call and keeps the
  // first error.
  return result >= 0 && Call("Start", "");
}

bool RemoteInput::MovePointerBy(double dx, double dy) {
  return Call("NotifyPointerMotionRelative", "dd", dx, dy);
}

bool RemoteInput::TapKey(unsigned keysym) {
  // The release is sent only when the press succeeded. The booleans go through the varargs as int
  // 1 and 0.
  return Call("NotifyKeyboardKeysym", "ub", keysym, 1) && Call("NotifyKeyboardKeysym", "ub", keysym, 0);
}

bool RemoteInput::SetButton(bool pressed) {
  return Call("NotifyPointerButton", "ib", kButtonLeft, pressed ? 1 : 0);
}

bool RemoteInput::Call(const char* member, const char* types, ...) {
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int result =
      sd_bus_message_new_method_call(bus_, &call, kService, session_.c_str(), kSessionInterface, member);
  if (result >= 0) {
    va_list args;
    va_start(args, types);
    result = sd_bus_message_appendv(call, types, args);
    va_end(args);
  }
  if (result >= 0) result = sd_bus_call(bus_, call, 0, &error, &reply);
  // The member name prefixes the message, e.g. "Start: " followed by the bus error, so error()
  // tells which step failed.
  if (result < 0) error_ = std::string(member) + ": " + (error.message != nullptr ? error.message : "failed");
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_error_free(&error);
  return result >= 0;
}

}  // namespace helpers
