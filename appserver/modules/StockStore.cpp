#include "appserver/modules/StockStore.h"

#include <algorithm>

#include "appserver/storage/Rows.h"
#include "host/HostLibrary.h"

namespace rg::app {
namespace {

constexpr double kQuantityEpsilon = 0.000005;

// Column names come from this table, never from a request.
void AddPlace(std::string& sql, SqlParams& params, const StockPlace& where, const char* alias) {
  const std::pair<const char*, const std::string*> parts[] = {{"CDALMOXARIFE", &where.storeRoom},
                                                              {"CDLOCALESTOQ", &where.place},
                                                              {"NRLOTEESTQ", &where.lot},
                                                              {"NRSUBLOTE", &where.subLot}};
  for (const auto& [column, value] : parts) {
    if (value->empty()) continue;
    sql += std::string(" AND ") + alias + column + " = :" + column;
    params[column] = *value;
  }
}

void TakeFrom(Database& db, const Movement& m, const DataPacket& positions, size_t row,
              double quantity) {
  const SqlParams key = {{"CDFILIAL", m.branch},
                         {"CDPRODUTO", m.product},
                         {"CDALMOXARIFE", TextAt(positions, row, "CDALMOXARIFE")},
                         {"CDLOCALESTOQ", TextAt(positions, row, "CDLOCALESTOQ")},
                         {"NRLOTEESTQ", TextAt(positions, row, "NRLOTEESTQ")},
                         {"NRSUBLOTE", TextAt(positions, row, "NRSUBLOTE")}};
  SqlParams update = key;
  update["QTMOVI"] = RoundDec(quantity, 5);
  // The balance is taken in the database, never written back from what was read.
  db.Execute(
      "UPDATE POSESTOQ SET QTESTOQUE = QTESTOQUE - :QTMOVI WHERE CDFILIAL = :CDFILIAL"
      " AND CDPRODUTO = :CDPRODUTO AND CDALMOXARIFE = :CDALMOXARIFE"
      " AND CDLOCALESTOQ = :CDLOCALESTOQ AND NRLOTEESTQ = :NRLOTEESTQ AND NRSUBLOTE = :NRSUBLOTE",
      update);
  Columns movement;
  for (const auto& [name, value] : key) movement.emplace_back(name, value);
  movement.emplace_back("DTLANCMOVI", m.day);
  movement.emplace_back("NRRETGERAL", m.rowNumber);
  movement.emplace_back("QTMOVI", RoundDec(quantity, 5));
  movement.emplace_back("VRCUSTPROD", NumberAt(positions, row, "VRCUSTPROD"));
  movement.emplace_back("CDOPERADOR", m.op);
  InsertRow(db, "MOVESTOQ", movement);
}

}  // namespace

std::map<std::string, StockTotal> StockByProduct(Database& db, const std::string& branch) {
  const DataPacket rows = db.Query(
      "SELECT CDPRODUTO, SUM(QTESTOQUE) AS QT, SUM(QTESTOQUE * VRCUSTPROD) AS VR"
      " FROM POSESTOQ WHERE CDFILIAL = :CDFILIAL GROUP BY CDPRODUTO",
      {{"CDFILIAL", branch}});
  std::map<std::string, StockTotal> totals;
  for (size_t i = 0; i < rows.RowCount(); ++i)
    totals[TextAt(rows, i, "CDPRODUTO")] = {NumberAt(rows, i, "QT"), NumberAt(rows, i, "VR")};
  return totals;
}

DataPacket Positions(Database& db, const std::string& branch, const std::string& product,
                     const StockPlace& where) {
  std::string sql =
      "SELECT CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, QTESTOQUE, VRCUSTPROD"
      " FROM POSESTOQ WHERE CDFILIAL = :CDFILIAL AND CDPRODUTO = :CDPRODUTO";
  SqlParams params = {{"CDFILIAL", branch}, {"CDPRODUTO", product}};
  AddPlace(sql, params, where, "");
  sql += " ORDER BY NRLOTEESTQ, NRSUBLOTE, CDALMOXARIFE, CDLOCALESTOQ";
  return db.Query(sql, params);
}

StockTotal StockOnDay(Database& db, const std::string& branch, const std::string& product,
                      const StockPlace& where, TDateTime day) {
  const DataPacket positions = Positions(db, branch, product, where);
  StockTotal total;
  for (size_t i = 0; i < positions.RowCount(); ++i) {
    const double quantity = NumberAt(positions, i, "QTESTOQUE");
    total.quantity += quantity;
    total.value += quantity * NumberAt(positions, i, "VRCUSTPROD");
  }
  std::string sql =
      "SELECT SUM(QTMOVI) AS QT FROM MOVESTOQ WHERE CDFILIAL = :CDFILIAL"
      " AND CDPRODUTO = :CDPRODUTO AND DTLANCMOVI >= :DIA";
  SqlParams params = {{"CDFILIAL", branch}, {"CDPRODUTO", product}, {"DIA", day}};
  AddPlace(sql, params, where, "");
  const double later = NumberAt(db.Query(sql, params), 0, "QT");
  total.value += later * total.UnitCost();
  total.quantity += later;
  return total;
}

bool ControlsStock(Database& db, const std::string& branch, const std::string& product) {
  const DataPacket found = db.Query(
      "SELECT IDCNTRESTOQ FROM PRODFILI WHERE CDFILIAL = :CDFILIAL AND CDPRODUTO = :CDPRODUTO",
      {{"CDFILIAL", branch}, {"CDPRODUTO", product}});
  return found.RowCount() > 0 && TextAt(found, 0, "IDCNTRESTOQ") == "S";
}

bool NegativeStockAllowed(Database& db, const std::string& branch) {
  const DataPacket found = db.Query(
      "SELECT IDPERMESTNEG FROM PARAMESTOQUE WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}});
  return found.RowCount() > 0 && TextAt(found, 0, "IDPERMESTNEG") == "S";
}

bool MoveStock(Database& db, const Movement& m, bool allowNegative) {
  const DataPacket positions = Positions(db, m.branch, m.product, m.where);
  if (positions.RowCount() == 0) return false;
  double available = 0;
  for (size_t i = 0; i < positions.RowCount(); ++i)
    available += std::max(0.0, NumberAt(positions, i, "QTESTOQUE"));
  if (available + kQuantityEpsilon < m.quantity && !allowNegative) return false;
  double remaining = m.quantity;
  const size_t last = positions.RowCount() - 1;
  for (size_t i = 0; i <= last && remaining > kQuantityEpsilon; ++i) {
    // Whatever the lots cannot cover comes out of the last one, below zero.
    const double share =
        i == last ? remaining
                  : std::min(remaining, std::max(0.0, NumberAt(positions, i, "QTESTOQUE")));
    if (share <= 0) continue;
    TakeFrom(db, m, positions, i, share);
    remaining -= share;
  }
  return true;
}

}  // namespace rg::app
