#pragma once
// Inside the decode of a reply (DecodeReply in RpcEnvelope.h): the sequential decode, and
// the one that decodes the large elements of a large result on threads of their own,
// with the size from which an element counts as large given, so that small bodies can
// be sent both ways.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rpc/RemoteCall.h"

namespace rg::reply_decode {

// A thread is worth starting for an element that takes some 10 ms to decode. Bodies of
// less than two such elements are not even looked at.
constexpr size_t kLargeElementBytes = size_t{2} << 20;

// What the sequential decode found.
struct Decoded {
  RemoteReply reply;
  int resultMembers = 0;       // how many the body has; the last one is the one read
  bool replyIsResult = false;  // not a fault's
};

// Raises as DecodeReply does.
Decoded DecodeInOrder(std::string_view body, int64_t expectedId, const std::string& method);

// Nothing when the body is left to the sequential decode: it is small, its result has
// fewer than two large elements, or anything in it is not as a good reply has it (text
// that is not JSON, another id, a second result, a value that does not decode). Never
// raises for the body's sake.
std::optional<RemoteReply> DecodeInParallel(std::string_view body, int64_t expectedId,
                                            const std::string& method, size_t largeElementBytes);

RemoteReply DecodeReply(std::string_view body, int64_t expectedId, const std::string& method,
                        size_t largeElementBytes);

}  // namespace rg::reply_decode
