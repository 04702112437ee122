#include "appserver/ApplicationServer.h"

#include "appserver/auth/Operators.h"
#include "appserver/auth/Secrets.h"
#include "appserver/modules/Methods.h"
#include "appserver/storage/Schema.h"
#include "db/PostgresDatabase.h"
#include "db/SqliteDatabase.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/SessionProtocol.h"
#include "server/RemoteMethods.h"

namespace rg::app {
namespace {

MethodBodies AllBodies() {
  // Keyed by method name; the constructor looks up each listed name here and takes the body out.
  MethodBodies bodies;
  AddOpeningMethods(bodies);
  AddStockMethods(bodies);
  AddRowMethods(bodies);
  AddGenerationMethods(bodies);
  AddCleanupMethods(bodies);
  AddLookupMethods(bodies);
  return bodies;
}

// A method's own faults reach the caller as they are; the database's are logged and
// reach the caller as a text with the log's id, as the registry does with any other
// failure.
template <typename Work>
auto Logged(FaultLog& faults, const std::string& name, Work&& work) {
  try {
    return work();
  } catch (const EDatabaseError& e) {
    throw EServerError(faults.Record(name, e));
  }
}

// A connection the database dropped while it sat idle (a restart) is found out by a
// call's first statement, the session's lookup. That writes nothing but the session's
// expiry, so it is made once more, on the connection opened anew, and the call goes on.
template <typename Lookup>
auto AgainIfLost(Lookup&& lookup) {
  try {
    return lookup();
  } catch (const EDatabaseError& e) {
    if (e.Code() != ErrorCode::ConnectionLost) throw;
  }
  return lookup();
}

// Before the body reads or stores anything.
void RequireBranchRight(Database& db, const CallSession& session, const std::string& branch) {
  // An empty code gets its own error, since a refusal text would have no branch to name.
  if (branch.empty()) throw EServerError(ErrorCode::BranchNotGiven);
  if (!HoldsBranch(db, session.op, branch))
    throw EServerError(ErrorText(ErrorCode::BranchAccessDenied, {branch}));
}

// One of the few secret checks that may run at once, given back on every path.
class HashingSlot {
 public:
  // Blocks while two checks are already running, so a third sign-in waits here until one of them
  // ends.
  explicit HashingSlot(std::counting_semaphore<2>& slots) : slots_(slots) { slots_.acquire(); }
  ~HashingSlot() { slots_.release(); }
  HashingSlot(const HashingSlot&) = delete;
  HashingSlot& operator=(const HashingSlot&) = delete;

