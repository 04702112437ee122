/*
 * Answers stock totals, positions and settings of a branch, and draws quantities from its
 * positions. The free functions query the database at each call, while StockDraws loads a branch's
 * positions at construction and works on those balances in memory. Draw spreads a quantity over
 * the matching positions and lowers them, so a later draw sees what earlier ones left. Store then
 * inserts the collected movements and subtracts the drawn sums from the table. Draws are recorded
 * as positive movement quantities, and StockOnDay relies on that sign when it adds movements back.
 */
#include "appserver/modules/StockStore.h"

#include <algorithm>

#include "appserver/storage/Rows.h"
#include "platform/RoundDec.h"

namespace rg::app {
namespace {

// Half a unit of the fifth decimal, the precision draws are rounded to: a smaller difference
// counts as none.
constexpr double kQuantityEpsilon = 0.000005;

// Column names come from this table, never from a request.
void AddPlace(std::string& sql, SqlParams& params, const StockPlace& where, const char* alias) {
  const std::pair<const char*, const std::string*> parts[] = {{"CDALMOXARIFE", &where.storeRoom},
                                                              {"CDLOCALESTOQ", &where.place},
                                                              {"NRLOTEESTQ", &where.lot},
                                                              {"NRSUBLOTE", &where.subLot}};
  for (const auto& [column, value] : parts) {
    // An empty part adds no condition, so a wholly empty place leaves the query open to every
    // position of the product.
    if (value->empty()) continue;
    // Only the column name enters the SQL text; the value is bound under that same name, so the
    // caller's parameters must not already use it for something else.
    sql += std::string(" AND ") + alias + column + " = :" + column;
    params[column] = *value;
  }
}

}  // namespace

// The value is summed position by position at each one's own cost. A product without positions in
// the branch has no entry in the map.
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

// Works backwards from the present balance: what was moved on the day or after it is added back,
// which gives the stock as the day opened.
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
  // A SUM without GROUP BY answers one row even when no movement matches, so row 0 exists.
  const double later = NumberAt(db.Query(sql, params), 0, "QT");
  // The unit cost must be read before the quantity is raised, or the old value would be spread
  // over the new quantity. With 10 in hand worth 50 and 4 moved since, 4 at 5 each are added,
  // giving 14 worth 70.
  total.value += later * total.UnitCost();
  total.quantity += later;
  return total;
}

// A product with no row for the branch counts as not controlled.
bool ControlsStock(Database& db, const std::string& branch, const std::string& product) {
  const DataPacket found = db.Query(
      "SELECT IDCNTRESTOQ FROM PRODFILI WHERE CDFILIAL = :CDFILIAL AND CDPRODUTO = :CDPRODUTO",
      {{"CDFILIAL", branch}, {"CDPRODUTO", product}});
  return found.RowCount() > 0 && TextAt(found, 0, "IDCNTRESTOQ") == "S";
}

