#include "appserver/rpc/RpcRegistry.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "appserver/FaultLog.h"
#include "platform/Errors.h"
#include "rpc/RpcEnvelope.h"

namespace rg {

RpcRegistry::RpcRegistry(SlipReport onSlip) : onSlip_(std::move(onSlip)) {
  if (onSlip_) return;
  onSlip_ = [](const std::string& method, const std::exception& failure) {
    static app::FaultLog log(std::cerr);
    return log.Record(method, failure).text;
  };
}

bool RpcRegistry::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

void RpcRegistry::Add(const std::string& serverName, const std::string& method, RpcMethod body) {
  modules_[serverName].insert_or_assign(method, std::move(body));
}

bool RpcRegistry::Has(std::string_view serverName, std::string_view method) const {
  return Find(serverName, method) != nullptr;
}

const RpcMethod* RpcRegistry::Find(std::string_view serverName, std::string_view method) const {
  auto module = modules_.find(serverName);
  if (module == modules_.end()) return nullptr;
  auto found = module->second.find(method);
  return found == module->second.end() ? nullptr : &found->second;
}

RemoteReply RpcRegistry::Handle(const std::string& token, const std::string& serverName,
                                const std::string& method, const std::vector<RemoteArg>& args) {
  return WithResultValues(HandleForWire(token, serverName, method, args));
}

RemoteReply RpcRegistry::HandleForWire(const std::string&, const std::string& serverName,
                                       const std::string& method,
                                       const std::vector<RemoteArg>& args) {
  const RpcMethod* body = Find(serverName, method);
  // No screen of this build asks for a method outside the shared list: the caller is of
  // another version, and the person can only have the two brought in line.
  if (!body) {
    return {Variant::Fault(ErrorText(ErrorCode::UnknownMethod, {method, serverName}).text), {}};
  }

  std::vector<Variant> values;
  values.reserve(args.size());
  for (const RemoteArg& arg : args) values.push_back(arg.value);
  RemoteReply reply;
  try {
    RpcResult answer = (*body)(values);
    reply.result = std::move(answer.value);
    reply.resultJson = std::move(answer.typedJson);
  } catch (const Exception& e) {
    return {Variant::Fault(e.Message()), {}};
  } catch (const std::exception& e) {
    // A slip of the module itself (a bad index, no memory) still answers the caller
    // instead of tearing down the server.
    return {Variant::Fault(onSlip_(method, e)), {}};
  }
  // A method may have resized its vector; only positions the caller sent come back.
  const size_t count = std::min(args.size(), values.size());
  for (size_t i = 0; i < count; ++i)
    if (args[i].byRef) reply.refs.emplace(static_cast<int>(i + 1), std::move(values[i]));
  return reply;
}

}  // namespace rg
