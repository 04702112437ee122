#pragma once
// Stock positions by branch, product, store-room, place, lot and sub-lot, and the
// movements a withdrawal makes in them.
#include <map>
#include <string>
#include <vector>

#include "sql/Database.h"

namespace rg::app {

// A part left empty (or blank, as the screens send it) matches every position.
struct StockPlace {
  std::string storeRoom, place, lot, subLot;
};

struct StockTotal {
  double quantity = 0;
  double value = 0;  // quantity times cost, summed over the positions
  double UnitCost() const { return quantity > 0 ? value / quantity : 0.0; }
};

// Every product of the branch with stock, for costing a whole day at once.
std::map<std::string, StockTotal> StockByProduct(Database& db, const std::string& branch);

// The positions of a product matching `where`, in the order they are drawn from: lot first,
// so the oldest lot goes out first.
DataPacket Positions(Database& db, const std::string& branch, const std::string& product,
                     const StockPlace& where);

// The product's stock as it stood at the start of `day`: the positions now, with the
// movements made on or after that day put back.
StockTotal StockOnDay(Database& db, const std::string& branch, const std::string& product,
                      const StockPlace& where, TDateTime day);

// Whether the branch keeps the product's stock at all ("S" in PRODFILI).
bool ControlsStock(Database& db, const std::string& branch, const std::string& product);
bool NegativeStockAllowed(Database& db, const std::string& branch);

struct Movement {
  std::string branch, product, rowNumber, op;
  TDateTime day;
  StockPlace where;
  double quantity = 0;
};
// A generation's draws from the branch's positions: read once and drawn from in memory,
// the movements kept for one batched insert and the balances lowered in one statement
// by what was drawn from each.
class StockDraws {
 public:
  StockDraws(Database& db, const std::string& branch);
  // Takes the quantity out of the matching positions, oldest lot first, and records each
  // part taken. Answers false, taking nothing, when there is no position or, unless
  // negative stock is allowed, not enough stock.
  bool Draw(const Movement& movement, bool allowNegative);
  // Stores the movements and takes them from the positions (QTESTOQUE = QTESTOQUE - sum).
  void Store(Database& db, const std::string& branch);

 private:
  struct Position {
    StockPlace place;
    double quantity = 0, cost = 0;
    double drawn = 0;  // taken out by this generation's movements
  };
  // The positions of `product` that `where` matches, in drawing order; valid until the
  // next call.
  const std::vector<Position*>& Matching(const std::string& product, const StockPlace& where);
  // Records the movement of `taken`, already rounded, out of `from`.
  void Take(const Movement& m, Position& from, double taken);

  std::map<std::string, std::vector<Position>> positions_;  // by product, in drawing order
  std::vector<Position*> matching_;  // Matching's answer, kept to spare a vector a draw
  std::vector<Row> movements_;
};

}  // namespace rg::app
