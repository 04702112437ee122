#include "rpc/RpcEnvelope.h"

#include "platform/TypedJson.h"
#include "platform/TypedJsonValue.h"

namespace rg {
namespace {

using nlohmann::json;

std::string IdOf(const json& request) {
  auto id = request.find("id");
  if (id == request.end() || !(id->is_number_integer() || id->is_string())) return "null";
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

void DecodeParams(const json& j, RpcRequest& request) {
  auto params = j.find("params");
  if (params == j.end()) return;
  if (!params->is_array()) Invalid(request.idJson, "params must be an array");
  request.args.reserve(params->size());
  for (size_t i = 0; i < params->size(); ++i) {
    try {
      request.args.push_back({FromTypedJson((*params)[i], "$.params[" + std::to_string(i) + "]")});
    } catch (const EJsonError& e) {
      throw RpcRequestError(rpc_code::kInvalidParams, request.idJson, e.what());
    }
  }
}

void DecodeByRef(const json& j, RpcRequest& request) {
  auto byref = j.find("byref");
  if (byref == j.end()) return;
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
  } catch (const json::exception& e) {
    throw ETransportError("The call of " + method + " cannot be sent: " + e.what());
  }
  out += R"(,"params":[)";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ',';
    try {
      AppendTypedJson(out, args[i].value);
    } catch (const EJsonError& e) {
      throw ETransportError("Argument " + std::to_string(i + 1) + " of " + method +
                            " cannot be sent: " + e.what());
    } catch (const json::exception& e) {
      throw ETransportError("The call of " + method + " cannot be sent: " + e.what());
    }
  }
  out += "]}";
  return out;
}

RpcRequest DecodeRequest(std::string_view body) {
  const json j = json::parse(body, nullptr, false);
  if (j.is_discarded())
    throw RpcRequestError(rpc_code::kParseError, "null", "Parse error: the body is not JSON");
  if (!j.is_object()) Invalid("null", "the body must be one JSON object");
  RpcRequest request;
  request.idJson = IdOf(j);
  if (request.idJson == "null") Invalid("null", "the id must be a number or a text");
  auto version = j.find("jsonrpc");
  if (version == j.end() || *version != "2.0") Invalid(request.idJson, "jsonrpc must be \"2.0\"");
  auto method = j.find("method");
  if (method == j.end() || !method->is_string())
    Invalid(request.idJson, "the method must be a text");
  SplitMethod(method->get<std::string>(), request);
  DecodeParams(j, request);
  DecodeByRef(j, request);
  return request;
}

// The answer is written as text from the start: a day's packets would otherwise be held
// twice, once as values and once as a JSON tree.
std::string EncodeReply(const std::string& idJson, const RemoteReply& reply) {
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
    AppendTypedJson(out, reply.result);
    out += '}';
    return out;
  } catch (const json::exception& e) {
    throw EJsonError(std::string("The answer cannot be sent: ") + e.what());
  }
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
