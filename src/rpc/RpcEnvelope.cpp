#include "rpc/RpcEnvelope.h"

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "platform/JsonTree.h"
#include "platform/TypedJson.h"
#include "platform/TypedJsonReader.h"
#include "rpc/RpcRequestDecode.h"

namespace rg {
namespace {

using nlohmann::json;

std::string IdOf(const json* id) {
  if (!id || !(id->is_number_integer() || id->is_string())) return "null";
  return id->dump();
}

[[noreturn]] void Invalid(const std::string& idJson, const std::string& why) {
  throw RpcRequestError(rpc_code::kInvalidRequest, idJson, "Invalid request: " + why);
}

// Splits "PLA08000.rdmRetGeral.MontaPrevReti" at its last full stop.
void SplitMethod(const std::string& wire, RpcRequest& request) {
  const size_t dot = wire.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == wire.size())
    Invalid(request.idJson, "the method must read SERVER.CLASS.METHOD");
  request.serverName = wire.substr(0, dot);
  request.method = wire.substr(dot + 1);
}

// Each element of the params array goes to a typed reader of its own as the text
// streams by, so a generation's rows are decoded once, straight into their packet. A
// value that is not an array is only followed to its end.
class ParamsReader final : public JsonContainerReader<ParamsReader, JsonContainer::Array> {
 public:
  bool IsArray() const { return array_; }
  std::deque<TypedJsonReader>& Values() { return values_; }

  void Key(std::string_view key) override {
    if (array_ && depth_ > 1) values_.back().Key(key);
  }

 private:
  friend JsonContainerReader;
  template <typename Forward>
  void On(Step step, const Forward& forward, bool arrayStarts = false) {
    const bool first = !started_;
    started_ = true;
    if (first) array_ = arrayStarts;
    const int outer = depth_;
    depth_ += step == Step::Open ? 1 : step == Step::Close ? -1 : 0;
    // The array's own start and end belong to no element.
    if (!array_ || first || depth_ == 0) return;
    if (outer == 1) values_.emplace_back("$.params[" + std::to_string(values_.size()) + "]");
    forward(values_.back());
  }

  std::deque<TypedJsonReader> values_;
  int depth_ = 0;
  bool started_ = false;
  bool array_ = false;
};

// The members of a request as they were read; the small ones as trees. A member given
// twice keeps its last value, as a JSON tree would.
struct RequestParts {
  std::optional<JsonTreeBuilder> id, version, method, byref;
  std::optional<ParamsReader> params;
  int paramsMembers = 0;

  JsonObjectRouter Router() {
    return JsonObjectRouter([this](std::string_view key) -> JsonEvents* {
      if (key == "id") return &id.emplace();
      if (key == "jsonrpc") return &version.emplace();
      if (key == "method") return &method.emplace();
      if (key == "byref") return &byref.emplace();
      if (key != "params") return nullptr;
      ++paramsMembers;
      return &params.emplace();
    });
  }
};

const json* TreeOf(std::optional<JsonTreeBuilder>& member) {
  return member ? &member->Tree() : nullptr;
}

void DecodeParams(ParamsReader* params, RpcRequest& request) {
  if (!params) return;
  if (!params->IsArray()) Invalid(request.idJson, "params must be an array");
  request.args.reserve(params->Values().size());
  for (TypedJsonReader& value : params->Values()) {
    try {
      request.args.push_back({value.Take()});
    } catch (const EJsonError& e) {
      throw RpcRequestError(rpc_code::kInvalidParams, request.idJson, e.what());
    }
  }
}

void DecodeByRef(const json* byref, RpcRequest& request) {
  if (!byref) return;
  if (!byref->is_array()) Invalid(request.idJson, "byref must be an array");
  for (const json& position : *byref) {
    if (!position.is_number_integer() || position.get<int64_t>() < 1 ||
        position.get<int64_t>() > static_cast<int64_t>(request.args.size()))
      Invalid(request.idJson, "byref must list 1-based positions of params");
    request.args[position.get<size_t>() - 1].byRef = true;
  }
}

}  // namespace

std::string WireMethodName(const std::string& serverName, const std::string& method) {
  return serverName + "." + method;
}

