// Stock control of a product in the branch, its position on a day, the availability of a
// quantity and what the day's generated withdrawals already took.
#include "appserver/modules/Methods.h"
#include "appserver/modules/Packets.h"
#include "appserver/modules/StockStore.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/Rows.h"
#include "platform/RoundDec.h"

namespace rg::app {
namespace {

// The left join keeps a product that has no PRODFILI row in this branch, with IDCNTRESTOQ null. No
// row at all therefore means that the product code itself is unknown.
DataPacket ProductByCode(Database& db, const std::string& branch, const std::string& product) {
  return db.Query(
      "SELECT P.CDPRODUTO, P.NMPRODUTO, P.SGUNIDADE, P.VRFATOCONV, P.CDPRODESTO, P.IDATIVO,"
      " F.IDCNTRESTOQ FROM PRODUTO P LEFT JOIN PRODFILI F"
      " ON F.CDPRODUTO = P.CDPRODUTO AND F.CDFILIAL = :CDFILIAL WHERE P.CDPRODUTO = :CDPRODUTO",
      {{"CDFILIAL", branch}, {"CDPRODUTO", product}});
}

// The screens send a blank for a part of the place they leave open.
StockPlace PlaceArgs(const Args& args, size_t first) {
  // The four parts must be consecutive arguments starting at `first`. A part that reads as empty
  // puts no condition on the search.
  return {args.Code(first, "store-room"), args.Code(first + 1, "stock place"),
          args.Code(first + 2, "lot"), args.Code(first + 3, "sub-lot")};
}

// Counts positions, not distinct lots: one lot with stock in two store-rooms already answers true.
// It looks at the present balances, whatever day the caller asks about.
bool SeveralLots(Database& db, const std::string& branch, const std::string& product,
                 const StockPlace& where) {
  const DataPacket positions = Positions(db, branch, product, where);
  int withStock = 0;
  for (size_t i = 0; i < positions.RowCount(); ++i)
    if (NumberAt(positions, i, "QTESTOQUE") > 0) ++withStock;
  return withStock > 1;
}

Variant getProdFili(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  RequireBranch(db, branch);
  const DataPacket found = db.Query(
      "SELECT F.IDCNTRESTOQ FROM PRODUTO P JOIN PRODFILI F ON F.CDPRODUTO = P.CDPRODUTO"
      " WHERE F.CDFILIAL = :CDFILIAL AND P.CDARVPROD = :CDARVPROD",
      {{"CDFILIAL", branch}, {"CDARVPROD", args.Code(1, "product tree code")}});
  // A product without a PRODFILI row in the branch answers "N", the same as one whose stock is not
  // controlled.
  return found.RowCount() > 0 && TextAt(found, 0, "IDCNTRESTOQ") == "S" ? "S" : "N";
}

Variant GetPosestDia(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  const std::string product = args.Code(1, "product");
  RequireBranch(db, branch);
  const DataPacket found = ProductByCode(db, branch, product);
  // An unknown product and an inactive one get the same answer: a marker text where the position
  // packet would be, so the caller must check the kind of the first element.
  if (found.RowCount() == 0 || TextAt(found, 0, "IDATIVO") != "S")
    return VarArrayOf({"PROD_INATIVO", "N"});
  // The day is argument 2, so the place takes arguments 3 to 6.
  const StockPlace where = PlaceArgs(args, 3);
  const StockTotal stock = StockOnDay(db, branch, product, where, args.Day(2, "day"));
  DataPacket position = EmptyPacket("cdsPosEstDia");
  // The values are matched to fields by position, so they must stay in the field order of
  // cdsPosEstDia.
  position.AddRow({product, TextAt(found, 0, "NMPRODUTO"), TextAt(found, 0, "SGUNIDADE"),
                   NumberAt(found, 0, "VRFATOCONV"), RoundDec(stock.quantity, 5),
                   TextAt(found, 0, "IDCNTRESTOQ") == "S" ? "S" : "N",
                   TextAt(found, 0, "CDPRODESTO"), RoundDec(stock.UnitCost(), 5)});
  return VarArrayOf({position, SeveralLots(db, branch, product, where) ? "S" : "N"});
}

// Arguments 6 to 10 repeat the branch and product for the stock module's general form
// of this check; the quantity is the 12th.
Variant Vd_Quantidade(Database& db, Args& args) {
  const std::string branch = args.Code(0, "branch");
  const std::string product = args.Code(8, "product");
  RequireBranch(db, branch);
  // This comes before the stock control test, since an unknown product would otherwise count as
  // uncontrolled and be answered "S".
  if (ProductByCode(db, branch, product).RowCount() == 0) return "Prod_n_cad";
  // Without stock control, or where the branch may go negative, any quantity is available, so the
  // place, day and quantity are not even read.
  if (!ControlsStock(db, branch, product) || NegativeStockAllowed(db, branch)) return "S";
  const StockTotal stock = StockOnDay(db, branch, product, PlaceArgs(args, 1), args.Day(10, "day"));
  const double wanted = RoundDec(args.Number(11, "quantity"), 5);
  // Both sides are rounded to 5 decimals so that binary noise cannot refuse an exact fit: balances
  // of 0.1 and 0.7 add up to 0.7999999999999999, which must still cover 0.8.
  return RoundDec(stock.quantity, 5) >= wanted ? "S" : "N";
}

Variant Vd_QntJaReti(Database& db, Args& args) {
  // A SUM without GROUP BY returns one row even when nothing matches, so row 0 can be read on a
  // day without withdrawals.
  const DataPacket sum = db.Query(
      "SELECT SUM(QTRETIRADA) AS QNTMOVI FROM RETGERAL WHERE CDFILIAL = :CDFILIAL"
      " AND DTRETIRADA = :DIA AND CDPRODUTO = :CDPRODUTO",
      {{"CDFILIAL", args.Code(0, "branch")},
       {"DIA", args.Day(1, "planning day")},
       {"CDPRODUTO", args.Code(2, "product")}});
  DataPacket answer = EmptyPacket("cdsVdQntReti");
  answer.AddRow({RoundDec(NumberAt(sum, 0, "QNTMOVI"), 5)});
  return answer;
}

}  // namespace

void AddStockMethods(MethodBodies& bodies) {
  bodies["getProdFili"] = getProdFili;
  bodies["GetPosestDia"] = GetPosestDia;
  bodies["Vd_Quantidade"] = Vd_Quantidade;
  bodies["Vd_QntJaReti"] = Vd_QntJaReti;
}

}  // namespace rg::app
