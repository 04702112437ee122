// The automatic generation: which services already have a withdrawal on the day, and the
// generation itself, which makes the rows permanent and moves the stock in one
// transaction.
#include <set>

#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/RowWrite.h"
#include "appserver/modules/StockStore.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/Rows.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace rg::app {
namespace {

Variant Vd_RetGeral(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  const std::string list = args.Code(1, "list key");
  const TDateTime day = args.Day(2, "day");
  RequireBranch(db, branch);
  RequireList(db, list, branch, day);
  const std::string_view table =
      args.Flag(4, "manual apportionment") ? kApportionmentTable : kDetailTable;
  const DataPacket services = db.Query(
      "SELECT DISTINCT S.CDSERVFILI, S.NMSERVICO FROM " + std::string(table) +
          " T JOIN SERVFILI S ON S.CDFILIAL = T.CDFILICPLA AND S.CDSERVFILI = T.CDSERVCPLA"
          " WHERE T.IDLISTA = :IDLISTA AND T.QTRETIRADA > 0 AND EXISTS (SELECT 1 FROM RETGERAL G"
          "  WHERE G.CDFILIAL = T.CDFILIAL AND G.DTRETIRADA = T.DTRETIRADA"
          "  AND G.CDSERVCPLA = T.CDSERVCPLA)"
          " ORDER BY S.CDSERVFILI",
      {{"IDLISTA", list}});
  return VarArrayOf(
      {LayoutPacket("cdsVdRetDia", services), services.RowCount() > 0 ? "SERV_RET" : ""});
}

constexpr const char* kRowFields[] = {
    "CDPRODUTO",   "CDTIPORETI",   "QTPREVISRETI", "QTEXTRARETI",  "QTDEVOLVRETI", "QTRETIRADA",
    "VRUNILANCTO", "CDFILICPLA",   "DTCONSPLAN",   "NRCONSPLAN",   "CDSERVCPLA",   "CDTIPOPRAT",
    "CDPRATO",     "CDFILAUXPRAT", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ",   "NRSUBLOTE"};

struct Generation {
  std::string branch, userBranch, op, origin;
  TDateTime day;
  bool allowNegative = false;
  long long nextNumber = 1;
  std::set<std::string> servicesNotMoved;
};

StockPlace PlaceOf(const DataPacket& rows, size_t i) {
  return {Trim(TextAt(rows, i, "CDALMOXARIFE")), Trim(TextAt(rows, i, "CDLOCALESTOQ")),
          Trim(TextAt(rows, i, "NRLOTEESTQ")), Trim(TextAt(rows, i, "NRSUBLOTE"))};
}

// An empty field reaches us as null from the screen's record set: a service without
// dishes leaves dish type, dish and dish branch empty, and so may a row's place.
Variant Stored(const DataPacket& rows, size_t i, const char* field) {
  const Variant& value = FieldAt(rows, i, field);
  const std::string_view name(field);
  if (name.starts_with("QT") || name.starts_with("VR"))
    return RoundDec(NumberAt(rows, i, field), 5);
  if (name.starts_with("DT")) return value;
  std::string text = Trim(value.IsNull() ? std::string() : value.ToString());
  CheckCode(name, text);
  return text;
}

void Generate(Database& db, Generation& g, const DataPacket& rows, size_t i) {
  const double withdrawn = RoundDec(NumberAt(rows, i, "QTRETIRADA"), 5);
  if (withdrawn <= 0) return;
  const std::string product = Trim(TextAt(rows, i, "CDPRODUTO"));
  const std::string number = RowNumber(g.nextNumber++);
  const StockPlace where = PlaceOf(rows, i);
  const bool moved =
      ControlsStock(db, g.branch, product) &&
      MoveStock(db, {g.branch, product, number, g.op, g.day, where, withdrawn}, g.allowNegative);
  const std::string service = Trim(TextAt(rows, i, "CDSERVCPLA"));
  if (!moved) g.servicesNotMoved.insert(service);
  Columns row = {{"CDFILIAL", g.branch},           {"DTRETIRADA", g.day},
                 {"NRRETGERAL", number},           {"IDORIGEM", g.origin},
                 {"CDFILIPROC", g.userBranch},     {"CDOPERADOR", g.op},
                 {"IDMOVIESTQ", moved ? "S" : "N"}};
  for (const char* field : kRowFields) row.emplace_back(field, Stored(rows, i, field));
  InsertRow(db, "RETGERAL", row);
}

DataPacket NotMoved(Database& db, const Generation& g) {
  DataPacket answer = EmptyPacket("cdsServIrreg");
  for (const std::string& service : g.servicesNotMoved) {
    const DataPacket found = db.Query(
        "SELECT NMSERVICO FROM SERVFILI WHERE CDFILIAL = :CDFILIAL AND CDSERVFILI = :CDSERVFILI",
        {{"CDFILIAL", g.branch}, {"CDSERVFILI", service}});
    answer.AddRow({found.RowCount() ? service + " - " + TextAt(found, 0, "NMSERVICO") : service});
  }
  return answer;
}

// The screen shows this text for "SERV_RET" when its own check finds the day withdrawn; a
// generation refused here, after that check, reads the same.
constexpr const char* kServicesWithdrawn =
    "Operação bloqueada! Serviço(s) possui(em) retirada para dia %s : %s";

// A service is generated once a day: a second request (another screen, or a retry after
// a time-out) finds the rows of the first and is refused.
void RefuseServicesWithdrawn(Database& db, const Generation& g, const DataPacket& rows) {
  std::set<std::string> services;
  for (size_t i = 0; i < rows.RowCount(); ++i)
    if (RoundDec(NumberAt(rows, i, "QTRETIRADA"), 5) > 0)
      services.insert(Trim(TextAt(rows, i, "CDSERVCPLA")));
  const DataPacket withdrawn = db.Query(
      "SELECT DISTINCT G.CDSERVCPLA, COALESCE(S.NMSERVICO, '') AS NMSERVICO FROM RETGERAL G"
      " LEFT JOIN SERVFILI S ON S.CDFILIAL = G.CDFILIAL AND S.CDSERVFILI = G.CDSERVCPLA"
      " WHERE G.CDFILIAL = :CDFILIAL AND G.DTRETIRADA = :DIA ORDER BY G.CDSERVCPLA",
      {{"CDFILIAL", g.branch}, {"DIA", g.day}});
  std::string list;
  for (size_t i = 0; i < withdrawn.RowCount(); ++i)
    if (services.count(TextAt(withdrawn, i, "CDSERVCPLA")))
      list += "\r" + TextAt(withdrawn, i, "CDSERVCPLA") + " " + TextAt(withdrawn, i, "NMSERVICO");
  if (!list.empty())
    throw EServerError(Format(kServicesWithdrawn, {DateToStr(g.day, FormatSettings{}), list}));
}

// The rows come from the screen (its detail or apportionment rows as they stand), so they
// are checked field by field before anything is written.
Variant Insert(Database& db, Args& args, const char* origin) {
  const DataPacket& rows = args.Packet(0, "rows");
  for (const char* field : kRowFields)
    if (rows.FieldIndex(field) < 0) args.Fail(std::string("the rows have no field ") + field);
  Generation g;
  g.branch = args.Code(4, "branch");
  g.userBranch = args.Code(1, "user's branch");
  g.op = args.Code(2, "operator");
  g.origin = origin;
  g.day = args.Day(5, "day");
  RequireBranch(db, g.branch);
  RequireList(db, args.Code(3, "list key"), g.branch, g.day);
  g.allowNegative = NegativeStockAllowed(db, g.branch);
  Transaction transaction(db);
  TakeBranchTurn(db, g.branch);
  RefuseServicesWithdrawn(db, g, rows);
  g.nextNumber = NextRowNumber(db, g.branch, g.day);
  for (size_t i = 0; i < rows.RowCount(); ++i) Generate(db, g, rows, i);
  transaction.Commit();
  return NotMoved(db, g);
}

Variant Ins_Reti(Database& db, Args& args) {
  return Insert(db, args, "D");
}

Variant Ins_Reti_Rat(Database& db, Args& args) {
  return Insert(db, args, "R");
}

}  // namespace

void AddGenerationMethods(MethodBodies& bodies) {
  bodies["Vd_RetGeral"] = Vd_RetGeral;
  bodies["Ins_Reti"] = Ins_Reti;
  bodies["Ins_Reti_Rat"] = Ins_Reti_Rat;
}

}  // namespace rg::app
