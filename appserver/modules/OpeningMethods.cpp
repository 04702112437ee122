// MontaPrevReti and GetRetGeral assemble and re-read the launch's withdrawal; the other
// methods here answer the branch's parameters the screen reads when it opens.
#include <vector>

#include "appserver/modules/ListRows.h"
#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/StockStore.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/Rows.h"
#include "platform/Errors.h"
#include "platform/RoundDec.h"

namespace rg::app {
namespace {

DataPacket PlanningParameters(Database& db, const std::string& branch) {
  const DataPacket found =
      db.Query("SELECT * FROM PARAMPLANEJA WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}});
  if (found.RowCount() == 0)
    throw EServerError(ErrorText(ErrorCode::NoPlanningParameters, {branch}));
  return found;
}

// Whether the day plans consumption of a kind: "D" by dish, "P" per capita, "F" fixed.
bool PlansKind(Database& db, const std::string& branch, TDateTime day, const char* kind) {
  const DataPacket found = db.Query(
      "SELECT IDTIPOCONS FROM CONSPLAN WHERE CDFILIAL = :CDFILIAL AND DTCONSPLAN = :DIA"
      " AND IDTIPOCONS = :IDTIPOCONS LIMIT 1",
      {{"CDFILIAL", branch}, {"DIA", day}, {"IDTIPOCONS", kind}});
  return found.RowCount() > 0;
}

bool WithdrawalTypeExists(Database& db, const std::string& code) {
  return !code.empty() && db.Query("SELECT CDTIPORETI FROM TIPORETI WHERE CDTIPORETI = :CDTIPORETI",
                                   {{"CDTIPORETI", code}})
                                  .RowCount() > 0;
}

// A default dish type or dish matters only when the day plans consumption of its kind; the
// day's rows are looked at only for a default that is missing.
std::string StatusKey(Database& db, const DataPacket& params, const std::string& branch,
                      TDateTime day) {
  struct Check {
    const char *kind, *field, *key;
  };
  constexpr Check checks[] = {{"F", "CDTPRCONSFIX", "TP_CONSFIXO"},
                              {"F", "CDPRACONSFIX", "PRATO_CONSFIXO"},
                              {"P", "CDTPRCONSPER", "TP_CONSPER"},
                              {"P", "CDPRACONSPER", "PRATO_CONSPER"}};
  for (const Check& c : checks)
    if (TextAt(params, 0, c.field).empty() && PlansKind(db, branch, day, c.kind)) return c.key;
  if (!WithdrawalTypeExists(db, TextAt(params, 0, "CDTPRETIPADR"))) return "TIPORETI_NCAD";
  return "";
}

bool IsBlockingKey(const std::string& key) {
  return !key.empty() && key != "TIPORETI_NCAD";
}

struct Assembly {
  std::string branch;
  TDateTime day;
  ListKeys keys;
  DataPacket params;
};

// The products' average stock cost as the detail rows carry it, for the copy to join.
void StageUnitCosts(Database& db, const std::string& branch) {
  std::vector<Row> costs;
  for (const auto& [product, stock] : StockByProduct(db, branch))
    costs.push_back({product, RoundDec(stock.UnitCost(), 5)});
  StageRows(db, "CUSTOPROD", {{"CDPRODUTO", "VARCHAR(10)"}, {"VRUNILANCTO", "DOUBLE PRECISION"}},
            costs, "CDPRODUTO");
}

// Every planning row of the day becomes a detail row, numbered in product, service, dish
// type and dish order from the day's next number. Per-capita and fixed consumption name
// no dish and take the parameters' defaults; a row without a dish branch takes the
// dish's own branch, else "P", which every branch's menu shares.
constexpr const char* kDishType =
    "CASE C.IDTIPOCONS WHEN 'F' THEN :TPFIXO WHEN 'P' THEN :TPPER ELSE C.CDTIPOPRAT END";
constexpr const char* kDish =
    "CASE C.IDTIPOCONS WHEN 'F' THEN :PRFIXO WHEN 'P' THEN :PRPER ELSE C.CDPRATO END";

std::string CopyPlanning(const std::string& number, const std::string& numberedPlanning) {
  return "INSERT INTO TMPRETGERAL (IDLISTA, IDCONSPLAN, CDFILIAL, DTRETIRADA, NRRETGERAL,"
         " CDPRODUTO, CDTIPORETI, QTPREVISRETI, QTEXTRARETI, QTDEVOLVRETI, QTRETIRADA,"
         " VRUNILANCTO, CDFILICPLA, DTCONSPLAN, NRCONSPLAN, CDSERVCPLA, CDTIPOPRAT, CDPRATO,"
         " CDFILAUXPRAT, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, IDRATEIO)"
         " SELECT :IDLISTA, :IDCONSPLAN, :CDFILIAL, :DIA,"
         "  SUBSTR(CAST(" +
         number +
         " + :PRIMEIRO + 9999999999 AS VARCHAR(11)), 2), X.CDPRODUTO,"
         "  :CDTIPORETI, X.QTPREVISTA, 0, 0, X.QTPREVISTA, COALESCE(K.VRUNILANCTO, 0), :CDFILIAL,"
         "  :DIA, X.NRCONSPLAN, X.CDSERVFILI, X.TIPOPRAT, X.PRATO,"
         "  CASE WHEN X.CDFILAUXPRAT <> '' THEN X.CDFILAUXPRAT ELSE COALESCE((SELECT"
         "   MIN(PR.CDFILAUXPRAT) FROM PRATO PR WHERE PR.CDPRATO = X.PRATO"
         "   AND (PR.CDFILAUXPRAT = :CDFILIAL OR PR.CDFILAUXPRAT = 'P')), 'P') END,"
         "  '', '', '', '', 'S'"
         " FROM (" +
         numberedPlanning +
         ") X"
         " LEFT JOIN CUSTOPROD K ON K.CDPRODUTO = X.CDPRODUTO";
}

// The planning's own dish type and dish, as the rows are numbered by.
constexpr const char* kNumberingOrder = "X.CDPRODUTO, X.CDSERVFILI, X.CDTIPOPRAT, X.CDPRATO";

// The planning rows of `from`, with the dish type and dish each is withdrawn for.
std::string PlannedDishes(const std::string& columns, const std::string& from) {
  return "SELECT " + columns + ", " + kDishType + " AS TIPOPRAT, " + kDish + " AS PRATO FROM " +
         from;
}

// SQLite runs a window by writing every row it carries to a table of its own and reading
// it back, half of the copy's time on a big day. Its row ids count for it instead: the
// day's rows, inserted in numbering order into an emptied table keyed by row id, are
// given 1, 2, 3... as they come.
void CopyDayPlanning(Database& db, const SqlParams& params) {
  if (db.Dialect() != "sqlite") {
    db.Execute(CopyPlanning(std::string("ROW_NUMBER() OVER (ORDER BY ") + kNumberingOrder + ")",
                            PlannedDishes("C.*",
                                          "CONSPLAN C WHERE C.CDFILIAL = :CDFILIAL"
                                          " AND C.DTCONSPLAN = :DIA")),
               params);
    return;
  }
  // N, an INTEGER key alone, is the table's row id.
  EmptyStagingTable(db, "NUMPLAN", {{"N", "INTEGER"}, {"R", "INTEGER"}}, "N");
  db.Execute(std::string("INSERT INTO NUMPLAN (R) SELECT X.rowid FROM CONSPLAN X") +
                 " WHERE X.CDFILIAL = :CDFILIAL AND X.DTCONSPLAN = :DIA ORDER BY " +
                 kNumberingOrder,
             params);
  db.Execute(
      CopyPlanning("X.N", PlannedDishes("W.N, C.*", "NUMPLAN W JOIN CONSPLAN C ON C.rowid = W.R")),
      params);
}

// PostgreSQL plans from statistics that a day of new rows leaves behind: taken for a
// handful of rows, the list's reads would join them by rescanning, minutes for a big day.
// Only the columns the methods look rows up by need them.
void RefreshStatistics(Database& db) {
  constexpr const char* kKeys =
      " (IDLISTA, IDCONSPLAN, CDFILIAL, DTRETIRADA, NRRETGERAL, CDPRODUTO)";
  if (db.Dialect() == "postgresql")
    db.ExecuteScript(std::string("ANALYZE TMPRETGERAL") + kKeys + "; ANALYZE TMPRATGERAL" + kKeys);
}

// One detail row per planned product and dish; where the branch apportions its
// withdrawals, the same rows are proposed as the apportionment, under the same numbers.
void Assemble(Database& db, const Assembly& a) {
  const long long first = NextRowNumber(db, a.branch, a.day);
  const SqlParams day = {{"CDFILIAL", a.branch}, {"DIA", a.day}};
  const DataPacket count = db.Query(
      "SELECT COUNT(*) AS QT FROM CONSPLAN WHERE CDFILIAL = :CDFILIAL AND DTCONSPLAN = :DIA", day);
  const auto rows = static_cast<long long>(NumberAt(count, 0, "QT"));
  if (rows == 0) return;
  RowNumber(first + rows - 1);  // refuses a day whose numbers would pass 10 digits
  StageUnitCosts(db, a.branch);
  SqlParams params = day;
  params.insert({{"IDLISTA", a.keys.list},
                 {"IDCONSPLAN", a.keys.consumption},
                 {"PRIMEIRO", static_cast<int64_t>(first)},
                 {"CDTIPORETI", TextAt(a.params, 0, "CDTPRETIPADR")},
                 {"TPFIXO", TextAt(a.params, 0, "CDTPRCONSFIX")},
                 {"PRFIXO", TextAt(a.params, 0, "CDPRACONSFIX")},
                 {"TPPER", TextAt(a.params, 0, "CDTPRCONSPER")},
                 {"PRPER", TextAt(a.params, 0, "CDPRACONSPER")}});
  CopyDayPlanning(db, params);
  if (TextAt(a.params, 0, "IDRATEIORETGER") == "S")
    db.Execute("INSERT INTO TMPRATGERAL SELECT * FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA",
               {{"IDLISTA", a.keys.list}});
  RefreshStatistics(db);
}

bool HasRows(Database& db, const std::string& list) {
  return db.Query("SELECT NRRETGERAL FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA LIMIT 1",
                  {{"IDLISTA", list}})
             .RowCount() > 0;
}

RpcResult MontaPrevReti(Database& db, Args& args) {
  Assembly a;
  a.branch = args.Code(0, "branch");
  a.day = args.Day(2, "day");
  a.keys = {args.Code(1, "list key"), args.Code(7, "consumption key")};
  RequireBranch(db, a.branch);
  a.params = PlanningParameters(db, a.branch);
  const std::string status = StatusKey(db, a.params, a.branch, a.day);
  Transaction transaction(db);
  TakeBranchTurn(db, a.branch);
  OpenList(db, a.branch, a.day, args.Session(), a.keys);
  if (!IsBlockingKey(status) && !HasRows(db, a.keys.list)) Assemble(db, a);
  transaction.Commit();
  args.Set(1, a.keys.list);
  args.Set(2, a.day);
  args.Set(7, a.keys.consumption);
  const DataPacket types = db.Query("SELECT CDTIPORETI, NMTIPORETI FROM TIPORETI ORDER BY 1");
  ResultText answer;
  AddListRows(answer, db, a.keys.list, [&] {
    answer.Add(status)
        .Add(LayoutPacket("cdsTipoReti", types))
        .Add(LayoutPacket("cdsParametro", a.params));
  });
  return RpcResult::Written(answer.Take());
}

RpcResult GetRetGeral(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  const std::string list = args.Code(2, "list key");
  RequireBranch(db, branch);
  RequireList(db, list, branch, args.Day(3, "day"), args.Session().op);
  ResultText answer;
  AddListRows(answer, db, list);
  return RpcResult::Written(answer.Take());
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
  if (found.RowCount() == 0) throw EServerError(ErrorText(ErrorCode::NoStockParameters, {branch}));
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
