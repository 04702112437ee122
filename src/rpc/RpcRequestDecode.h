#pragma once
// Inside the server's decode of a request (DecodeRequest in RpcEnvelope.h): the
// sequential decode, and the one that decodes a large packet among the params in slices
// of rows on threads of their own, with the sizes from which that is tried given, so
// that small bodies can be sent both ways.
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/PacketSlices.h"
#include "rpc/RpcEnvelope.h"

namespace rg::request_decode {

// A generation's packet of some 23 MB takes a thread a tenth of a second; a param of
// less than this is not worth the scan.
constexpr size_t kLargeParamBytes = size_t{2} << 20;

// What the sequential decode found.
struct Decoded {
  RpcRequest request;
  int paramsMembers = 0;  // how many the body has; the last one is the one read
};

// Raises as DecodeRequest does.
Decoded DecodeInOrder(std::string_view body);

// Nothing when the body is left to the sequential decode: it has no large param, a large
// param is not a packet worth slicing, or anything in it is not as a good request has it
// (text that is not JSON, a second params, a value that does not decode). Never raises
// for the body's sake.
std::optional<RpcRequest> DecodeInParallel(std::string_view body, size_t largeParamBytes,
                                           RowSlicing slicing);

RpcRequest DecodeRequest(std::string_view body, size_t largeParamBytes, RowSlicing slicing);

}  // namespace rg::request_decode
