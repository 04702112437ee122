// One row of the launch's temporary withdrawal at a time, as both screens write them:
// detail rows change, apportionment rows come and go, a grid line's product is removed.
#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/RowWrite.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/Rows.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

SqlParams KeyOf(const RowWrite& w) {
  return {{"CDFILIAL", w.branch}, {"DTRETIRADA", w.day}, {"NRRETGERAL", w.number}};
}

SqlParams ValuesOf(const RowWrite& w) {
  SqlParams p = KeyOf(w);
  p.insert({{"CDTIPORETI", w.type},
            {"QTPREVISRETI", w.forecast},
            {"QTEXTRARETI", w.extra},
            {"QTDEVOLVRETI", w.returned},
            {"VRUNILANCTO", w.unitValue},
            {"QTRETIRADA", w.withdrawn},
            {"CDALMOXARIFE", w.storeRoom},
            {"CDLOCALESTOQ", w.place},
            {"NRLOTEESTQ", w.lot},
            {"NRSUBLOTE", w.subLot}});
  return p;
}

void UpdateRow(Database& db, std::string_view table, const RowWrite& w, bool withDish) {
  std::string sql = "UPDATE " + std::string(table) +
                    " SET CDTIPORETI = :CDTIPORETI, QTPREVISRETI = :QTPREVISRETI,"
                    " QTEXTRARETI = :QTEXTRARETI, QTDEVOLVRETI = :QTDEVOLVRETI,"
                    " VRUNILANCTO = :VRUNILANCTO, QTRETIRADA = :QTRETIRADA,"
                    " CDALMOXARIFE = :CDALMOXARIFE, CDLOCALESTOQ = :CDLOCALESTOQ,"
                    " NRLOTEESTQ = :NRLOTEESTQ, NRSUBLOTE = :NRSUBLOTE";
  SqlParams params = ValuesOf(w);
  if (withDish) {
    sql +=
        ", CDSERVCPLA = :CDSERVCPLA, CDTIPOPRAT = :CDTIPOPRAT, CDPRATO = :CDPRATO,"
        " CDFILAUXPRAT = :CDFILAUXPRAT";
    params.insert({{"CDSERVCPLA", w.service},
                   {"CDTIPOPRAT", w.dishType},
                   {"CDPRATO", w.dish},
                   {"CDFILAUXPRAT", w.dishBranch}});
  }
  sql += " WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DTRETIRADA AND NRRETGERAL = :NRRETGERAL";
  db.Execute(sql, params);
}

// The product of the row that number names in a table; empty when it names none there.
std::string ProductOf(Database& db, std::string_view table, const RowWrite& w) {
  const DataPacket found = db.Query("SELECT CDPRODUTO FROM " + std::string(table) +
                                        " WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DTRETIRADA"
                                        " AND NRRETGERAL = :NRRETGERAL",
                                    KeyOf(w));
  return found.RowCount() > 0 ? TextAt(found, 0, "CDPRODUTO") : std::string();
}

void RequireSameProduct(const std::string& named, const RowWrite& w) {
  if (!named.empty() && named != w.product)
    throw EServerError(ErrorText(ErrorCode::RowOfOtherProduct, {w.number, named, w.product}));
}

void RequireUnused(Database& db, const RowWrite& w) {
  for (const std::string_view table : {kDetailTable, kApportionmentTable, kGeneratedTable})
    if (!ProductOf(db, table, w).empty())
      throw EServerError(ErrorText(ErrorCode::RowNumberUsed, {w.number}));
}

// The list a new apportionment row joins, with the planning number it takes.
struct Owner {
  std::string list, consumption, planning;
};

