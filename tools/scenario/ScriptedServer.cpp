/*
 * Reads the scripted replies of a scenario and plays the application server from them.
 * ParseServerScript builds a ReplyQueue per module and method, with ParseReply decoding each
 * entry. Answer then logs a call, finds its queue, takes the next reply and returns it or throws.
 * The queues remember how far they have got, so the order of calls decides which reply a caller
 * sees.
 */
#include "tools/scenario/ScriptedServer.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/Errors.h"
#include "testsupport/Transcript.h"
#include "tools/scenario/JsonCheck.h"
#include "tools/scenario/ScenarioErrors.h"
#include "tools/scenario/ScenarioValue.h"

namespace rg::scenario {
namespace {

using nlohmann::json;

// The whole key must be a number of 1 or more: "2" gives 2, while "2x" stops before the end, "0"
// is below the range, and an empty or overflowing key sets the error.
int RefPosition(const std::string& key, const std::string& path) {
  int position = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), position);
  if (error != std::errc() || end != key.data() + key.size() || position < 1)
    throw MalformedScenario(path, "expected a 1-based argument position");
  return position;
}

std::map<int, Variant> ParseRefs(const json& j, const std::string& path) {
  if (!j.is_object()) throw MalformedScenario(path, "expected an object of argument positions");
  std::map<int, Variant> refs;
  for (const auto& [key, value] : j.items()) {
    const std::string at = At(path, key);
    refs[RefPosition(key, at)] = ScenarioValue(value, at);
  }
  return refs;
}

ScriptedReply ResultReply(const json& j, const std::string& path) {
  OnlyKeys(j, path, {"result", "refs"});
  ScriptedReply reply;
  reply.result = ScenarioValue(j["result"], At(path, "result"));
  if (j.contains("refs")) reply.refs = ParseRefs(j["refs"], At(path, "refs"));
  return reply;
}

ScriptedReply FaultReply(const json& j, const std::string& path) {
  OnlyKeys(j, path, {"fault"});
  if (!j["fault"].is_string())
    throw MalformedScenario(At(path, "fault"), "expected the fault's text");
  ScriptedReply reply;
  reply.kind = ScriptedReply::Kind::Fault;
  reply.fault = j["fault"].get<std::string>();
  return reply;
}

ScriptedReply UnreachableReply(const json& j, const std::string& path) {
  OnlyKeys(j, path, {"unreachable"});
  // Compared with the JSON value true, so false, 1 and "true" are refused instead of being read as
  // some other reply.
  if (j["unreachable"] != true) throw MalformedScenario(At(path, "unreachable"), "expected true");
  ScriptedReply reply;
  reply.kind = ScriptedReply::Kind::Unreachable;
  return reply;
}

// An array here is a list of replies, not one array result: [1, 2] answers 1 and then 2. To answer
// with the array itself, write {"result": [1, 2]} or [[1, 2]].
ReplyQueue ParseReplies(const json& j, const std::string& path) {
  if (!j.is_array()) return ReplyQueue({ParseReply(j, path)});
  if (j.empty()) throw MalformedScenario(path, "expected at least one reply");
  std::vector<ScriptedReply> replies;
  for (size_t i = 0; i < j.size(); ++i) replies.push_back(ParseReply(j[i], At(path, i)));
  return ReplyQueue(std::move(replies));
}

// Expects a Result or a Fault; Answer has thrown for Unreachable before it gets here. A fault
// travels in the result and carries no refs.
RemoteReply ToRemote(const ScriptedReply& reply) {
  if (reply.kind == ScriptedReply::Kind::Fault) return RemoteReply{Variant::Fault(reply.fault), {}};
  return RemoteReply{reply.result, reply.refs};
}

}  // namespace

// An object with none of the three keys, such as a layout packet, falls through and is read as the
// result value itself.
ScriptedReply ParseReply(const json& j, const std::string& path) {
  if (j.is_object() && j.contains("result")) return ResultReply(j, path);
  if (j.is_object() && j.contains("fault")) return FaultReply(j, path);
  if (j.is_object() && j.contains("unreachable")) return UnreachableReply(j, path);
  ScriptedReply reply;
  reply.result = ScenarioValue(j, path);
  return reply;
}

// Take indexes the list without a check, so an empty one must be refused here.
ReplyQueue::ReplyQueue(std::vector<ScriptedReply> replies) : replies_(std::move(replies)) {
  if (replies_.empty()) throw Exception("A reply list needs at least one reply");
}

// Stops moving at the last index: with replies A and B, next_ goes from 0 to 1 and stays, giving
// A, B, B. The reference points into the queue and is good only while the queue lives.
const ScriptedReply& ReplyQueue::Take() {
  const ScriptedReply& reply = replies_[next_];
  if (next_ + 1 < replies_.size()) ++next_;
  return reply;
}

ServerScript ParseServerScript(const json& j, const std::string& path) {
  if (!j.is_object()) throw MalformedScenario(path, "expected an object of server modules");
  ServerScript script;
  for (const auto& [serverName, methods] : j.items()) {
    const std::string serverPath = At(path, serverName);
    if (!methods.is_object()) throw MalformedScenario(serverPath, "expected an object of methods");
    MethodReplies& replies = script[serverName];
    for (const auto& [method, answers] : methods.items()) {
      const std::string methodPath = At(serverPath, method);
      // emplace leaves an existing entry alone and reports false, which catches two JSON keys that
      // differ only in letter case.
      if (!replies.emplace(method, ParseReplies(answers, methodPath)).second)
        throw MalformedScenario(methodPath, "the method is scripted twice (letter case ignored)");
    }
  }
  return script;
}

ScriptedServer::ScriptedServer(ServerScript script, LineSink sink)
    : script_(std::move(script)), sink_(std::move(sink)) {}

RemoteReply ScriptedServer::Answer(const std::string& serverName, const std::string& method,
                                   const std::vector<RemoteArg>& args, const std::string& host,
                                   int port) {
  // Logged before the lookup, so calls that turn out unscripted or unreachable also show.
  if (sink_) sink_(CallLine(serverName, method, args));
  // The module name must match exactly, letter case included, unlike the method name below.
  const auto server = script_.find(serverName);
  if (server == script_.end()) return RemoteReply{Variant::Fault("not scripted"), {}};
  const auto replies = server->second.find(method);
  if (replies == server->second.end()) return RemoteReply{Variant::Fault("not scripted"), {}};
  const ScriptedReply& reply = replies->second.Take();
  // Take has already moved on, so the failure uses up its reply: [{"unreachable": true}, 5] throws
  // on the first call and answers 5 from the second on.
  if (reply.kind == ScriptedReply::Kind::Unreachable)
    throw ETransportError(
        ErrorText(ErrorCode::ServerUnreachable, {host + ":" + std::to_string(port)}),
        "scripted as unreachable");
  return ToRemote(reply);
}

}  // namespace rg::scenario