 private:
  std::counting_semaphore<2>& slots_;
};

// A sign-in argument as text; anything but a scalar reads as nothing.
std::string TextArg(const std::vector<RemoteArg>& args, size_t index) {
  // A missing argument reads as empty too, so a short sign-in list ends as bad credentials or a
  // missing branch, not as an arity fault.
  if (index >= args.size() || args[index].value.IsArray() || args[index].value.IsPacket())
    return {};
  return args[index].value.ToString();
}

}  // namespace

// The dispatch table is the list of remote methods: a body for a name outside it is a
// slip of this program, caught at start-up rather than on a call.
ApplicationServer::ApplicationServer(Database& database, std::ostream& log, SessionPolicy policy)
    : database_(database),
      faults_(log),
      policy_(policy),
      registry_([this](const std::string& method, const std::exception& failure) {
        return faults_.Record(method, failure).text;
      }) {
  // The tables must exist before the first call, and before the seeding or sweeping that callers
  // do once construction ends.
  EnsureSchema(database_);
  MethodBodies bodies = AllBodies();
  for (const srv::RemoteMethod& m : srv::kRemoteMethods) {
    auto body = bodies.find(std::string(m.name));
    // A listed name without a body is passed over; only the reverse, a body without a listed name,
    // stops start-up below.
    if (body == bodies.end()) continue;
    // The closure outlives this loop, so it captures its own copies of the name, arity and branch
    // index, not the table entry.
    const std::string name(m.name);
    const size_t arity = static_cast<size_t>(m.arity);
    const int branchIndex = m.branchIndex;
    registry_.Add(std::string(m.module), name,
                  [this, name, arity, branchIndex,
                   run = std::move(body->second)](std::vector<Variant>& values) {
                    // Checked before Args is built, so a body can count on the listed number of
                    // values. A method listed with 3 arguments and called with 2 raises WrongArity
                    // carrying its name, 2 and 3.
                    if (values.size() != arity)
                      throw EServerError(
                          ErrorText(ErrorCode::WrongArity,
                                    {name, std::to_string(values.size()), std::to_string(arity)}));
                    // current_ is set by Call, under the mutex, before the registry runs; a bound
                    // body must be reached only that way.
                    Args args(name, values, *current_);
                    return Logged(faults_, name, [&] {
                      // The check sits inside Logged because it is itself a query that may fail.
                      // Methods marked kNoBranch skip it.
                      if (branchIndex != srv::kNoBranch)
                        RequireBranchRight(database_, *current_,
                                           args.Code(static_cast<size_t>(branchIndex), "branch"));
                      return run(database_, args);
                    });
                  });
    // The moved-from entry is dropped so that the emptiness test below sees only bodies no listed
    // name claimed.
    bodies.erase(body);
  }
  if (!bodies.empty())
    throw Exception(ErrorText(ErrorCode::MethodNotListed, {bodies.begin()->first}));
}

RemoteReply ApplicationServer::Handle(const std::string& token, const std::string& serverName,
                                      const std::string& method,
                                      const std::vector<RemoteArg>& args) {
  // Both entry points share one path; this one only passes the wire reply through
  // WithResultValues.
  return WithResultValues(HandleForWire(token, serverName, method, args));
}

RemoteReply ApplicationServer::HandleForWire(const std::string& token,
                                             const std::string& serverName,
                                             const std::string& method,
                                             const std::vector<RemoteArg>& args) {
  // Caught ahead of Call because neither method may demand a live session. Another method name
  // under the session module falls through and is treated as an ordinary call.
  if (SameText(serverName, kSessionModule)) {
    if (SameText(method, kSignInMethod)) return SignIn(args);
    if (SameText(method, kSignOutMethod)) return SignOut(token);
  }
  return Call(token, serverName, method, args);
}

RemoteReply ApplicationServer::Call(const std::string& token, const std::string& serverName,
                                    const std::string& method, const std::vector<RemoteArg>& args) {
  std::lock_guard lock(mutex_);
  std::optional<CallSession> session;
  try {
    session = Logged(faults_, method, [&] {
      return AgainIfLost([&] { return FindSession(database_, token, policy_, UnixNow()); });
    });
  } catch (const EServerError& e) {
    return {Variant::Fault(e.Message()), {}};
  }
  if (!session) throw ENotSignedIn(token.empty() ? ErrorCode::NoSession : ErrorCode::SessionGone);
  current_ = &*session;
  RemoteReply reply = registry_.HandleForWire(token, serverName, method, args);
  current_ = nullptr;
  reply.caller = session->op;
  return reply;
}

// The secret is checked outside the lock: it takes a while, and needs no database.
RemoteReply ApplicationServer::SignIn(const std::vector<RemoteArg>& args) {
  const std::string op = Trim(TextArg(args, 0));
  const std::string secret = TextArg(args, 1);
  const std::string branch = Trim(TextArg(args, 2));
  std::optional<std::string> hash;
  bool holdsBranch = false;
  {
    std::lock_guard lock(mutex_);
    Logged(faults_, "Login", [&] {
      hash = AgainIfLost([&] { return ActiveSecretHash(database_, op); });
      holdsBranch = hash && HoldsBranch(database_, op, branch);
    });
  }
  bool matches = false;
  {
    const HashingSlot slot(hashing_);
    matches = SecretMatches(hash ? *hash : NoOperatorHash(), secret) && hash;
  }
  if (!matches) throw ENotSignedIn(ErrorCode::BadCredentials);
  if (!holdsBranch)
    throw ENotSignedIn(branch.empty() ? ErrorText(ErrorCode::BranchNotGiven)
                                      : ErrorText(ErrorCode::BranchAccessDenied, {branch}));
  std::lock_guard lock(mutex_);
  return Logged(faults_, "Login", [&] {
    const int64_t now = UnixNow();
    SweepSessions(database_, now);
    return RemoteReply{Variant(OpenSession(database_, op, branch, policy_, now)), {}, op};
  });
}

// Ending a session that has already gone is no fault: the client only wants it gone.
RemoteReply ApplicationServer::SignOut(const std::string& token) {
  std::lock_guard lock(mutex_);
  Logged(faults_, "Logout", [&] {
    const int64_t now = UnixNow();
    if (const std::optional<CallSession> session = FindSession(database_, token, policy_, now)) {
      // Ended before the sweep, which then finds this session's launches orphaned and removes them
      // in the same call.
      EndSession(database_, session->id);
      SweepSessions(database_, now);
    }
  });
  return {Variant(true), {}};
}

// A database that cannot tell lets the request in: its call then reports the failure.
bool ApplicationServer::AdmitsLargeRequest(const std::string& token) {
  std::lock_guard lock(mutex_);
  try {
    return FindSession(database_, token, policy_, UnixNow()).has_value();
  } catch (const Exception&) {
    return true;
  }
}

void ApplicationServer::Sweep() {
  std::lock_guard lock(mutex_);
  // Not wrapped in Logged, so a database error reaches the caller of Sweep as it is.
  SweepSessions(database_, UnixNow());
}

std::unique_ptr<Database> OpenDatabase(const std::string& url) {
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  const auto scheme = [&](std::string_view prefix) { return url.rfind(prefix, 0) == 0; };
  // The lengths 7 and 11 cut off the scheme with its colon: sqlite:retgeral.db opens retgeral.db.
  if (scheme("sqlite:")) return std::make_unique<SqliteDatabase>(url.substr(7));
  if (scheme("postgresql:")) return std::make_unique<PostgresDatabase>(url.substr(11));
  // The error names the text up to the colon: other:host=x gives other.
  throw EDatabaseError(ErrorText(ErrorCode::UnknownDatabaseScheme, {url.substr(0, url.find(':'))}));
}

}  // namespace rg::app
