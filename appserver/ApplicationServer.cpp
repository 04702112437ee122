#include "appserver/ApplicationServer.h"

#include "appserver/modules/Methods.h"
#include "appserver/storage/Schema.h"
#include "host/PostgresDatabase.h"
#include "host/SqliteDatabase.h"
#include "platform/Errors.h"
#include "server/RemoteMethods.h"

namespace rg::app {
namespace {

MethodBodies AllBodies() {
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
RpcMethod Bind(Database& db, FaultLog& faults, const srv::RemoteMethod& m, MethodBody body) {
  const std::string name(m.name);
  const size_t arity = static_cast<size_t>(m.arity);
  return [&db, &faults, name, arity, body = std::move(body)](std::vector<Variant>& values) {
    if (values.size() != arity) {
      throw EServerError("O servidor de aplicação recebeu a operação " + name + " com " +
                         std::to_string(values.size()) + " valores em vez de " +
                         std::to_string(arity) +
                         ": ele é de outra versão do sistema. Atualize o servidor ou informe "
                         "o suporte.");
    }
    Args args(name, values);
    try {
      return body(db, args);
    } catch (const EDatabaseError& e) {
      throw EServerError(faults.Record(name, e));
    }
  };
}

}  // namespace

// The dispatch table is the list of remote methods: a body for a name outside it is a
// slip of this program, caught at start-up rather than on a call.
ApplicationServer::ApplicationServer(Database& database, std::ostream& log)
    : database_(database),
      faults_(log),
      registry_([this](const std::string& method, const std::exception& failure) {
        return faults_.Record(method, failure);
      }) {
  EnsureSchema(database_);
  MethodBodies bodies = AllBodies();
  for (const srv::RemoteMethod& m : srv::kRemoteMethods) {
    auto body = bodies.find(std::string(m.name));
    if (body == bodies.end()) continue;
    registry_.Add(std::string(m.module), body->first,
                  Bind(database_, faults_, m, std::move(body->second)));
    bodies.erase(body);
  }
  if (!bodies.empty())
    throw Exception("Method " + bodies.begin()->first + " is not in the list of remote methods");
}

RemoteReply ApplicationServer::Handle(const std::string& serverName, const std::string& method,
                                      const std::vector<RemoteArg>& args) {
  std::lock_guard lock(mutex_);
  return registry_.Handle(serverName, method, args);
}

std::unique_ptr<Database> OpenDatabase(const std::string& url) {
  const auto scheme = [&](std::string_view prefix) { return url.rfind(prefix, 0) == 0; };
  if (scheme("sqlite:")) return std::make_unique<SqliteDatabase>(url.substr(7));
  if (scheme("postgresql:")) return std::make_unique<PostgresDatabase>(url.substr(11));
  throw EDatabaseError("Unknown database \"" + url.substr(0, url.find(':')) +
                       "\": use sqlite:FILE or postgresql:CONNINFO");
}

}  // namespace rg::app
