// Whatever bytes arrive, a packet decoded in slices of rows is the packet the whole
// reader makes of the same text, and a text the whole reader refuses is never answered
// in slices. A row makes a slice here, so that the fuzzer's small packets are cut too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Errors.h"
#include "platform/JsonEvents.h"
#include "platform/PacketSlices.h"
#include "platform/TypedJson.h"
#include "platform/TypedJsonReader.h"

namespace {

constexpr rg::RowSlicing kSmallSlices{1, 3};

std::optional<std::string> Whole(std::string_view text) {
  rg::TypedJsonReader reader("$.result[0]", 1);
  if (!rg::ReadJsonEvents(text, reader)) return std::nullopt;
  try {
    return rg::EncodeTypedJson(reader.Take());
  } catch (const rg::Exception&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<rg::Variant> sliced =
      rg::DecodePacketInSlices(text, "$.result[0]", 1, kSmallSlices);
  if (!sliced) return 0;
  const std::string inSlices = rg::EncodeTypedJson(*sliced);
  const std::optional<std::string> whole = Whole(text);
  if (whole != inSlices) {
    std::fprintf(stderr, "packet slices fuzz finding:\n whole: %s\n in slices: %s\n",
                 whole ? whole->c_str() : "(refused)", inSlices.c_str());
    std::abort();
  }
  return 0;
}
