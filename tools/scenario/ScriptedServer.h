#pragma once
// The application server as a scenario scripts it: per module and method a list of
// replies, answered in order, the last one repeating.
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "host/NetConnection.h"
#include "platform/Variant.h"
#include "sql/SqlParams.h"

namespace rg::scenario {

struct ScriptedReply {
  enum class Kind { Result, Fault, Unreachable };
  Kind kind = Kind::Result;
  Variant result;
  std::map<int, Variant> refs;  // by 1-based argument position
  std::string fault;
};

// {"result": V, "refs": {"1": V}}, {"fault": "text"}, {"unreachable": true}, or any other
// value V as short for {"result": V}. Raises MalformedScenario naming the path.
ScriptedReply ParseReply(const nlohmann::json& json, const std::string& path);

class ReplyQueue {
 public:
  explicit ReplyQueue(std::vector<ScriptedReply> replies);
  // The next reply; once the list is used up its last reply answers every further call.
  const ScriptedReply& Take();

 private:
  std::vector<ScriptedReply> replies_;
  size_t next_ = 0;
};

// Module name ("PLA08000.rdmRetGeral") -> method -> replies. Method names ignore letter
// case, as late-bound calls on the server do.
using MethodReplies = std::map<std::string, ReplyQueue, SqlNameLess>;
using ServerScript = std::map<std::string, MethodReplies>;

// The object under "server" (without the embedded form). A single reply or a non-empty
// list per method.
ServerScript ParseServerScript(const nlohmann::json& json, const std::string& path);

class ScriptedServer {
 public:
  using LineSink = std::function<void(const std::string&)>;

  ScriptedServer(ServerScript script, LineSink sink);

  // Prints the call and answers it. An unscripted method answers the fault "not
  // scripted"; an unreachable reply raises ETransportError naming host and port.
  RemoteReply Answer(const std::string& serverName, const std::string& method,
                     const std::vector<RemoteArg>& args, const std::string& host, int port);

 private:
  ServerScript script_;
  LineSink sink_;
};

}  // namespace rg::scenario
