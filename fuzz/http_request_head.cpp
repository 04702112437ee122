// Whatever bytes a client sends as a request head, the server's reader either refuses
// them with a status or answers a head whose views lie inside the bytes it was given:
// a reader that could point past its input would let a request reach into the next.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "appserver/rpc/HttpRequestParser.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  if (part.empty()) return true;
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  const rg::HttpHeadParse parse = rg::ParseRequestHead(head);
  if (!parse.Ok()) {
    if (parse.errorStatus < 400 || parse.errorStatus > 599) std::abort();
    return 0;
  }
  if (!Inside(parse.head.method, head) || !Inside(parse.head.target, head)) std::abort();
  for (const auto& [name, value] : parse.head.headers)
    if (name.empty() || !Inside(name, head) || !Inside(value, head)) std::abort();
  if (parse.head.method.empty() || parse.head.target.empty()) std::abort();
  return 0;
}
