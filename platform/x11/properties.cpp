/*
 * Reads the properties a window lookup matches on and decodes them into UTF-8 text and flags.
 * RequestTexts sends four get_property requests for one window, and ReceiveTexts awaits them in
 * the same order and builds a WindowTexts from the replies. Bytes and Items32 view format-8 and
 * format-32 payloads and return empty for a null reply or any other format, so every decoder
 * accepts the nullptr that a dead window's failed request leaves behind.
 */
#include "platform/x11/properties.h"

#include <string_view>

#include "platform/x11/reply.h"
#include "platform/x11/text.h"

namespace platform::x11 {

namespace {

// 64 KiB of title is more than any window shows; the lookups compare whole
// strings, so a longer title simply matches no rule.
constexpr std::uint32_t kTextLongs = 16384;

// Delete is 0 so the property stays, and the offset is 0. Longs counts 32-bit units, so kTextLongs
// of 16384 asks for at most 65536 bytes.
xcb_get_property_cookie_t Request(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t property, std::uint32_t longs) {
  return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

}  // namespace

// The xcb accessors take non-const pointers, hence the casts. A negative length is clamped to
// zero.
std::string_view Bytes(const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 8) return {};
  const auto* data =
      static_cast<const char*>(xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply)));
  const int length = xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(reply));
  return {data, static_cast<std::size_t>(length > 0 ? length : 0)};
}

// A property that does not exist still gets a reply, with type None rather than an error. A
// non-null reply alone does not prove the property is set.
bool HasProperty(const xcb_get_property_reply_t* reply) {
  return reply != nullptr && reply->type != XCB_NONE;
}

// WM_CLASS is capped at 1024 longs (4 KiB) and WM_PROTOCOLS at 256 atoms. The cookies must stay in
// TextCookies field order, because the braces fill the fields in that order.
TextCookies RequestTexts(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window) {
  return {Request(connection, window, XCB_ATOM_WM_CLASS, 1024),
          Request(connection, window, atoms.netWmName, kTextLongs),
          Request(connection, window, XCB_ATOM_WM_NAME, kTextLongs),
          Request(connection, window, atoms.wmProtocols, 256)};
}

WindowTexts ReceiveTexts(xcb_connection_t* connection, const Atoms& atoms,
                         const TextCookies& cookies) {
  const auto wmClass = Await(connection, cookies.wmClass, xcb_get_property_reply);
  const auto netWmName = Await(connection, cookies.netWmName, xcb_get_property_reply);
  const auto wmName = Await(connection, cookies.wmName, xcb_get_property_reply);
  const auto protocols = Await(connection, cookies.wmProtocols, xcb_get_property_reply);
  // All four replies are awaited before the window is judged, so none of them is left unconsumed
  // when it turns out to be gone.
  WindowTexts texts;
  // Every request fails with BadWindow once the window is gone.
  texts.alive = wmClass != nullptr;
  if (!texts.alive) return texts;
  // A live window without WM_CLASS gets a reply of type None, not nullptr, so it stays alive with
  // an empty class name.
  texts.className = ResClass(wmClass.get());
  texts.title = Title(netWmName.get(), wmName.get(), atoms);
  texts.takesDeleteWindow = ListsAtom(protocols.get(), atoms.wmDeleteWindow);
  return texts;
}

// WM_CLASS holds the instance and the class, each ended by a NUL. For "xterm\0XTerm\0", firstEnd
// is 5 and the second string is cut at its NUL, giving "XTerm". With no NUL at all the result is
// empty.
std::string ResClass(const xcb_get_property_reply_t* wmClass) {
  const std::string_view bytes = Bytes(wmClass);
  const std::size_t firstEnd = bytes.find('\0');
  if (firstEnd == std::string_view::npos) return {};
  std::string_view second = bytes.substr(firstEnd + 1);
  second = second.substr(0, second.find('\0'));
  return StringToUtf8(second);
}

std::string Title(const xcb_get_property_reply_t* netWmName, const xcb_get_property_reply_t* wmName,
                  const Atoms& atoms) {
  // _NET_WM_NAME is used only when it is UTF8_STRING in format 8. Any other type or format falls
  // through to WM_NAME.
  if (netWmName != nullptr && netWmName->type == atoms.utf8String && netWmName->format == 8) {
    const std::string_view bytes = Bytes(netWmName);
    // A title is one string; some programs end it with a NUL.
    return StringToUtf8(bytes.substr(0, bytes.find('\0')));
  }
  if (wmName == nullptr || wmName->format != 8) return {};
  std::string_view bytes = Bytes(wmName);
  if (wmName->type == atoms.compoundText) return CompoundTextToUtf8(bytes.substr(0, bytes.find('\0')));
  // STRING, or UTF8_STRING from programs that set no _NET_WM_NAME.
  return StringToUtf8(bytes.substr(0, bytes.find('\0')));
}

// The value length is in bytes, so dividing by 4 gives the item count. For example, 12 bytes are
// three atoms.
std::vector<std::uint32_t> Items32(const xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 32) return {};
  auto* mutableReply = const_cast<xcb_get_property_reply_t*>(reply);
  const int length = xcb_get_property_value_length(mutableReply) / 4;
  const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(mutableReply));
  return {items, items + (length > 0 ? length : 0)};
}

bool ListsAtom(const xcb_get_property_reply_t* reply, xcb_atom_t atom) {
  // An atom that was never interned is None. Checking for it first keeps a zero item in the list
  // from matching.
  if (atom == XCB_NONE) return false;
  for (std::uint32_t item : Items32(reply)) {
    if (item == atom) return true;
  }
  return false;
}

}  // namespace platform::x11
