// A generation's request decoded with its large packet's rows in slices on threads of
// their own: the server otherwise spends a tenth of a second on one thread reading it.
// The attempt answers only what it can be sure the sequential decode answers; anything
// else goes back to that decode, which then answers or raises with the codes and words
// it always has.
//
// Why a body whose parts all decode is one the sequential decode takes, with the same
// values. This is the reasoning of the reply's decode (RpcReplyParallel.cpp) with
// `params` for `result`: a value that parses alone leaves the scan outside any string
// and at the depth where it entered, so the scan reads the text around the large
// params the same whether they are there or replaced by `null`; the reduced text
// parses, so there the scan agrees with the parser, and the body, one valid value put
// in place of another, is valid JSON with the same members. Counting the `params`
// members tells that no other one (written with an escape, or a later one, which would
// win) took the place of the one cut apart, and the count of the params read that each
// `null` stands where a large one stood. The params reader brings to each element only
// its path and a reader of its own, at depth 0, which is what each large one is
// decoded with. The request's other checks (id, version, method, byref positions) read
// the same members and the same number of params in both texts.
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/JsonElementSpans.h"
#include "platform/JsonEvents.h"
#include "rpc/RpcRequestDecode.h"

namespace rg::request_decode {
namespace {

using Spans = std::vector<std::string_view>;

// Nothing unless every large param is a packet that decodes in slices.
std::optional<std::vector<Variant>> DecodeLargeParams(const Spans& params,
                                                      const std::vector<size_t>& large,
                                                      RowSlicing slicing) {
  std::vector<Variant> values;
  for (size_t i : large) {
    if (params[i].starts_with(kByteOrderMark)) return std::nullopt;
    std::optional<Variant> value =
        DecodePacketInSlices(params[i], "$.params[" + std::to_string(i) + "]", 0, slicing);
    if (!value) return std::nullopt;
    values.push_back(std::move(*value));
  }
  return values;
}

std::optional<Decoded> DecodeReduced(const std::string& text) {
  try {
    return DecodeInOrder(text);
  } catch (const Exception&) {
    return std::nullopt;  // the whole body raises it, or a fault of the text itself
  }
}

}  // namespace

std::optional<RpcRequest> DecodeInParallel(std::string_view body, size_t largeParamBytes,
                                           RowSlicing slicing) {
  if (body.size() < largeParamBytes) return std::nullopt;
  const std::optional<Spans> params = ElementsOfMemberArray(body, "params");
  if (!params) return std::nullopt;
  std::vector<size_t> large;
  Spans largeSpans;
  for (size_t i = 0; i < params->size(); ++i) {
    if ((*params)[i].size() < largeParamBytes) continue;
    large.push_back(i);
    largeSpans.push_back((*params)[i]);
  }
  if (large.empty()) return std::nullopt;

  // The reduced text first: it is small, and a request it refuses needs no slices.
  std::optional<Decoded> reduced = DecodeReduced(WithSpansReplaced(body, largeSpans, "null"));
  if (!reduced || reduced->paramsMembers != 1) return std::nullopt;
  std::vector<RemoteArg>& args = reduced->request.args;
  if (args.size() != params->size()) return std::nullopt;
  for (size_t i : large)
    if (!args[i].value.IsNull()) return std::nullopt;
  std::optional<std::vector<Variant>> values = DecodeLargeParams(*params, large, slicing);
  if (!values) return std::nullopt;
  for (size_t k = 0; k < large.size(); ++k) args[large[k]].value = std::move((*values)[k]);
  return std::move(reduced->request);
}

}  // namespace rg::request_decode
