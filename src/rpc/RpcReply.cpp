// The client's half of the envelope: a reply is read as it streams through the parser,
// its result and by-reference values decoded straight into their values, so a large
// answer is never held as a JSON tree too.
#include <charconv>
#include <deque>
#include <optional>

#include "platform/Errors.h"
#include "platform/JsonTree.h"
#include "platform/TypedJsonReader.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/RpcReplyDecode.h"

namespace rg {
namespace {

using nlohmann::json;

[[noreturn]] void Unreadable(const std::string& method, const std::string& why) {
  throw ETransportError(ErrorCode::AnswerUnreadable, method + ": " + why);
}

int RefPosition(const std::string& key, const std::string& method) {
  int position = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), position);
  if (error != std::errc() || end != key.data() + key.size() || position < 1)
    Unreadable(method, "refs key \"" + key + "\" is not a 1-based position");
  return position;
}

Variant DecodeValue(TypedJsonReader& reader, const std::string& method) {
  try {
    return reader.Take();
  } catch (const EJsonError& e) {
    Unreadable(method, e.what());
  }
}

RemoteReply FaultReply(const json& error, const std::string& method) {
  if (!error.is_object()) Unreadable(method, "the error is not an object");
  auto code = error.find("code");
  auto message = error.find("message");
  if (message == error.end() || !message->is_string())
    Unreadable(method, "the error has no message");
  const int64_t value = code != error.end() && code->is_number_integer() ? code->get<int64_t>() : 0;
  // Only a method's own failure is the caller's business; a refused request means the
  // two ends disagree about the protocol, which no screen can handle.
  if (value != rpc_code::kServerFault)
    throw ETransportError(ErrorCode::CallRefused, method + ": " + message->get<std::string>() +
                                                      " (code " + std::to_string(value) + ")");
  return {Variant::Fault(message->get<std::string>()), {}};
}

// The members of a reply as they were read. A member given twice keeps its last value,
// as a JSON tree would.
struct ReplyParts {
  std::optional<JsonTreeBuilder> id;
  std::optional<JsonTreeBuilder> error;
  std::optional<TypedJsonReader> result;
  std::optional<JsonObjectRouter> refs;
  std::deque<std::pair<std::string, TypedJsonReader>> refValues;
  int resultMembers = 0;

  JsonObjectRouter Router() {
    return JsonObjectRouter([this](std::string_view key) -> JsonEvents* {
      if (key == "id") return &id.emplace();
      if (key == "error") return &error.emplace();
      if (key == "result") {
        ++resultMembers;
        return &result.emplace("$.result");
      }
      if (key != "refs") return nullptr;
      refValues.clear();
      return &refs.emplace([this](std::string_view member) -> JsonEvents* {
        const std::string position(member);
        return &refValues.emplace_back(position, TypedJsonReader("$.refs." + position)).second;
      });
    });
  }
};

}  // namespace

namespace reply_decode {

Decoded DecodeInOrder(std::string_view body, int64_t expectedId, const std::string& method) {
  ReplyParts parts;
  JsonObjectRouter reply = parts.Router();
  if (!ReadJsonEvents(body, reply)) Unreadable(method, "it is not JSON");
  if (!reply.IsObject()) Unreadable(method, "it is not a JSON object");
  const json* id = parts.id ? &parts.id->Tree() : nullptr;
  const bool sameId = id && id->is_number_integer() && id->get<int64_t>() == expectedId;
  if (!sameId) {
    // A request the server could not read at all comes back with a null id.
    if (parts.error && id && id->is_null())
      return {FaultReply(parts.error->Tree(), method), parts.resultMembers};
    Unreadable(method, "it answers request " + (id ? id->dump() : std::string("(none)")) +
                           ", not " + std::to_string(expectedId));
  }
  if (parts.error) return {FaultReply(parts.error->Tree(), method), parts.resultMembers};
  if (!parts.result) Unreadable(method, "it has neither result nor error");

  Decoded decoded{{DecodeValue(*parts.result, method), {}}, parts.resultMembers, true};
  if (parts.refs) {
    if (!parts.refs->IsObject()) Unreadable(method, "refs is not an object");
    for (auto& [key, value] : parts.refValues)
      decoded.reply.refs[RefPosition(key, method)] = DecodeValue(value, method);
  }
  return decoded;
}

RemoteReply DecodeReply(std::string_view body, int64_t expectedId, const std::string& method,
                        size_t largeElementBytes) {
  if (std::optional<RemoteReply> reply =
          DecodeInParallel(body, expectedId, method, largeElementBytes))
    return std::move(*reply);
  return DecodeInOrder(body, expectedId, method).reply;
}

}  // namespace reply_decode

RemoteReply DecodeReply(std::string_view body, int64_t expectedId, const std::string& method) {
  return reply_decode::DecodeReply(body, expectedId, method, reply_decode::kLargeElementBytes);
}

}  // namespace rg