// A branch without a parameter row does not allow negative stock.
bool NegativeStockAllowed(Database& db, const std::string& branch) {
  const DataPacket found = db.Query(
      "SELECT IDPERMESTNEG FROM PARAMESTOQUE WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}});
  return found.RowCount() > 0 && TextAt(found, 0, "IDPERMESTNEG") == "S";
}

namespace {

// Equal parts, as the table compares them; an empty part of `where` matches all.
bool Matches(const StockPlace& position, const StockPlace& where) {
  return (where.storeRoom.empty() || where.storeRoom == position.storeRoom) &&
         (where.place.empty() || where.place == position.place) &&
         (where.lot.empty() || where.lot == position.lot) &&
         (where.subLot.empty() || where.subLot == position.subLot);
}

// Same order as the values Take puts in a movement row; change both together.
constexpr const char* kMovementColumns[] = {
    "CDFILIAL",   "CDPRODUTO",  "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE",
    "DTLANCMOVI", "NRRETGERAL", "QTMOVI",       "VRCUSTPROD",   "CDOPERADOR"};

}  // namespace

// The table's own order, product first, so each product's positions come in the order
// Positions answers them.
StockDraws::StockDraws(Database& db, const std::string& branch) {
  const DataPacket rows = db.Query(
      "SELECT CDPRODUTO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, QTESTOQUE, VRCUSTPROD"
      " FROM POSESTOQ WHERE CDFILIAL = :CDFILIAL"
      " ORDER BY CDPRODUTO, NRLOTEESTQ, NRSUBLOTE, CDALMOXARIFE, CDLOCALESTOQ",
      {{"CDFILIAL", branch}});
  for (size_t i = 0; i < rows.RowCount(); ++i)
    positions_[TextAt(rows, i, "CDPRODUTO")].push_back(
        {{TextAt(rows, i, "CDALMOXARIFE"), TextAt(rows, i, "CDLOCALESTOQ"),
          TextAt(rows, i, "NRLOTEESTQ"), TextAt(rows, i, "NRSUBLOTE")},
         NumberAt(rows, i, "QTESTOQUE"),
         NumberAt(rows, i, "VRCUSTPROD")});
}

// The answer refers to a member that the next call overwrites, so use it up before calling again.
// Its pointers lead into positions_, so changes made through them stay for later draws.
const std::vector<StockDraws::Position*>& StockDraws::Matching(const std::string& product,
                                                               const StockPlace& where) {
  matching_.clear();
  const auto of = positions_.find(product);
  if (of == positions_.end()) return matching_;
  for (Position& p : of->second)
    if (Matches(p.place, where)) matching_.push_back(&p);
  return matching_;
}

// Records the movement and adds to the position's drawn sum, which Store subtracts; lowering the
// balance in memory is left to Draw.
void StockDraws::Take(const Movement& m, Position& from, double taken) {
  movements_.push_back({m.branch, m.product, from.place.storeRoom, from.place.place, from.place.lot,
                        from.place.subLot, m.day, m.rowNumber, taken, from.cost, m.op});
  from.drawn += taken;
}

// Both refusals come before the first Take, so a false answer leaves balances and movements
// untouched. A product without a matching position is refused even when negative stock is allowed.
bool StockDraws::Draw(const Movement& m, bool allowNegative) {
  const std::vector<Position*>& positions = Matching(m.product, m.where);
  if (positions.empty()) return false;
  double available = 0;
  // A position below zero counts as empty, so it does not reduce what the others can give: -2 and
  // 5 make 5 available.
  for (const Position* p : positions) available += std::max(0.0, p->quantity);
  if (available + kQuantityEpsilon < m.quantity && !allowNegative) return false;
  double remaining = m.quantity;
  const size_t last = positions.size() - 1;
  // With lots of 3 and 4, a draw of 5 takes 3 and then 2. A draw of 10, if negative stock is
  // allowed, takes 3 and then 7, leaving the last lot at -3.
  for (size_t i = 0; i <= last && remaining > kQuantityEpsilon; ++i) {
    // Whatever the lots cannot cover comes out of the last one, below zero.
    const double share =
        i == last ? remaining : std::min(remaining, std::max(0.0, positions[i]->quantity));
    if (share <= 0) continue;
    const double taken = RoundDec(share, 5);
    Take(m, *positions[i], taken);
    positions[i]->quantity -= taken;
    // Falls by the unrounded share, so a rounding difference is not carried to the next lot.
    remaining -= share;
  }
  return true;
}

// The balances are lowered in the database, never written back from what was read; the
// sums come from the draws, so no index of the movements by withdrawal is kept for them.
void StockDraws::Store(Database& db, const std::string& branch) {
  if (movements_.empty()) return;
  db.InsertRows("MOVESTOQ", {std::begin(kMovementColumns), std::end(kMovementColumns)}, movements_);
  movements_.clear();
  std::vector<Row> drawn;
  // One summed row per position, because an UPDATE with FROM changes a target row once however
  // many source rows match it. Draws of 3 and 2 from the same lot are staged as a single 5.
  for (const auto& [product, positions] : positions_)
    for (const Position& p : positions)
      if (p.drawn != 0)
        drawn.push_back(
            {product, p.place.storeRoom, p.place.place, p.place.lot, p.place.subLot, p.drawn});
  StageRows(db, "BAIXAESTQ",
            {{"CDPRODUTO", "VARCHAR(10)"},
             {"CDALMOXARIFE", "VARCHAR(6)"},
             {"CDLOCALESTOQ", "VARCHAR(6)"},
             {"NRLOTEESTQ", "VARCHAR(20)"},
             {"NRSUBLOTE", "VARCHAR(4)"},
             {"QT", "DOUBLE PRECISION"}},
            drawn);
  db.Execute(
      "UPDATE POSESTOQ SET QTESTOQUE = QTESTOQUE - M.QT FROM BAIXAESTQ M"
      " WHERE POSESTOQ.CDFILIAL = :CDFILIAL AND POSESTOQ.CDPRODUTO = M.CDPRODUTO"
      " AND POSESTOQ.CDALMOXARIFE = M.CDALMOXARIFE AND POSESTOQ.CDLOCALESTOQ = M.CDLOCALESTOQ"
      " AND POSESTOQ.NRLOTEESTQ = M.NRLOTEESTQ AND POSESTOQ.NRSUBLOTE = M.NRSUBLOTE",
      {{"CDFILIAL", branch}});
}

}  // namespace rg::app