// A detail row handed to the apportionment screen stays in its own list.
Owner OwnerOfDetail(Database& db, const RowWrite& w) {
  const DataPacket found = db.Query(
      "SELECT IDLISTA, IDCONSPLAN, NRCONSPLAN FROM TMPRETGERAL WHERE CDFILIAL = :CDFILIAL"
      " AND DTRETIRADA = :DTRETIRADA AND NRRETGERAL = :NRRETGERAL",
      KeyOf(w));
  return {TextAt(found, 0, "IDLISTA"), TextAt(found, 0, "IDCONSPLAN"),
          TextAt(found, 0, "NRCONSPLAN")};
}

// A row write names no list, so a new row joins the launch that is open on its branch and
// day: the one that holds the product, and of several the one opened last. A product the
// planning lacks (a line the user added) joins the launch opened last.
Owner CallerOwner(Database& db, const RowWrite& w, const std::string& op) {
  if (db.Query("SELECT CDPRODUTO FROM PRODUTO WHERE CDPRODUTO = :CDPRODUTO",
               {{"CDPRODUTO", w.product}})
          .RowCount() == 0)
    throw EServerError(ErrorText(ErrorCode::UnknownProduct, {w.product}));
  const DataPacket found = db.Query(
      "SELECT L.IDLISTA, L.IDCONSPLAN,"
      " COALESCE((SELECT MIN(D.NRCONSPLAN) FROM TMPRETGERAL D"
      "   WHERE D.IDLISTA = L.IDLISTA AND D.CDPRODUTO = :CDPRODUTO), '') AS NRCONSPLAN,"
      " CASE WHEN EXISTS (SELECT 1 FROM TMPRETGERAL D"
      "   WHERE D.IDLISTA = L.IDLISTA AND D.CDPRODUTO = :CDPRODUTO)"
      "  OR EXISTS (SELECT 1 FROM TMPRATGERAL A"
      "   WHERE A.IDLISTA = L.IDLISTA AND A.CDPRODUTO = :CDPRODUTO) THEN 1 ELSE 0 END AS HOLDS"
      " FROM LISTARETI L WHERE L.CDFILIAL = :CDFILIAL AND L.DTRETIRADA = :DTRETIRADA"
      " AND L.CDOPERADOR = :OP ORDER BY HOLDS DESC, L.IDLISTA DESC",
      {{"CDFILIAL", w.branch}, {"DTRETIRADA", w.day}, {"CDPRODUTO", w.product}, {"OP", op}});
  if (found.RowCount() == 0) throw EServerError(ErrorText(ErrorCode::NoOpenWithdrawal, {w.branch}));
  return {TextAt(found, 0, "IDLISTA"), TextAt(found, 0, "IDCONSPLAN"),
          TextAt(found, 0, "NRCONSPLAN")};
}

void InsertApportionment(Database& db, const RowWrite& w, const Owner& owner) {
  Columns row = {{"IDLISTA", owner.list},   {"IDCONSPLAN", owner.consumption},
                 {"CDPRODUTO", w.product},  {"CDFILICPLA", w.branch},
                 {"DTCONSPLAN", w.day},     {"NRCONSPLAN", owner.planning},
                 {"CDSERVCPLA", w.service}, {"CDTIPOPRAT", w.dishType},
                 {"CDPRATO", w.dish},       {"CDFILAUXPRAT", w.dishBranch},
                 {"IDRATEIO", "S"}};
  for (const auto& [name, value] : ValuesOf(w)) row.emplace_back(name, value);
  InsertRow(db, kApportionmentTable, row);
}

// A launch's rows are those of its list's branch and day, so the operator's lists of the
// day find them by list and product.
void RemoveProduct(Database& db, const RowWrite& w, const std::string& op) {
  const SqlParams product = {
      {"CDFILIAL", w.branch}, {"DTRETIRADA", w.day}, {"CDPRODUTO", w.product}, {"OP", op}};
  for (const std::string_view table : {kDetailTable, kApportionmentTable})
    db.Execute("DELETE FROM " + std::string(table) +
                   " WHERE IDLISTA IN (SELECT L.IDLISTA FROM LISTARETI L"
                   "  WHERE L.CDFILIAL = :CDFILIAL AND L.DTRETIRADA = :DTRETIRADA"
                   "  AND L.CDOPERADOR = :OP) AND CDPRODUTO = :CDPRODUTO",
               product);
}

