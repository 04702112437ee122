// Whatever bytes arrive, the decode that takes a large result apart answers what the
// decode in one go answers: the same values, or the same error in the same words. Every
// element of a few bytes counts as large here, so that the fuzzer's small bodies are
// cut apart too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Errors.h"
#include "platform/TypedJson.h"
#include "rpc/RpcReplyDecode.h"

namespace {

constexpr size_t kLarge = 4;

std::string Outcome(const std::function<rg::RemoteReply()>& decode) {
  try {
    const rg::RemoteReply reply = decode();
    if (reply.result.IsFault()) return "fault " + reply.result.FaultText();
    std::string text = "result " + rg::EncodeTypedJson(reply.result);
    for (const auto& [position, value] : reply.refs)
      text += " ref " + std::to_string(position) + " " + rg::EncodeTypedJson(value);
    return text;
  } catch (const rg::Exception& e) {
    return "error " + std::to_string(static_cast<int>(e.Code())) + " " + e.Message() + " " +
           e.Detail();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string inOrder =
      Outcome([&] { return rg::reply_decode::DecodeInOrder(body, 9, "M").reply; });
  const std::string both =
      Outcome([&] { return rg::reply_decode::DecodeReply(body, 9, "M", kLarge); });
  if (both != inOrder) {
    std::fprintf(stderr, "reply decode fuzz finding:\n in order: %s\n in parallel: %s\n",
                 inOrder.c_str(), both.c_str());
    std::abort();
  }
  return 0;
}
