// The automatic generation: which services already have a withdrawal on the day, and the
// generation itself, which makes the rows permanent and moves the stock in one
// transaction.
#include <iterator>
#include <set>
#include <vector>

#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/RowWrite.h"
#include "appserver/modules/StockStore.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/InsertAside.h"
#include "appserver/storage/Rows.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/RoundDec.h"
#include "platform/Text.h"

namespace rg::app {
namespace {

Variant Vd_RetGeral(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  const std::string list = args.Code(1, "list key");
  const TDateTime day = args.Day(2, "day");
  RequireBranch(db, branch);
  RequireList(db, list, branch, day, args.Session().op);
  const std::string_view table =
      args.Flag(4, "manual apportionment") ? kApportionmentTable : kDetailTable;
  // The list is of the branch and day, so its rows are too: the day's generated services
  // are read once, not looked up for every row.
  const DataPacket services =
      db.Query("SELECT DISTINCT S.CDSERVFILI, S.NMSERVICO FROM " + std::string(table) +
                   " T JOIN SERVFILI S ON S.CDFILIAL = T.CDFILICPLA AND S.CDSERVFILI = T.CDSERVCPLA"
                   " WHERE T.IDLISTA = :IDLISTA AND T.QTRETIRADA > 0 AND T.CDSERVCPLA IN"
                   " (SELECT G.CDSERVCPLA FROM RETGERAL G WHERE G.CDFILIAL = :CDFILIAL"
                   "  AND G.DTRETIRADA = :DIA)"
                   " ORDER BY S.CDSERVFILI",
               {{"IDLISTA", list}, {"CDFILIAL", branch}, {"DIA", day}});
  return VarArrayOf(
      {LayoutPacket("cdsVdRetDia", services), services.RowCount() > 0 ? "SERV_RET" : ""});
}

constexpr const char* kRowFields[] = {
    "CDPRODUTO",   "CDTIPORETI",   "QTPREVISRETI", "QTEXTRARETI",  "QTDEVOLVRETI", "QTRETIRADA",
    "VRUNILANCTO", "CDFILICPLA",   "DTCONSPLAN",   "NRCONSPLAN",   "CDSERVCPLA",   "CDTIPOPRAT",
    "CDPRATO",     "CDFILAUXPRAT", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ",   "NRSUBLOTE"};

constexpr const char* kGeneratedColumns[] = {"CDFILIAL",   "DTRETIRADA", "NRRETGERAL", "IDORIGEM",
                                             "CDFILIPROC", "CDOPERADOR", "IDMOVIESTQ"};

// A field the generation reads by name, found in kRowFields when the code is compiled.
consteval size_t RowField(std::string_view name) {
  for (size_t i = 0; i < std::size(kRowFields); ++i)
    if (name == kRowFields[i]) return i;
  throw "no such generated field";
}

// How a field of the screen's rows is stored: quantities and values rounded, days as they
// are, codes trimmed and held to the layout's size.
enum class StoredKind { Quantity, Day, Code };

StoredKind KindOf(std::string_view name) {
  if (name.starts_with("QT") || name.starts_with("VR")) return StoredKind::Quantity;
  if (name.starts_with("DT")) return StoredKind::Day;
  return StoredKind::Code;
}

// Where each field the generation reads sits in the screen's packet and how it is
// stored, found once for all the rows.
struct PacketFields {
  explicit PacketFields(const DataPacket& rows) {
    for (size_t i = 0; i < std::size(kRowFields); ++i) {
      at[i] = static_cast<size_t>(rows.FieldIndex(kRowFields[i]));
      kind[i] = KindOf(kRowFields[i]);
      size[i] = kind[i] == StoredKind::Code ? CodeSize(kRowFields[i]) : 0;
    }
  }
  const Variant& Of(const Row& row, size_t field) const { return row[at[field]]; }
  size_t at[std::size(kRowFields)] = {};
  StoredKind kind[std::size(kRowFields)] = {};
  int size[std::size(kRowFields)] = {};
};

struct Generation {
  Generation(Database& db, const std::string& stockBranch) : stock(db, stockBranch) {}
  std::string branch, userBranch, op, origin;
  TDateTime day;
  bool allowNegative = false;
  long long nextNumber = 1;
  std::set<std::string> servicesNotMoved;
  std::set<std::string> stockProducts;  // those whose stock the branch keeps
  StockDraws stock;
};

std::string TrimmedText(const Variant& value) {
  if (const TextIf text = value.StringIf()) return Trim(*text);
  return Trim(value.IsNull() ? std::string() : value.ToString());
}

double Quantity(const Variant& value) {
  return value.IsNull() ? 0.0 : RoundDec(value.ToDouble(), 5);
}

StockPlace PlaceOf(const PacketFields& f, const Row& row) {
  return {TrimmedText(f.Of(row, RowField("CDALMOXARIFE"))),
          TrimmedText(f.Of(row, RowField("CDLOCALESTOQ"))),
          TrimmedText(f.Of(row, RowField("NRLOTEESTQ"))),
          TrimmedText(f.Of(row, RowField("NRSUBLOTE")))};
}

// An empty field reaches us as null from the screen's record set: a service without
// dishes leaves dish type, dish and dish branch empty, and so may a row's place.
Variant Stored(const PacketFields& f, const Row& row, size_t field) {
  const Variant& value = f.Of(row, field);
  switch (f.kind[field]) {
    case StoredKind::Quantity:
      return Quantity(value);
    case StoredKind::Day:
      return value;
    case StoredKind::Code:
      break;
  }
  std::string text = TrimmedText(value);
  CheckCode(kRowFields[field], text, f.size[field]);
  return text;
}

std::set<std::string> StockProducts(Database& db, const std::string& branch) {
  const DataPacket found =
      db.Query("SELECT CDPRODUTO FROM PRODFILI WHERE CDFILIAL = :CDFILIAL AND IDCNTRESTOQ = 'S'",
               {{"CDFILIAL", branch}});
  std::set<std::string> products;
  for (size_t i = 0; i < found.RowCount(); ++i) products.insert(TextAt(found, i, "CDPRODUTO"));
  return products;
}

void Generate(Generation& g, const PacketFields& f, const Row& source, const RowEmitter& emit) {
  const double withdrawn = Quantity(f.Of(source, RowField("QTRETIRADA")));
  if (withdrawn <= 0) return;
  const std::string product = TrimmedText(f.Of(source, RowField("CDPRODUTO")));
  const std::string number = RowNumber(g.nextNumber++);
  const bool moved =
      g.stockProducts.count(product) &&
      g.stock.Draw({g.branch, product, number, g.op, g.day, PlaceOf(f, source), withdrawn},
                   g.allowNegative);
  if (!moved) g.servicesNotMoved.insert(TrimmedText(f.Of(source, RowField("CDSERVCPLA"))));
  Row row = {g.branch, g.day, number, g.origin, g.userBranch, g.op, moved ? "S" : "N"};
  row.reserve(std::size(kGeneratedColumns) + std::size(kRowFields));
  for (size_t i = 0; i < std::size(kRowFields); ++i)
    row.push_back(i == RowField("QTRETIRADA") ? Variant(withdrawn) : Stored(f, source, i));
  emit(std::move(row));
}

// The rows are stored while the next ones are made; the stock moves once all are made.
void GenerateAndStore(Database& db, Generation& g, const DataPacket& rows) {
  std::vector<std::string> columns(std::begin(kGeneratedColumns), std::end(kGeneratedColumns));
  columns.insert(columns.end(), std::begin(kRowFields), std::end(kRowFields));
  const PacketFields fields(rows);
  InsertRowsAside(db, "RETGERAL", columns, [&](const RowEmitter& emit) {
    for (const Row& row : rows.Rows()) Generate(g, fields, row, emit);
  });
  g.stock.Store(db, g.branch);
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
    throw EServerError(
        ErrorText(ErrorCode::ServicesWithdrawn, {DateToStr(g.day, FormatSettings{}), list}));
}

// The rows come from the screen (its detail or apportionment rows as they stand), so they
// are checked field by field before anything is written.
Variant Insert(Database& db, Args& args, const char* origin) {
  const DataPacket& rows = args.Packet(0, "rows");
  for (const char* field : kRowFields)
    if (rows.FieldIndex(field) < 0) args.Fail(std::string("the rows have no field ") + field);
  const std::string branch = args.Code(4, "branch");
  const TDateTime day = args.Day(5, "day");
  RequireBranch(db, branch);
  RequireList(db, args.Code(3, "list key"), branch, day, args.Session().op);
  Transaction transaction(db);
  TakeBranchTurn(db, branch);
  Generation g(db, branch);
  g.branch = branch;
  g.userBranch = args.Session().branch;
  g.op = args.Session().op;
  g.origin = origin;
  g.day = day;
  g.allowNegative = NegativeStockAllowed(db, g.branch);
  g.stockProducts = StockProducts(db, g.branch);
  RefuseServicesWithdrawn(db, g, rows);
  g.nextNumber = NextRowNumber(db, g.branch, g.day);
  GenerateAndStore(db, g, rows);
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
