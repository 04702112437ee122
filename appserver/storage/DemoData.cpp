/*
 * Fills an empty database with a fixed demo day for two branches. The constant tables hold the
 * data, and the Seed functions copy them row by row through InsertRow: first the catalogue, then
 * the parameters, then the day's plan and stock. The tables refer to each other by plain code
 * strings that nothing checks at compile time, so a code changed in one must be changed wherever
 * it recurs. SeedDemo runs the steps in one transaction, and the presence of any branch row makes
 * it leave the database as it is.
 */
#include "appserver/storage/DemoData.h"

#include <vector>

#include "appserver/auth/Operators.h"
#include "appserver/storage/Rows.h"
#include "appserver/storage/Schema.h"

namespace rg::app {
namespace {

// One row of PRODUTO. Groups of levels 1 and 2 have an empty unit and their own code as stock
// code.
struct Product {
  // `tree` is the dotted path that places a product under its groups: 01.01.002 lies under 01.01,
  // which lies under 01. `stock` is the code its stock is kept under, usually its own.
  const char *code, *tree, *stock, *name, *unit;
  // How many units of the stock product one unit of this one makes. Product 12 has factor 5 and
  // stock code 10, so 2 packs count as 10 KG of product 10.
  double factor;
  const char* level;
};
// Levels 1 and 2 are the groups of the product tree; level 3 are the products a kitchen
// withdraws. The 5 kg pack is bought as such but kept in stock as rice by the kilo.
constexpr Product kProducts[] = {
    {"1", "01", "1", "CEREAIS E GRÃOS", "", 1, "1"},
    {"2", "02", "2", "CARNES", "", 1, "1"},
    {"3", "03", "3", "HORTIFRUTI", "", 1, "1"},
    {"4", "04", "4", "LATICÍNIOS E OVOS", "", 1, "1"},
    {"5", "05", "5", "MERCEARIA", "", 1, "1"},
    {"101", "01.01", "101", "ARROZ", "", 1, "2"},
    {"102", "01.02", "102", "FEIJÃO", "", 1, "2"},
    {"201", "02.01", "201", "CARNE BOVINA", "", 1, "2"},
    {"202", "02.02", "202", "AVES", "", 1, "2"},
    {"301", "03.01", "301", "LEGUMES", "", 1, "2"},
    {"302", "03.02", "302", "FRUTAS", "", 1, "2"},
    {"401", "04.01", "401", "LEITE E OVOS", "", 1, "2"},
    {"501", "05.01", "501", "TEMPEROS E ÓLEOS", "", 1, "2"},
    {"502", "05.02", "502", "CAFÉ E PANIFICAÇÃO", "", 1, "2"},
    {"10", "01.01.001", "10", "ARROZ TIPO 1", "KG", 1, "3"},
    {"12", "01.01.002", "10", "ARROZ TIPO 1 PACOTE 5 KG", "PCT", 5, "3"},
    {"11", "01.02.003", "11", "FEIJÃO CARIOCA", "KG", 1, "3"},
    {"20", "02.01.010", "20", "CARNE BOVINA PATINHO", "KG", 1, "3"},
    {"21", "02.02.004", "21", "PEITO DE FRANGO", "KG", 1, "3"},
    {"30", "03.01.002", "30", "BATATA INGLESA", "KG", 1, "3"},
    {"31", "03.01.007", "31", "CENOURA", "KG", 1, "3"},
    {"32", "03.02.001", "32", "BANANA PRATA", "KG", 1, "3"},
    {"40", "04.01.001", "40", "LEITE INTEGRAL", "L", 1, "3"},
    {"41", "04.01.005", "41", "OVO BRANCO", "UN", 1, "3"},
    {"50", "05.01.001", "50", "ÓLEO DE SOJA", "L", 1, "3"},
    {"53", "05.01.002", "53", "SAL REFINADO", "KG", 1, "3"},
    {"51", "05.02.002", "51", "CAFÉ TORRADO E MOÍDO", "KG", 1, "3"},
    {"52", "05.02.004", "52", "PÃO FRANCÊS", "KG", 1, "3"},
};

// Salt is bought in bulk and expensed on arrival, so no branch keeps its stock.
constexpr const char* kStockProducts[] = {"10", "12", "11", "20", "21", "30", "31",
                                          "32", "40", "41", "50", "51", "52"};

// A branch, with "S" in `usesLocation` where kPositions gives lots and "N" where the lots are
// empty.
struct Branch {
  const char *code, *name, *usesLocation;
};
constexpr Branch kBranches[] = {
    {"0001", "COZINHA CENTRAL", "N"},
    {"0002", "COZINHA SATÉLITE NORTE", "S"},
};

// Types 08 and 09 carry no planned row of their own in kPlanning; SeedParameters names them as the
// defaults for per-capita and fixed consumption.
constexpr std::pair<const char*, const char*> kDishTypes[] = {
    {"01", "PRINCIPAL"}, {"02", "GUARNIÇÃO"},  {"03", "ACOMPANHAMENTO"}, {"04", "SALADA"},
    {"05", "SOBREMESA"}, {"08", "PER CAPITA"}, {"09", "CONSUMO FIXO"},
};

// Level 1 rows are groups with two-digit codes, level 2 rows are the dishes that can be planned.
// `branch` is either "P" or the one branch that owns the dish.
struct Dish {
  const char *code, *branch, *name, *level;
};
// "P" dishes belong to every branch's menu.
constexpr Dish kDishes[] = {
    {"01", "P", "PRATOS QUENTES", "1"},
    {"02", "P", "PRATOS FRIOS", "1"},
    {"09", "P", "CONSUMO GERAL", "1"},
    {"0000000105", "P", "BIFE ACEBOLADO", "2"},
    {"0000000110", "P", "FRANGO GRELHADO", "2"},
    {"0000000210", "P", "ARROZ BRANCO", "2"},
    {"0000000220", "P", "FEIJÃO CARIOCA", "2"},
    {"0000000305", "0001", "PURÊ DE BATATA", "2"},
    {"0000000410", "P", "SALADA DE CENOURA", "2"},
    {"0000000505", "P", "BANANA", "2"},
    {"0000000800", "P", "DESJEJUM PER CAPITA", "2"},
    {"0000000900", "P", "CONSUMO FIXO DA COZINHA", "2"},
};

// A service is identified by branch and code together: 00001 is lunch in both branches, as two
// separate rows.
struct Service {
  const char *branch, *code, *name, *byDish, *locked;
};
// Breakfast is planned per head and its menu may not be changed by the withdrawal.
constexpr Service kServices[] = {
    {"0001", "00001", "ALMOÇO", "S", "N"},
    {"0001", "00002", "JANTAR", "S", "N"},
    {"0001", "00003", "DESJEJUM", "N", "S"},
    {"0002", "00001", "ALMOÇO", "S", "N"},
};

// SeedParameters names type 01 as the default in both parameter tables, so that code has to stay
// here.
constexpr std::pair<const char*, const char*> kWithdrawalTypes[] = {
    {"01", "NORMAL"}, {"02", "REPOSIÇÃO"}, {"03", "PERDA"}, {"04", "AMOSTRA"}};

// One planned product of one service. The branch and service must match a row of kServices, and
// the product one of kProducts at level 3.
struct Planned {
  // `dishBranch` repeats the dish's own `branch` from kDishes and not the planning branch: dish
  // 0000000305 is planned with "0001", dish 0000000210 with "P" even in branch 0002.
  const char *branch, *number, *service, *kind, *dishType, *dish, *dishBranch, *product;
  // In the product's unit. A product can recur within a service, so a total has to add the rows:
  // oil (50) at the lunch of branch 0001 is 0.6 + 0.4 for two dishes plus 0.5 fixed, 1.5 L.
  double quantity;
};
// Per-capita ("P") and fixed ("F") consumption name no dish: the planning parameters give
// their default dish type and dish.
constexpr Planned kPlanning[] = {
    {"0001", "0000000042", "00001", "D", "01", "0000000105", "P", "20", 18},
    {"0001", "0000000042", "00001", "D", "01", "0000000105", "P", "50", 0.6},
    {"0001", "0000000042", "00001", "D", "01", "0000000110", "P", "21", 14.5},
    {"0001", "0000000042", "00001", "D", "02", "0000000210", "P", "10", 8},
    {"0001", "0000000042", "00001", "D", "02", "0000000210", "P", "50", 0.4},
    {"0001", "0000000042", "00001", "D", "02", "0000000210", "P", "53", 0.15},
    {"0001", "0000000042", "00001", "D", "02", "0000000220", "P", "11", 6.6},
    {"0001", "0000000042", "00001", "D", "02", "0000000220", "P", "53", 0.1},
    {"0001", "0000000042", "00001", "D", "03", "0000000305", "0001", "30", 12},
    {"0001", "0000000042", "00001", "D", "03", "0000000305", "0001", "40", 2},
    {"0001", "0000000042", "00001", "D", "04", "0000000410", "P", "31", 4.5},
    {"0001", "0000000042", "00001", "D", "05", "0000000505", "P", "32", 9},
    {"0001", "0000000042", "00001", "F", "", "", "", "50", 0.5},
    {"0001", "0000000042", "00002", "D", "01", "0000000110", "P", "21", 9},
    {"0001", "0000000042", "00002", "D", "02", "0000000210", "P", "10", 4.5},
    {"0001", "0000000042", "00002", "D", "02", "0000000210", "P", "50", 0.25},
    {"0001", "0000000042", "00002", "D", "02", "0000000220", "P", "11", 3.3},
    {"0001", "0000000042", "00002", "D", "04", "0000000410", "P", "31", 2.5},
    {"0001", "0000000042", "00003", "P", "", "", "", "40", 12},
    {"0001", "0000000042", "00003", "P", "", "", "", "51", 0.8},
    {"0001", "0000000042", "00003", "P", "", "", "", "52", 6},
    {"0001", "0000000042", "00003", "P", "", "", "", "41", 60},
    {"0001", "0000000042", "00003", "P", "", "", "", "32", 3},
    {"0002", "0000000043", "00001", "D", "02", "0000000210", "P", "10", 3.5},
    {"0002", "0000000043", "00001", "D", "02", "0000000220", "P", "11", 2.2},
    {"0002", "0000000043", "00001", "D", "01", "0000000110", "P", "21", 6},
};

// Stock on hand, entered under the stock code: there is no row for product 12, whose rice is
// counted under 10, and none for salt.
struct Position {
  // In branch 0002 the two rice rows share store room and place, so only the lot tells them apart.
  const char *branch, *product, *storeRoom, *place, *lot, *subLot;
  // Quantities cover the whole day's plan for each product that has a position. The tightest is
  // bread (52) in branch 0001, with 6 planned of 8; keep this in mind when raising a planned
  // quantity.
  double quantity, cost;
};
// The central kitchen keeps one position per product; the satellite kitchen keeps its
// stock by place and lot, rice in two lots bought at different prices.
constexpr Position kPositions[] = {
    {"0001", "10", "000001", "SECO01", "", "", 250, 4.89},
    {"0001", "11", "000001", "SECO01", "", "", 120, 7.35},
    {"0001", "20", "000001", "CONG01", "", "", 60, 38.9},
    {"0001", "21", "000001", "CONG01", "", "", 45, 16.4},
    {"0001", "30", "000001", "HORT01", "", "", 80, 3.8},
    {"0001", "31", "000001", "HORT01", "", "", 35, 4.2},
    {"0001", "32", "000001", "HORT01", "", "", 40, 5.6},
    {"0001", "40", "000001", "FRIO01", "", "", 96, 4.79},
    {"0001", "41", "000001", "FRIO01", "", "", 360, 0.62},
    {"0001", "50", "000001", "SECO01", "", "", 54, 7.9},
    {"0001", "51", "000001", "SECO01", "", "", 10, 32.5},
    {"0001", "52", "000001", "PADA01", "", "", 8, 12.9},
    {"0002", "10", "000002", "SECO01", "L2611A", "", 20, 4.75},
    {"0002", "10", "000002", "SECO01", "L2612B", "", 30, 4.95},
    {"0002", "11", "000002", "SECO01", "L2612C", "", 15, 7.4},
    {"0002", "21", "000002", "CONG01", "L2612F", "01", 12, 16.1},
};

// Writes the rows that define codes before the rows that combine them, so PRODFILI comes after
// both branches and products.
void SeedCatalogue(Database& db) {
  for (const Branch& b : kBranches)
    InsertRow(db, "FILIAL",
              {{"CDFILIAL", b.code}, {"NMFILIAL", b.name}, {"IDUSALOCALIZ", b.usesLocation}});
  for (const Product& p : kProducts)
    InsertRow(db, "PRODUTO",
              {{"CDPRODUTO", p.code},
               {"CDARVPROD", p.tree},
               {"CDPRODESTO", p.stock},
               {"NMPRODUTO", p.name},
               {"SGUNIDADE", p.unit},
               {"VRFATOCONV", p.factor},
               {"CDNVPRODUTO", p.level},
               {"IDATIVO", "S"}});
  // Each branch gets 14 rows, 13 stock products and salt, which together are the level 3 products.
  // A product added to kProducts gets no row here until it is also listed in kStockProducts or
  // inserted separately.
  for (const Branch& b : kBranches) {
    for (const char* code : kStockProducts)
      InsertRow(db, "PRODFILI", {{"CDFILIAL", b.code}, {"CDPRODUTO", code}, {"IDCNTRESTOQ", "S"}});
    // Salt still needs its row, with "N" in place of "S", because it is planned in dishes although
    // it has no stock.
    InsertRow(db, "PRODFILI", {{"CDFILIAL", b.code}, {"CDPRODUTO", "53"}, {"IDCNTRESTOQ", "N"}});
  }
  for (const auto& [code, name] : kDishTypes)
    InsertRow(db, "TIPOPRAT", {{"CDTIPOPRAT", code}, {"NMTIPOPRAT", name}});
  for (const Dish& d : kDishes)
    InsertRow(db, "PRATO",
              {{"CDPRATO", d.code},
               {"CDFILAUXPRAT", d.branch},
               {"NMPRATO", d.name},
               {"CDNVPRATO", d.level}});
  for (const Service& s : kServices)
    InsertRow(db, "SERVFILI",
              {{"CDFILIAL", s.branch},
               {"CDSERVFILI", s.code},
               {"NMSERVICO", s.name},
               {"IDUTRETIPRAT", s.byDish},
               {"IDBLOQALTPRA", s.locked}});
  for (const auto& [code, name] : kWithdrawalTypes)
    InsertRow(db, "TIPORETI", {{"CDTIPORETI", code}, {"NMTIPORETI", name}});
}

// The central kitchen proposes an apportionment of every withdrawal and shows the stock
// balance; the satellite kitchen does neither.
void SeedParameters(Database& db) {
  for (const Branch& b : kBranches) {
    // Compares the characters, not the pointers. Apart from the branch code, the flag changes two
    // columns: CDFILIPADRAO is empty for 0001 and "0001" for 0002, and IDRATEIORETGER is "S" and
    // "N".
    const bool central = std::string_view(b.code) == kDemoBranch;
    // The defaults for planned rows without a dish are type 09 with dish 0000000900 for fixed
    // consumption and type 08 with dish 0000000800 for per-capita consumption. These codes must
    // exist in kDishTypes and kDishes.
    InsertRow(db, "PARAMPLANEJA",
              {{"CDFILIAL", b.code},
               {"IDUTREQUPRAT", "N"},
               {"CDTPRCONSFIX", "09"},
               {"CDPRACONSFIX", "0000000900"},
               {"CDTPRCONSPER", "08"},
               {"CDPRACONSPER", "0000000800"},
               {"CDPARPLANEJA", "S"},
               {"IDORDEREQU", "N"},
               {"NRNIVEREQU", "3"},
               {"CDTPRETIPADR", "01"},
               {"IDVISUAQTEST", "S"},
               {"CDFILIPADRAO", central ? "" : "0001"},
               {"IDEXIBESALDOESTRETI", "S"},
               {"IDEXIBESALDOESTPADR", "N"},
               {"IDRATEIORETGER", central ? "S" : "N"}});
    // Both branches get the same stock parameters. DTPROCESSA takes the same DemoDay as the plan,
    // so the two dates move together when that day is changed.
    InsertRow(db, "PARAMESTOQUE",
              {{"CDFILIAL", b.code},   {"IDORDEREQU", "N"},     {"NRNIVEREQU", "3"},
               {"IDUTREQUPRAT", "N"},  {"IDUTCODBARRA", "N"},   {"IDESTONLINE", "S"},
               {"IDPERMESTNEG", "N"},  {"IDCTRLESTQ", "S"},     {"IDLANCDTMEN", "S"},
               {"IDLANCDTMAI", "N"},   {"IDCONAUTIRRG", "N"},   {"DTPROCESSA", DemoDay()},
               {"NRDIASSAID", 0.0},    {"NRDIASSAIDPD", 0.0},   {"IDUTCODBARFI", "N"},
               {"IDCARDIFRETI", "N"},  {"CDTPRETIPADR", "01"},  {"IDVISUAQTEST", "S"},
               {"CDTIPCUSTEST", "01"}, {"IDPERMVISPOSEST", "S"}});
  }
}

void SeedDay(Database& db) {
  // The empty dish fields of "P" and "F" rows are stored as empty text, not filled in with the
  // defaults here.
  for (const Planned& p : kPlanning)
    InsertRow(db, "CONSPLAN",
              {{"CDFILIAL", p.branch},
               {"DTCONSPLAN", DemoDay()},
               {"NRCONSPLAN", p.number},
               {"CDSERVFILI", p.service},
               {"IDTIPOCONS", p.kind},
               {"CDTIPOPRAT", p.dishType},
               {"CDPRATO", p.dish},
               {"CDFILAUXPRAT", p.dishBranch},
               {"CDPRODUTO", p.product},
               {"QTPREVISTA", p.quantity}});
  // Positions carry no date, unlike the plan: they are simply the stock as it stands.
  for (const Position& s : kPositions)
    InsertRow(db, "POSESTOQ",
              {{"CDFILIAL", s.branch},
               {"CDPRODUTO", s.product},
               {"CDALMOXARIFE", s.storeRoom},
               {"CDLOCALESTOQ", s.place},
               {"NRLOTEESTQ", s.lot},
               {"NRSUBLOTE", s.subLot},
               {"QTESTOQUE", s.quantity},
               {"VRCUSTPROD", s.cost}});
}

}  // namespace

// Answers true when it has filled the database and false when branches were already there; in that
// case `demoSecret` goes unused and existing rows are not updated to newer demo data.
bool SeedDemo(Database& database, std::string_view demoSecret) {
  // Must come first, since the query below needs the FILIAL table to exist.
  EnsureSchema(database);
  if (database.Query("SELECT CDFILIAL FROM FILIAL").RowCount() > 0) return false;
  // The branch rows that mark a database as filled are committed together with the rest of the
  // data.
  Transaction transaction(database);
  SeedCatalogue(database);
  SeedParameters(database);
  SeedDay(database);
  transaction.Commit();
  std::vector<std::string> branches;
  // The demo operator is given every branch of kBranches, so a new branch needs no change here.
  for (const Branch& b : kBranches) branches.emplace_back(b.code);
  AddOperator(database, std::string(kDemoOperator), demoSecret, branches);
  return true;
}

}  // namespace rg::app