// A numbered row another operator's launch keeps is neither changed nor removed.
void RequireOwnRow(Database& db, const RowWrite& w, const std::string& op) {
  SqlParams params = KeyOf(w);
  params["OP"] = op;
  for (const std::string_view table : {kDetailTable, kApportionmentTable})
    if (db.Query("SELECT NRRETGERAL FROM " + std::string(table) +
                     " WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DTRETIRADA"
                     " AND NRRETGERAL = :NRRETGERAL AND NOT " +
                     OwnListsOnly("IDLISTA"),
                 params)
            .RowCount() > 0)
      throw EServerError(ErrorText(ErrorCode::RowOfOtherOperator, {w.number}));
}

// Each screen keeps its own rows: the withdrawal screen's writes reach the detail rows,
// which hold the grid lines as posted, and the apportionment screen's reach the
// apportionment rows, which hold the distribution as confirmed. A detail row handed to
// the apportionment screen comes back under its own number and becomes the apportionment
// row of that number, so a branch without a proposed apportionment keeps what the user
// confirmed, and no distribution changes the line it came from.
void Change(Database& db, const RowWrite& w, const std::string& op) {
  const std::string detail = ProductOf(db, kDetailTable, w);
  if (w.program == kWithdrawalProgram) {
    if (detail.empty()) throw EServerError(ErrorText(ErrorCode::RowNotFound, {w.number}));
    RequireSameProduct(detail, w);
    UpdateRow(db, kDetailTable, w, false);
    return;
  }
  const std::string apportioned = ProductOf(db, kApportionmentTable, w);
  if (!apportioned.empty()) {
    RequireSameProduct(apportioned, w);
    UpdateRow(db, kApportionmentTable, w, true);
  } else if (!detail.empty()) {
    RequireSameProduct(detail, w);
    InsertApportionment(db, w, OwnerOfDetail(db, w));
  } else {
    RequireUnused(db, w);
    InsertApportionment(db, w, CallerOwner(db, w, op));
  }
}

// A row the apportionment screen removes may never have reached the server (its insert
// failed); there is then nothing to remove.
void Remove(Database& db, const RowWrite& w) {
  RequireSameProduct(ProductOf(db, kDetailTable, w), w);
  RequireSameProduct(ProductOf(db, kApportionmentTable, w), w);
  db.Execute(
      "DELETE FROM TMPRATGERAL WHERE CDFILIAL = :CDFILIAL"
      " AND DTRETIRADA = :DTRETIRADA AND NRRETGERAL = :NRRETGERAL",
      KeyOf(w));
}

void Write(Database& db, const RowWrite& w, const std::string& op) {
  if (!w.number.empty()) RequireOwnRow(db, w, op);
  if (w.operation == "INS") {
    RequireUnused(db, w);
    InsertApportionment(db, w, CallerOwner(db, w, op));
  } else if (w.operation == "UPD") {
    Change(db, w, op);
  } else if (w.number.empty()) {
    RemoveProduct(db, w, op);  // the withdrawal screen deletes a whole grid line
  } else {
    Remove(db, w);
  }
}

Variant SetRetGeral(Database& db, Args& args) {
  const RowWrite w = ReadRowWrite(args);
  Transaction transaction(db);
  Write(db, w, args.Session().op);
  transaction.Commit();
  return true;
}

Variant GetNrRetGeral(Database& db, Args& args) {
  DataPacket answer = EmptyPacket("cdsNrRetGerMax");
  answer.AddRow({HighestRowNumber(db, args.Code(0, "branch"), args.Day(1, "day"))});
  return answer;
}

}  // namespace

void AddRowMethods(MethodBodies& bodies) {
  bodies["SetRetGeral"] = SetRetGeral;
  bodies["GetNrRetGeral"] = GetNrRetGeral;
}

}  // namespace rg::app
