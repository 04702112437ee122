#pragma once
// The host's connection to one application-server module ("PLA08000.rdmRetGeral"), and
// the application-server object on which remote methods are called by name.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Errors.h"
#include "platform/Variant.h"
#include "rpc/RemoteCall.h"

namespace rg {

class TNetConnection;
// The host installs one; every connection asks it for its transport when it connects.
using TransportFactory = std::function<std::unique_ptr<Transport>(const TNetConnection&)>;
void SetTransportFactory(TransportFactory factory);

// The call a caller is waiting for.
struct CallInProgress {
  const std::string& serverName;
  const std::string& method;
};
// How the host waits while `exchange` talks to the server: the desktop keeps its window
// painted meanwhile and runs the exchange on another thread. Without one the exchange
// runs right there. A waiter answers what the exchange answered or raises what it
// raised (it may put the error into the user's words).
using CallWaiter = std::function<RemoteReply(const CallInProgress& call,
                                             const std::function<RemoteReply()>& exchange)>;
void SetCallWaiter(CallWaiter waiter);

// A by-reference argument bound to the caller's variable; after the call the server's
// value is converted to the variable's type and written into it.
class RefArg {
 public:
  RefArg(std::string& text) : target_(&text) {}
  RefArg(double& number) : target_(&number) {}
  RefArg(TDateTime& date) : target_(&date) {}
  RefArg(bool& flag) : target_(&flag) {}
  RefArg(Variant& value) : target_(&value) {}

  Variant Current() const;
  // The value in the variable's type (text, number, date or flag); raises the
  // conversion error without touching the variable.
  Variant Converted(const Variant& value) const;
  void Assign(const Variant& value) const;

 private:
  std::variant<std::string*, double*, TDateTime*, bool*, Variant*> target_;
};

// One argument of a call as the caller writes it: a value, or Ref(variable).
class CallArg {
 public:
  CallArg(Variant value) : arg_(std::move(value)) {}
  CallArg(const char* text) : arg_(Variant(text)) {}
  CallArg(RefArg ref) : arg_(ref) {}
  bool IsRef() const { return std::holds_alternative<RefArg>(arg_); }
  const RefArg& Ref() const { return std::get<RefArg>(arg_); }
  Variant Value() const;

 private:
  std::variant<Variant, RefArg> arg_;
};
template <typename T>
RefArg Ref(T& variable) {
  return RefArg(variable);
}

class TAppServer {
 public:
  explicit TAppServer(TNetConnection& connection) : connection_(connection) {}
  // Calls `method` with the arguments in order; by-reference ones are written back.
  // Answers the result as it came (a fault stays a value for CheckResultServ). Raises
  // ETransportError when the connection is closed or the server cannot be reached.
  Variant Call(const std::string& method, const std::vector<CallArg>& args);

 private:
  TNetConnection& connection_;
};

class TNetConnection {
 public:
  explicit TNetConnection(std::string name = {});
  ~TNetConnection();

  const std::string& Name() const { return name_; }
  std::string ServerName;  // module name, full stop, class name
  std::string Host;
  int Port = 0;
  bool ThrowException = true;  // false: a failed connect is kept quiet until the first call
  std::function<void(TNetConnection&)> BeforeConnect;

  bool Connected() const { return connected_; }
  void SetConnected(bool connected);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  TAppServer& AppServer() { return appServer_; }
  Transport* CurrentTransport() const { return transport_.get(); }

 private:
  void Connect();
  void Disconnect();

  std::string name_;
  bool connected_ = false;
  std::unique_ptr<Transport> transport_;
  std::optional<ETransportError> connectError_;  // kept when ThrowException is false
  TAppServer appServer_{*this};
  friend class TAppServer;
};

}  // namespace rg
