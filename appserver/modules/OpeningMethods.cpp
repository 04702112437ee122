// MontaPrevReti and GetRetGeral assemble and re-read the launch's withdrawal; the other
// methods here answer the branch's parameters the screen reads when it opens.
#include <map>

#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/StockStore.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/Rows.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

DataPacket PlanningParameters(Database& db, const std::string& branch) {
  const DataPacket found =
      db.Query("SELECT * FROM PARAMPLANEJA WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}});
  if (found.RowCount() == 0)
    throw EServerError("Parâmetros de planejamento da filial " + branch + " não cadastrados.");
  return found;
}

DataPacket Planning(Database& db, const std::string& branch, TDateTime day) {
  return db.Query(
      "SELECT NRCONSPLAN, CDSERVFILI, IDTIPOCONS, CDTIPOPRAT, CDPRATO, CDFILAUXPRAT, CDPRODUTO,"
      " QTPREVISTA FROM CONSPLAN WHERE CDFILIAL = :CDFILIAL AND DTCONSPLAN = :DIA"
      " ORDER BY CDPRODUTO, CDSERVFILI, CDTIPOPRAT, CDPRATO",
      {{"CDFILIAL", branch}, {"DIA", day}});
}

bool PlansKind(const DataPacket& planning, const char* kind) {
  for (size_t i = 0; i < planning.RowCount(); ++i)
    if (TextAt(planning, i, "IDTIPOCONS") == kind) return true;
  return false;
}

bool WithdrawalTypeExists(Database& db, const std::string& code) {
  return !code.empty() && db.Query("SELECT CDTIPORETI FROM TIPORETI WHERE CDTIPORETI = :CDTIPORETI",
                                   {{"CDTIPORETI", code}})
                                  .RowCount() > 0;
}

// A default dish type or dish matters only when the day plans consumption of its kind.
std::string StatusKey(Database& db, const DataPacket& params, const DataPacket& planning) {
  struct Check {
    const char *kind, *field, *key;
  };
  constexpr Check checks[] = {{"F", "CDTPRCONSFIX", "TP_CONSFIXO"},
                              {"F", "CDPRACONSFIX", "PRATO_CONSFIXO"},
                              {"P", "CDTPRCONSPER", "TP_CONSPER"},
                              {"P", "CDPRACONSPER", "PRATO_CONSPER"}};
  for (const Check& c : checks)
    if (PlansKind(planning, c.kind) && TextAt(params, 0, c.field).empty()) return c.key;
  if (!WithdrawalTypeExists(db, TextAt(params, 0, "CDTPRETIPADR"))) return "TIPORETI_NCAD";
  return "";
}

bool IsBlockingKey(const std::string& key) {
  return !key.empty() && key != "TIPORETI_NCAD";
}

std::string DishBranch(Database& db, const std::string& dish, const std::string& branch) {
  const DataPacket found = db.Query(
      "SELECT CDFILAUXPRAT FROM PRATO WHERE CDPRATO = :CDPRATO"
      " AND (CDFILAUXPRAT = :CDFILIAL OR CDFILAUXPRAT = 'P') ORDER BY CDFILAUXPRAT",
      {{"CDPRATO", dish}, {"CDFILIAL", branch}});
  return found.RowCount() > 0 ? TextAt(found, 0, "CDFILAUXPRAT") : "P";
}

struct Assembly {
  std::string branch;
  TDateTime day;
  ListKeys keys;
  DataPacket params;
  std::map<std::string, StockTotal> stock;
};

// The planning row's dish, or the parameters' default for per-capita and fixed
// consumption, which name none.
std::pair<std::string, std::string> DishOf(const Assembly& a, const DataPacket& planning,
                                           size_t row) {
  const std::string kind = TextAt(planning, row, "IDTIPOCONS");
  if (kind == "F")
    return {TextAt(a.params, 0, "CDTPRCONSFIX"), TextAt(a.params, 0, "CDPRACONSFIX")};
  if (kind == "P")
    return {TextAt(a.params, 0, "CDTPRCONSPER"), TextAt(a.params, 0, "CDPRACONSPER")};
  return {TextAt(planning, row, "CDTIPOPRAT"), TextAt(planning, row, "CDPRATO")};
}

Columns DetailRow(Database& db, const Assembly& a, const DataPacket& planning, size_t row,
                  const std::string& number) {
  const std::string product = TextAt(planning, row, "CDPRODUTO");
  const double forecast = NumberAt(planning, row, "QTPREVISTA");
  const auto [dishType, dish] = DishOf(a, planning, row);
  const std::string dishBranch = TextAt(planning, row, "CDFILAUXPRAT").empty()
                                     ? DishBranch(db, dish, a.branch)
                                     : TextAt(planning, row, "CDFILAUXPRAT");
  const auto stock = a.stock.find(product);
  const double cost = stock == a.stock.end() ? 0.0 : stock->second.UnitCost();
  return {{"IDLISTA", a.keys.list},
          {"IDCONSPLAN", a.keys.consumption},
          {"CDFILIAL", a.branch},
          {"DTRETIRADA", a.day},
          {"NRRETGERAL", number},
          {"CDPRODUTO", product},
          {"CDTIPORETI", TextAt(a.params, 0, "CDTPRETIPADR")},
          {"QTPREVISRETI", forecast},
          {"QTEXTRARETI", 0.0},
          {"QTDEVOLVRETI", 0.0},
          {"QTRETIRADA", forecast},
          {"VRUNILANCTO", RoundDec(cost, 5)},
          {"CDFILICPLA", a.branch},
          {"DTCONSPLAN", a.day},
          {"NRCONSPLAN", TextAt(planning, row, "NRCONSPLAN")},
          {"CDSERVCPLA", TextAt(planning, row, "CDSERVFILI")},
          {"CDTIPOPRAT", dishType},
          {"CDPRATO", dish},
          {"CDFILAUXPRAT", dishBranch},
          {"CDALMOXARIFE", ""},
          {"CDLOCALESTOQ", ""},
          {"NRLOTEESTQ", ""},
          {"NRSUBLOTE", ""},
          {"IDRATEIO", "S"}};
}

// One detail row per planned product and dish; where the branch apportions its
// withdrawals, the same rows are proposed as the apportionment, under the same numbers.
void Assemble(Database& db, Assembly& a) {
  const DataPacket planning = Planning(db, a.branch, a.day);
  a.stock = StockByProduct(db, a.branch);
  const bool apportion = TextAt(a.params, 0, "IDRATEIORETGER") == "S";
  long long next = NextRowNumber(db, a.branch, a.day);
  for (size_t i = 0; i < planning.RowCount(); ++i) {
    const Columns row = DetailRow(db, a, planning, i, RowNumber(next++));
    InsertRow(db, kDetailTable, row);
    if (apportion) InsertRow(db, kApportionmentTable, row);
  }
}

bool HasRows(Database& db, const std::string& list) {
  return db.Query("SELECT NRRETGERAL FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA",
                  {{"IDLISTA", list}})
             .RowCount() > 0;
}

Variant MontaPrevReti(Database& db, Args& args) {
  Assembly a;
  a.branch = args.Code(0, "branch");
  a.day = args.Day(2, "day");
  a.keys = {args.Code(1, "list key"), args.Code(7, "consumption key")};
  RequireBranch(db, a.branch);
  a.params = PlanningParameters(db, a.branch);
  const std::string status = StatusKey(db, a.params, Planning(db, a.branch, a.day));
  Transaction transaction(db);
  TakeBranchTurn(db, a.branch);
  OpenList(db, a.branch, a.day, args.Code(3, "operator"), a.keys);
  if (!IsBlockingKey(status) && !HasRows(db, a.keys.list)) Assemble(db, a);
  transaction.Commit();
  args.Set(1, a.keys.list);
  args.Set(2, a.day);
  args.Set(7, a.keys.consumption);
  const DataPacket types = db.Query("SELECT CDTIPORETI, NMTIPORETI FROM TIPORETI ORDER BY 1");
  return VarArrayOf({DetailRows(db, a.keys.list), GroupedLines(db, a.keys.list), status,
                     LayoutPacket("cdsTipoReti", types), LayoutPacket("cdsParametro", a.params),
                     ApportionmentRows(db, a.keys.list)});
}

Variant GetRetGeral(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  const std::string list = args.Code(2, "list key");
  RequireBranch(db, branch);
  RequireList(db, list, branch, args.Day(3, "day"));
  return VarArrayOf({DetailRows(db, list), GroupedLines(db, list), ApportionmentRows(db, list)});
}

Variant UsaLocalizacao(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  RequireBranch(db, branch);
  const DataPacket found = db.Query("SELECT IDUSALOCALIZ FROM FILIAL WHERE CDFILIAL = :CDFILIAL",
                                    {{"CDFILIAL", branch}});
  return TextAt(found, 0, "IDUSALOCALIZ") == "S";
}

Variant GetParamPlaneja(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  RequireBranch(db, branch);
  return LayoutPacket("cdsParamPlaneja", PlanningParameters(db, branch));
}

// The product's services on the day whose menu the withdrawal may not change.
Variant Vd_PratoPratoGeral(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  const DataPacket count = db.Query(
      "SELECT COUNT(DISTINCT C.CDSERVFILI) AS QT FROM CONSPLAN C"
      " JOIN SERVFILI S ON S.CDFILIAL = C.CDFILIAL AND S.CDSERVFILI = C.CDSERVFILI"
      " WHERE C.CDFILIAL = :CDFILIAL AND C.DTCONSPLAN = :DIA AND C.CDPRODUTO = :CDPRODUTO"
      " AND S.IDBLOQALTPRA = 'S'",
      {{"CDFILIAL", branch}, {"DIA", args.Day(2, "day")}, {"CDPRODUTO", args.Code(1, "product")}});
  DataPacket answer = EmptyPacket("cdsVdPratoPratoGeral");
  answer.AddRow({std::to_string(static_cast<long long>(NumberAt(count, 0, "QT")))});
  return answer;
}

Variant GetParamEstoque(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  RequireBranch(db, branch);
  const DataPacket found =
      db.Query("SELECT * FROM PARAMESTOQUE WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}});
  if (found.RowCount() == 0)
    throw EServerError("Parâmetros de estoque da filial " + branch + " não cadastrados.");
  return LayoutPacket("cdsParamEstoque", found);
}

}  // namespace

void AddOpeningMethods(MethodBodies& bodies) {
  bodies["MontaPrevReti"] = MontaPrevReti;
  bodies["GetRetGeral"] = GetRetGeral;
  bodies["UsaLocalizacao"] = UsaLocalizacao;
  bodies["GetParamPlaneja"] = GetParamPlaneja;
  bodies["Vd_PratoPratoGeral"] = Vd_PratoPratoGeral;
  bodies["GetParamEstoque"] = GetParamEstoque;
}

}  // namespace rg::app