// Written as text, keys in the order the library would sort them: a day's generation
// would otherwise be held twice, once as values and once as a JSON tree.
std::string EncodeRequest(int64_t id, const std::string& serverName, const std::string& method,
                          const std::vector<RemoteArg>& args) {
  std::string out = "{";
  bool anyByRef = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].byRef) continue;
    out += anyByRef ? "," : R"("byref":[)";
    out += std::to_string(i + 1);
    anyByRef = true;
  }
  if (anyByRef) out += "],";
  try {
    out += R"("id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","method":)";
    AppendTypedJson(out, Variant(WireMethodName(serverName, method)));
  } catch (const EJsonError& e) {
    throw ETransportError(ErrorText(ErrorCode::CallNotEncodable, {method, e.what()}));
  }
  out += R"(,"params":[)";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ',';
    try {
      AppendTypedJson(out, args[i].value);
    } catch (const EJsonError& e) {
      throw ETransportError(
          ErrorText(ErrorCode::ArgumentNotEncodable, {std::to_string(i + 1), method, e.what()}));
    }
  }
  out += "]}";
  return out;
}

namespace request_decode {

// Read as the text streams through the parser: a day's generation is never held as a
// JSON tree next to its values.
Decoded DecodeInOrder(std::string_view body) {
  RequestParts parts;
  JsonObjectRouter reader = parts.Router();
  if (!ReadJsonEvents(body, reader))
    throw RpcRequestError(rpc_code::kParseError, "null", "Parse error: the body is not JSON");
  if (!reader.IsObject()) Invalid("null", "the body must be one JSON object");
  RpcRequest request;
  request.idJson = IdOf(TreeOf(parts.id));
  if (request.idJson == "null") Invalid("null", "the id must be a number or a text");
  const json* version = TreeOf(parts.version);
  if (!version || *version != "2.0") Invalid(request.idJson, "jsonrpc must be \"2.0\"");
  const json* method = TreeOf(parts.method);
  if (!method || !method->is_string()) Invalid(request.idJson, "the method must be a text");
  SplitMethod(method->get<std::string>(), request);
  DecodeParams(parts.params ? &*parts.params : nullptr, request);
  DecodeByRef(TreeOf(parts.byref), request);
  return {std::move(request), parts.paramsMembers};
}

RpcRequest DecodeRequest(std::string_view body, size_t largeParamBytes, RowSlicing slicing) {
  if (std::optional<RpcRequest> request = DecodeInParallel(body, largeParamBytes, slicing))
    return std::move(*request);
  return DecodeInOrder(body).request;
}

}  // namespace request_decode

RpcRequest DecodeRequest(std::string_view body) {
  return request_decode::DecodeRequest(body, request_decode::kLargeParamBytes, DefaultRowSlicing());
}

// The answer is written as text from the start: a day's packets would otherwise be held
// twice, once as values and once as a JSON tree.
std::string EncodeReply(const std::string& idJson, RemoteReply reply) {
  if (reply.result.IsFault())
    return EncodeErrorReply(idJson, rpc_code::kServerFault, reply.result.FaultText());
  try {
    std::string out = R"({"id":)" + json::parse(idJson).dump() + R"(,"jsonrpc":"2.0")";
    if (!reply.refs.empty()) {
      out += R"(,"refs":{)";
      bool first = true;
      for (const auto& [position, value] : reply.refs) {
        out += first ? "\"" : ",\"";
        first = false;
        out += std::to_string(position) + "\":";
        AppendTypedJson(out, value);
      }
      out += '}';
    }
    out += R"(,"result":)";
    if (reply.resultJson.empty()) {
      AppendTypedJson(out, reply.result);
      out += '}';
      return out;
    }
    // The envelope goes in front of the written result rather than the result after it.
    reply.resultJson.insert(0, out);
    reply.resultJson += '}';
    return std::move(reply.resultJson);
  } catch (const json::exception& e) {
    throw EJsonError(ErrorText(ErrorCode::AnswerNotEncodable, {e.what()}));
  }
}

RemoteReply WithResultValues(RemoteReply reply) {
  if (!reply.resultJson.empty())
    reply.result = DecodeTypedJson(std::exchange(reply.resultJson, {}));
  return reply;
}

std::string EncodeErrorReply(const std::string& idJson, int code, const std::string& message) {
  json answer = {{"jsonrpc", "2.0"},
                 {"id", json::parse(idJson)},
                 {"error", {{"code", code}, {"message", message}}}};
  // A message from a faulty module may hold bytes that are not UTF-8; replace them
  // rather than fail the whole answer.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace rg
