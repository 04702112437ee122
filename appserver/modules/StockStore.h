#pragma once
// Stock positions by branch, product, store-room, place, lot and sub-lot, and the
// movements a withdrawal makes in them.
#include <map>
#include <string>

#include "host/Database.h"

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
// Takes the quantity out of the matching positions and records each part taken. Answers
// false, changing nothing, when there is no position or, unless negative stock is allowed,
// not enough stock.
bool MoveStock(Database& db, const Movement& movement, bool allowNegative);

}  // namespace rg::app
