// What a launch leaves on the server is removed when its screen closes. Both methods
// answer a text, empty on success, that the screen shows as it comes.
#include "appserver/modules/Methods.h"
#include "appserver/modules/WithdrawalStore.h"

namespace rg::app {
namespace {

Variant ProDelConsPlan(Database& db, Args& args) {
  const std::string list = args.Code(0, "list key");
  const std::string consumption = args.Code(1, "consumption key");
  if (consumption.empty()) return std::string(TextOf(ErrorCode::ConsumptionKeyNotGiven));
  RequireNoOtherOwner(db, list, args.Session().op);
  Transaction transaction(db);
  db.Execute("DELETE FROM TMPRETGERAL WHERE IDCONSPLAN = :IDCONSPLAN AND IDLISTA = :IDLISTA",
             {{"IDCONSPLAN", consumption}, {"IDLISTA", list}});
  transaction.Commit();
  return "";
}

Variant ProDelLista(Database& db, Args& args) {
  const std::string list = args.Code(0, "list key");
  if (list.empty()) return std::string(TextOf(ErrorCode::ListKeyNotGiven));
  RequireNoOtherOwner(db, list, args.Session().op);
  Transaction transaction(db);
  for (const char* table : {"TMPRATGERAL", "TMPRETGERAL", "LISTARETI"})
    db.Execute(std::string("DELETE FROM ") + table + " WHERE IDLISTA = :IDLISTA",
               {{"IDLISTA", list}});
  transaction.Commit();
  return "";
}

}  // namespace

void AddCleanupMethods(MethodBodies& bodies) {
  bodies["ProDelConsPlan"] = ProDelConsPlan;
  bodies["ProDelLista"] = ProDelLista;
}

}  // namespace rg::app
