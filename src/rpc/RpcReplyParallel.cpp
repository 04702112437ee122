// A large reply's result decoded element by element on threads of their own: the answer
// of a big day holds two packets of some 26 MB each, and the machine is otherwise idle
// while the client waits for them. The attempt answers only what it can be sure the
// sequential decode answers; anything else goes back to that decode, which then
// answers or raises as it always has.
//
// Why a body whose parts all decode is one the sequential decode takes, with the same
// values. The scan tells strings from the rest as the parser does on valid JSON, and a
// value that parses alone leaves the scan outside any string and at the depth where it
// entered, so on the text around the large elements the scan reads the same whether
// they are there or replaced by `null`. That reduced text must parse too, and on valid
// JSON the scan and the parser agree: what the scan took for the top-level member
// `result` and its elements the parser takes for them, and each `null` stands where an
// element stood. One valid value put in place of another leaves valid JSON valid, so
// the body is valid, and its events are those of the reduced text with each `null`'s
// replaced by its element's. The envelope then reads the same members with the same
// values; counting the `result` members tells that no other one (written with an
// escape, or a later one, which would win) took the place of the one cut apart. Each
// element decodes as it would inside the array, since all the result's decoder brings
// to an element is its path and its depth, which the element's decoder is given. A
// fault anywhere sends the body back, so the order in which the sequential decode
// meets faults never has to be repeated here.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/JsonElementSpans.h"
#include "platform/JsonEvents.h"
#include "platform/PacketSlices.h"
#include "platform/Slices.h"
#include "platform/TypedJsonReader.h"
#include "rpc/RpcReplyDecode.h"

namespace rg::reply_decode {
namespace {

using Spans = std::vector<std::string_view>;

// A packet's rows in slices of their own too: a day's answer has two large packets and
// the machine more threads than that.
std::optional<Variant> DecodeElement(std::string_view text, size_t index) {
  if (text.starts_with(kByteOrderMark)) return std::nullopt;
  const std::string path = "$.result[" + std::to_string(index) + "]";
  if (std::optional<Variant> packet = DecodePacketInSlices(text, path, 1)) return packet;
  TypedJsonReader reader(path, 1);
  if (!ReadJsonEvents(text, reader) || reader.Failed()) return std::nullopt;
  return reader.Take();
}

std::optional<Decoded> DecodeEnvelope(std::string_view text, int64_t expectedId,
                                      const std::string& method) {
  try {
    return DecodeInOrder(text, expectedId, method);
  } catch (const Exception&) {
    return std::nullopt;  // the whole body raises it, or a fault of the text itself
  }
}

std::vector<size_t> LargeElements(const Spans& elements, size_t largeElementBytes) {
  std::vector<size_t> large;
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i].size() >= largeElementBytes) large.push_back(i);
  return large;
}

// Each large element on a thread of its own but the largest, which the calling thread
// decodes once it has started the others and run `meanwhile`: it would only wait, and a
// thread of its own decodes slower than it (its heap is new and grows a page at a time).
std::vector<std::optional<Variant>> DecodeLargeElements(const Spans& elements,
                                                        const std::vector<size_t>& large,
                                                        const std::function<void()>& meanwhile) {
  // The slices in decoding order: the largest first, as the calling thread takes the first.
  std::vector<size_t> order(large.size());
  for (size_t k = 0; k < large.size(); ++k) order[k] = k;
  std::swap(order[0], *std::max_element(order.begin(), order.end(), [&](size_t a, size_t b) {
              return elements[large[a]].size() < elements[large[b]].size();
            }));
  std::vector<std::optional<Variant>> decoded = RunSlices(large.size(), [&](size_t slice) {
    if (slice == 0) meanwhile();
    return DecodeElement(elements[large[order[slice]]], large[order[slice]]);
  });
  std::vector<std::optional<Variant>> values(large.size());
  for (size_t slice = 0; slice < large.size(); ++slice)
    values[order[slice]] = std::move(decoded[slice]);
  return values;
}

// The result of the reduced text with the elements in place of their placeholders;
// nothing when it has not the shape the scan saw, which no valid body gives.
std::optional<Variant> WithElements(Variant result, size_t length, const std::vector<size_t>& large,
                                    std::vector<std::optional<Variant>> values) {
  if (!result.IsArray() || result.ArrayLength() != length) return std::nullopt;
  VariantArray items;
  items.reserve(length);
  size_t next = 0;  // of the large elements
  for (size_t i = 0; i < length; ++i) {
    if (next == large.size() || large[next] != i) {
      items.push_back(result.ReleaseElement(i));
      continue;
    }
    if (!result[i].IsNull()) return std::nullopt;
    items.push_back(std::move(*values[next++]));
  }
  return Variant(std::move(items));
}

}  // namespace

std::optional<RemoteReply> DecodeInParallel(std::string_view body, int64_t expectedId,
                                            const std::string& method, size_t largeElementBytes) {
  if (body.size() / 2 < largeElementBytes) return std::nullopt;
  const std::optional<Spans> elements = ElementsOfMemberArray(body, "result");
  if (!elements) return std::nullopt;
  const std::vector<size_t> large = LargeElements(*elements, largeElementBytes);
  if (large.size() < 2) return std::nullopt;

  std::optional<Decoded> envelope;
  std::vector<std::optional<Variant>> values = DecodeLargeElements(*elements, large, [&] {
    Spans largeSpans;
    for (size_t i : large) largeSpans.push_back((*elements)[i]);
    envelope = DecodeEnvelope(WithSpansReplaced(body, largeSpans, "null"), expectedId, method);
  });
  if (!envelope || envelope->resultMembers != 1) return std::nullopt;
  for (const std::optional<Variant>& value : values)
    if (!value) return std::nullopt;
  if (!envelope->replyIsResult) return std::move(envelope->reply);  // a fault
  std::optional<Variant> result =
      WithElements(std::move(envelope->reply.result), elements->size(), large, std::move(values));
  if (!result) return std::nullopt;
  envelope->reply.result = std::move(*result);
  return std::move(envelope->reply);
}

}  // namespace rg::reply_decode
