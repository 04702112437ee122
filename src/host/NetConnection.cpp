/*
 * Opens a connection through the installed transport factory and runs remote calls over it.
 * Connecting goes through BeforeConnect, the factory, the transport's Connect and then SignIn;
 * only when all succeed does the connection count as open. A call copies its arguments' current
 * values, exchanges them directly or through the installed waiter, and writes by-reference answers
 * back. The factory and the waiter are shared by the whole process.
 */
#include "host/NetConnection.h"

#include <utility>

#include "host/Session.h"
#include "platform/Errors.h"
#include "rpc/SessionProtocol.h"

namespace rg {
namespace {

// A function-local static is built on first use, so installing a factory does not depend on the
// initialization order of other source files.
TransportFactory& InstalledFactory() {
  static TransportFactory factory;
  return factory;
}

CallWaiter& InstalledWaiter() {
  static CallWaiter waiter;
  return waiter;
}

// Rethrows a conversion failure as the same kind of error, with the call named in front
// of its detail, so support sees which answer did not fit.
template <typename Convert>
Variant ConvertForCall(const std::string& method, int position, Convert&& convert) {
  const std::string prefix = method + ", argument " + std::to_string(position) + ": ";
  try {
    return convert();
  } catch (const EVariantTypeCastError& e) {
    throw EVariantTypeCastError(e.CodedMessage(), prefix + e.DetailOrMessage());
  } catch (const EConvertError& e) {
    throw EConvertError(e.CodedMessage(), prefix + e.DetailOrMessage());
  } catch (const EServerError& e) {
    throw EServerError(e.CodedMessage(), prefix + e.DetailOrMessage());
  }
}

}  // namespace

void SetTransportFactory(TransportFactory factory) {
  InstalledFactory() = std::move(factory);
}

void SetCallWaiter(CallWaiter waiter) {
  InstalledWaiter() = std::move(waiter);
}

Variant RefArg::Current() const {
  return std::visit([](auto* target) { return Variant(*target); }, target_);
}

// The overload is picked by the type of the bound pointer, which is never dereferenced here, so a
// failed conversion cannot alter the caller's variable.
Variant RefArg::Converted(const Variant& value) const {
  struct {
    const Variant& value;
    Variant operator()(std::string*) const { return Variant(value.ToString()); }
    Variant operator()(double*) const { return Variant(value.ToDouble()); }
    Variant operator()(TDateTime*) const { return Variant(value.ToDateTime()); }
    Variant operator()(bool*) const { return Variant(value.ToBool()); }
    Variant operator()(Variant*) const { return value; }
  } convert{value};
  return std::visit(convert, target_);
}

void RefArg::Assign(const Variant& value) const {
  struct {
    const Variant& value;
    void operator()(std::string* t) const { *t = value.ToString(); }
    void operator()(double* t) const { *t = value.ToDouble(); }
    void operator()(TDateTime* t) const { *t = value.ToDateTime(); }
    void operator()(bool* t) const { *t = value.ToBool(); }
    void operator()(Variant* t) const { *t = value; }
  } store{value};
  std::visit(store, target_);
}

Variant CallArg::Value() const {
  return IsRef() ? Ref().Current() : std::get<Variant>(arg_);
}

Variant TAppServer::Call(const std::string& method, const std::vector<CallArg>& args) {
  TNetConnection& c = connection_;
  if (!c.connected_ || !c.transport_) {
    // With ThrowException off, the error kept by the failed connect is raised here, on every call
    // until the connection is opened or closed again.
    if (c.connectError_) throw *c.connectError_;
    throw ETransportError(ErrorCode::NotConnected, c.ServerName);
  }
  // By-reference arguments are read now, so the server receives the values the variables hold
  // before the exchange.
  std::vector<RemoteArg> remote;
  remote.reserve(args.size());
  for (const CallArg& arg : args) remote.push_back({arg.Value(), arg.IsRef()});

  Transport& transport = *c.transport_;
  const auto exchange = [&] { return transport.Call(c.ServerName, method, remote); };
  const CallWaiter& waiter = InstalledWaiter();
  RemoteReply reply = waiter ? waiter({c.ServerName, method}, exchange) : exchange();

  // Every value is converted before any is written, so a bad answer leaves the
  // caller's variables as they were.
  std::vector<std::pair<const RefArg*, Variant>> pending;
  pending.reserve(reply.refs.size());
  for (const auto& [position, value] : reply.refs) {
    // Positions count from 1, so position 2 is args[1]. An answer aimed at a plain value or
    // outside the list rejects the whole reply before anything is written.
    if (position < 1 || position > static_cast<int>(args.size()) || !args[position - 1].IsRef()) {
      throw ETransportError(ErrorCode::AnswerUnreadable,
                            method + ": the answer writes argument " + std::to_string(position) +
                                ", which is not a by-reference argument");
    }
    const RefArg& ref = args[position - 1].Ref();
    pending.emplace_back(
        &ref, ConvertForCall(method, position, [&ref, &value] { return ref.Converted(value); }));
  }
  // Writes in the order of the reply; if a position came twice, the later value stays.
  for (const auto& [ref, value] : pending) ref->Assign(value);
  return std::move(reply.result);
}

TNetConnection::TNetConnection(std::string name) : name_(std::move(name)) {}

TNetConnection::~TNetConnection() {
  try {
    SetConnected(false);
  } catch (...) {
    // A transport that fails to hang up must not take the screen's teardown with it.
  }
}

void TNetConnection::SetConnected(bool connected) {
  if (connected)
    Connect();
  else
    Disconnect();
}

void TNetConnection::Connect() {
  // Opening an open connection does nothing, so a changed Host or Port takes effect only after
  // closing.
  if (connected_) return;
  connectError_.reset();
  try {
    if (BeforeConnect) BeforeConnect(*this);
    const TransportFactory& factory = InstalledFactory();
    if (!factory)
      throw ETransportError(ErrorCode::NoTransport,
                            "no transport is installed (" + ServerName + ")");
    // Held locally until sign-in succeeds: any error on the way destroys this transport and leaves
    // the connection closed.
    std::unique_ptr<Transport> transport = factory(*this);
    if (!transport)
      throw ETransportError(ErrorCode::NoTransport,
                            "the transport factory gave no transport for " + ServerName);
    transport->Connect(Host, Port);
    const HostSession& host = rg::Host();
    transport->SignIn({host.Operador, host.Secret, host.FiliProc});
    transport_ = std::move(transport);
    connected_ = true;
  } catch (const ETransportError& e) {
    if (ThrowException) throw;
    // Kept for the first call to raise. Errors of types other than the two caught here leave
    // Connect even when ThrowException is false.
    connectError_ = e;
  } catch (const ENotSignedIn& e) {
    if (ThrowException) throw;
    // Turned into an ETransportError, the only type connectError_ can hold; just the message is
    // carried over.
    connectError_ = ETransportError(e.Message());
  }
}

// Also forgets a kept connect error, so a later call reports NotConnected instead.
void TNetConnection::Disconnect() {
  connectError_.reset();
  connected_ = false;
  if (!transport_) return;
  // Taken out of the member before hanging up, so the connection is already closed and the
  // transport still destroyed if Disconnect raises.
  std::unique_ptr<Transport> transport = std::move(transport_);
  transport->Disconnect();
}

}  // namespace rg
