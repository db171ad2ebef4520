#pragma once
// Owning XCB replies. An error reply is normal here: a window may die between
// any two requests, so a failed request yields nullptr and its error is freed.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace platform::x11 {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Await(connection, cookie, xcb_query_tree_reply) and the like.
template <typename Cookie, typename ReplyFunction>
auto Await(xcb_connection_t* connection, Cookie cookie, ReplyFunction replyFunction) {
  xcb_generic_error_t* error = nullptr;
  auto* raw = replyFunction(connection, cookie, &error);
  std::free(error);
  return Reply<std::remove_pointer_t<decltype(raw)>>(raw);
}

}  // namespace platform::x11
