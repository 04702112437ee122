// A list's rows as the screens read them. Each of the list's two tables is read once, by
// its list key alone; the products, services, dishes and types the rows name are read
// beforehand and joined in memory, and the grid lines are summed from the rows on the
// way. A join or a sort in the database would touch the small tables once per row and
// sort whole rows, the most of an open's time at a big day.
#include "appserver/modules/ListRows.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "appserver/modules/Packets.h"
#include "appserver/modules/StockStore.h"
#include "appserver/modules/WithdrawalStore.h"
#include "appserver/storage/QueryAside.h"
#include "appserver/storage/Rows.h"

namespace rg::app {
namespace {

// The stored columns a row is read with, in this order.
enum Stored : size_t {
  kNumber,
  kProductCode,
  kType,
  kPlanned,
  kExtra,
  kReturned,
  kWithdrawn,
  kUnitValue,
  kPlanBranch,
  kPlanDay,
  kPlanNumber,
  kService,
  kDishType,
  kDish,
  kDishBranch,
  kApportioned,
  kStore,
  kPlace,
  kLot,
  kSublot,
  kBranch,
  kStoredCount
};
constexpr const char* kStoredColumns =
    "NRRETGERAL, CDPRODUTO, CDTIPORETI, QTPREVISRETI, QTEXTRARETI, QTDEVOLVRETI, QTRETIRADA,"
    " VRUNILANCTO, CDFILICPLA, DTCONSPLAN, NRCONSPLAN, CDSERVCPLA, CDTIPOPRAT, CDPRATO,"
    " CDFILAUXPRAT, IDRATEIO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, CDFILIAL";

// A row is written from its stored columns followed by what is joined to them.
enum Joined : size_t {
  kTree = kStoredCount,
  kProductName,
  kUnit,
  kTypeName,
  kServiceName,
  kDishTypeName,
  kDishName,
  kServiceCaption,
  kPlannedTotal,
  kWithdrawnTotal,
  kWrittenCount
};
const std::vector<std::string>& WrittenColumns() {
  static const std::vector<std::string> names = {
      "NRRETGERAL", "CDPRODUTO",   "CDTIPORETI",   "QTPREVISRETI", "QTEXTRARETI",  "QTDEVOLVRETI",
      "QTRETIRADA", "VRUNILANCTO", "CDFILICPLA",   "DTCONSPLAN",   "NRCONSPLAN",   "CDSERVCPLA",
      "CDTIPOPRAT", "CDPRATO",     "CDFILAUXPRAT", "IDRATEIO",     "CDALMOXARIFE", "CDLOCALESTOQ",
      "NRLOTEESTQ", "NRSUBLOTE",   "CDFILIAL",     "CDARVPROD",    "NMPRODUTO",    "SGUNIDADE",
      "NMTIPORETI", "NMSERVICO",   "NMTIPOPRAT",   "NMPRATO",      "CDNMSERVICO",  "QTPREVITOTAL",
      "QTRETITOTAL"};
  return names;
}

// Keys of several columns joined by a separator no code holds.
constexpr char kKeySeparator = '\x1f';
void KeyInto(std::string& key, const Row& row, std::initializer_list<size_t> columns) {
  key.clear();
  for (const size_t& column : columns) {
    if (&column != columns.begin()) key += kKeySeparator;
    if (const TextIf text = row[column].StringIf())
      key += *text;
    else
      key += row[column].ToString();
  }
}

std::string KeyOf(const Row& row, std::initializer_list<size_t> columns) {
  std::string key;
  KeyInto(key, row, columns);
  return key;
}

struct Product {
  Variant tree, name, unit;
  size_t rank = 0;  // of its tree code among the list's products
};

using Names = std::unordered_map<std::string, Variant>;

// Each row's `keys` columns joined, to the value of its last column.
Names NamesOf(Database& db, const std::string& sql, std::initializer_list<size_t> keys,
              const SqlParams& params = {}) {
  const DataPacket found = db.Query(sql, params);
  Names names;
  for (const Row& row : found.Rows()) names[KeyOf(row, keys)] = row.back();
  return names;
}

Variant NameOr(const Names& names, const std::string& key) {
  const auto found = names.find(key);
  return found == names.end() ? Variant() : found->second;
}

// A service's name and the caption the apportionment rows show for it.
struct ServiceNames {
  Variant name, caption;
};

// What the list's rows name, read once for all of them.
struct Catalogue {
  std::unordered_map<std::string, Product> products;
  Names types, services, dishTypes, dishes;
};

// A table's distinct products of the list, found by one index seek a product (the index
// on list and product) instead of reading every row of the list.
std::string ListProducts(const char* table, const char* name) {
  const std::string t(table);
  return std::string(name) + "(CDPRODUTO) AS (SELECT MIN(CDPRODUTO) FROM " + t +
         " WHERE IDLISTA = :IDLISTA UNION ALL SELECT (SELECT MIN(T.CDPRODUTO) FROM " + t +
         " T WHERE T.IDLISTA = :IDLISTA AND T.CDPRODUTO > " + name + ".CDPRODUTO) FROM " + name +
         " WHERE " + name + ".CDPRODUTO IS NOT NULL)";
}

Catalogue CatalogueOf(Database& db, const std::string& list) {
  Catalogue c;
  const DataPacket products =
      db.Query("WITH RECURSIVE " + ListProducts("TMPRETGERAL", "D") + ", " +
                   ListProducts("TMPRATGERAL", "A") +
                   " SELECT P.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE FROM PRODUTO P JOIN"
                   " (SELECT CDPRODUTO FROM D UNION SELECT CDPRODUTO FROM A) L"
                   " ON L.CDPRODUTO = P.CDPRODUTO",
               {{"IDLISTA", list}});
  std::vector<std::string> trees;
  for (const Row& row : products.Rows()) {
    c.products[row[0].ToString()] = {row[1], row[2], row[3]};
    trees.push_back(row[1].ToString());
  }
  std::sort(trees.begin(), trees.end());
  for (auto& [code, product] : c.products)
    product.rank = static_cast<size_t>(
        std::lower_bound(trees.begin(), trees.end(), product.tree.ToString()) - trees.begin());
  c.types = NamesOf(db, "SELECT CDTIPORETI, NMTIPORETI FROM TIPORETI", {0});
  c.services = NamesOf(db, "SELECT CDFILIAL, CDSERVFILI, NMSERVICO FROM SERVFILI", {0, 1});
  c.dishTypes = NamesOf(db, "SELECT CDTIPOPRAT, NMTIPOPRAT FROM TIPOPRAT", {0});
  c.dishes = NamesOf(db, "SELECT CDPRATO, CDFILAUXPRAT, NMPRATO FROM PRATO", {0, 1});
  return c;
}

// One grid line: a product at one stock place, summed from its rows.
struct Line {
  const Product* product = nullptr;
  std::string store, place, lot, sublot, code, branch, type;
  double planned = 0, extra = 0, returned = 0, withdrawn = 0;
  std::optional<double> unitValue;  // the highest of the rows that consume
  size_t rows = 0;

  void Add(const Row& row) {
    std::string rowType = row[kType].ToString();
    if (rows++ == 0) {
      code = row[kProductCode].ToString();
      store = row[kStore].ToString();
      place = row[kPlace].ToString();
      lot = row[kLot].ToString();
      sublot = row[kSublot].ToString();
      branch = row[kBranch].ToString();
      type = rowType;
    }
    type = std::min(type, rowType);
    planned += row[kPlanned].ToDouble();
    extra += row[kExtra].ToDouble();
    returned += row[kReturned].ToDouble();
    withdrawn += row[kWithdrawn].ToDouble();
    const double value = row[kUnitValue].ToDouble();
    if (row[kWithdrawn].ToDouble() > 0) unitValue = std::max(unitValue.value_or(value), value);
  }

  bool operator<(const Line& other) const {
    return std::tie(product->rank, store, place, lot, sublot, code, branch) <
           std::tie(other.product->rank, other.store, other.place, other.lot, other.sublot,
                    other.code, other.branch);
  }
};

struct Totals {
  double planned = 0, withdrawn = 0;
};

// A table's rows written as text in the order they came, and where each one lies, to be
// put in the answer's order.
struct StagedRows {
  struct Span {
    size_t rank;
    std::string number;
    size_t begin, end;
    bool operator<(const Span& other) const {
      return std::tie(rank, number) < std::tie(other.rank, other.number);
    }
  };
  std::string text;
  std::vector<Span> spans;

  // In product tree order, and in number order within it.
  void MoveTo(std::string& out) {
    if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
    out.reserve(out.size() + text.size() + spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      if (i) out += ',';
      out.append(text, spans[i].begin, spans[i].end - spans[i].begin);
    }
    std::string().swap(text);
    std::vector<Span>().swap(spans);
  }
};

class ListReading {
 public:
  ListReading(Database& db, std::string list)
      : db_(db), list_(std::move(list)), catalogue_(CatalogueOf(db, list_)) {}

  // Detail rows first: the apportionment rows carry their product's detail totals, and
  // a grid line comes from the apportionment rows only where no detail row has its place.
  StagedRows DetailRows() {
    return Read(kDetailTable, "cdsRetGeral", [this](const Row& row, Recent& recent) {
      Totals& totals = totals_[recent.product];
      totals.planned += row[kPlanned].ToDouble();
      totals.withdrawn += row[kWithdrawn].ToDouble();
      if (PlaceChanged(row, recent)) {
        detailPlaces_.insert(place_);
        recent.line = &LineOf(recent);
      }
      recent.line->Add(row);
    });
  }

  StagedRows ApportionmentRows() {
    return Read(kApportionmentTable, "cdsRateioGeral", [this](const Row& row, Recent& recent) {
      if (!recent.totalsLooked) {
        const auto summed = totals_.find(recent.product);
        recent.totals = summed == totals_.end() ? nullptr : &summed->second;
        recent.totalsLooked = true;
      }
      if (PlaceChanged(row, recent))
        recent.line = detailPlaces_.count(place_) ? nullptr : &LineOf(recent);
      if (recent.line) recent.line->Add(row);
    });
  }

  // In product tree and place order, numbered in that order.
  void WriteLines(std::string& out) {
    std::vector<const Line*> lines;
    for (const auto& [key, line] : lines_) lines.push_back(&line);
    std::sort(lines.begin(), lines.end(), [](const Line* a, const Line* b) { return *a < *b; });
    const std::string branch = ListBranch();
    const std::map<std::string, StockTotal> stock = StockByProduct(db_, branch);
    const LayoutRowText writer(
        "cdsRetGeralAgrup",
        {"CDPRODUTO", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE", "CDFILIAL",
         "CDARVPROD", "NMPRODUTO", "SGUNIDADE", "CDTIPORETI", "NMTIPORETI", "QTPREVISRETI",
         "QTEXTRARETI", "QTDEVOLVRETI", "QTRETIRADA", "VRUNILANCTO", "VRSALDOEST", "NRLINHA"});
    int64_t number = 0;
    for (const Line* line : lines) {
      Row row = {line->code,
                 line->store,
                 line->place,
                 line->lot,
                 line->sublot,
                 line->branch,
                 line->product->tree,
                 line->product->name,
                 line->product->unit,
                 line->type,
                 NameOr(catalogue_.types, line->type),
                 line->planned,
                 line->extra,
                 line->returned,
                 line->withdrawn,
                 line->unitValue.value_or(0.0),
                 line->branch == branch ? StockOf(stock, line->code) : Variant(),
                 ++number};
      if (number > 1) out += ',';
      writer.Append(out, row);
    }
  }

 private:
  // What the row before found, tried first: a list's rows come grouped by product, and a
  // product's by place.
  struct Recent {
    bool any = false;  // whether a row came before
    std::string product;
    const Product* found = nullptr;  // null when the product is no longer registered
    bool totalsLooked = false;       // whether `totals` holds the product's detail totals
    const Totals* totals = nullptr;  // for an apportionment row; null if it has no detail
    std::string lineKey;
    Line* line = nullptr;  // the row's grid line; null where the detail rows have its place
  };

  // The rows are made text aside while the cursor reads on.
  template <typename OnRow>
  StagedRows Read(std::string_view table, std::string_view layout, OnRow onRow) {
    StagedRows staged;
    const LayoutRowText writer(layout, WrittenColumns());
    Row written(kWrittenCount);
    Recent recent;
    QueryEachAside(db_,
                   std::string("SELECT ") + kStoredColumns + " FROM " + std::string(table) +
                       " WHERE IDLISTA = :IDLISTA",
                   {{"IDLISTA", list_}}, [&](Row& row) {
                     if (!ProductOf(row, recent)) return;  // no longer registered
                     onRow(row, recent);
                     Join(row, recent, written);
                     staged.spans.push_back(
                         {recent.found->rank, written[kNumber].ToString(), staged.text.size(), 0});
                     writer.Append(staged.text, written);
                     staged.spans.back().end = staged.text.size();
                   });
    return staged;
  }

  const Product* ProductOf(const Row& row, Recent& recent) const {
    std::string code = row[kProductCode].ToString();
    if (recent.any && code == recent.product) return recent.found;
    const auto found = catalogue_.products.find(code);
    recent = Recent();
    recent.any = true;
    recent.product = std::move(code);
    recent.found = found == catalogue_.products.end() ? nullptr : &found->second;
    return recent.found;
  }

  void Join(Row& row, const Recent& recent, Row& written) {
    const ServiceNames& service = ServiceOf(row);
    written[kTree] = recent.found->tree;
    written[kProductName] = recent.found->name;
    written[kUnit] = recent.found->unit;
    written[kTypeName] = NameOr(catalogue_.types, row[kType].ToString());
    written[kDishTypeName] = NameOr(catalogue_.dishTypes, row[kDishType].ToString());
    KeyInto(key_, row, {kDish, kDishBranch});
    written[kDishName] = NameOr(catalogue_.dishes, key_);
    written[kServiceCaption] = service.caption;
    written[kServiceName] = service.name;
    written[kPlannedTotal] = recent.totals ? Variant(recent.totals->planned) : Variant();
    written[kWithdrawnTotal] = recent.totals ? Variant(recent.totals->withdrawn) : Variant();
    for (size_t i = 0; i < kStoredCount; ++i) written[i] = std::move(row[i]);
  }

  // A service's names are looked up, and its caption made, once for all its rows.
  const ServiceNames& ServiceOf(const Row& row) {
    KeyInto(key_, row, {kPlanBranch, kService});
    const auto known = services_.find(key_);
    if (known != services_.end()) return known->second;
    const Variant name = NameOr(catalogue_.services, key_);
    return services_[key_] = {name, row[kService].ToString() + " - " + name.ToString()};
  }

  // Whether the row's grid line is another than the row before's; `place_` then holds
  // the row's place.
  bool PlaceChanged(const Row& row, Recent& recent) {
    KeyInto(place_, row, {kProductCode, kStore, kPlace, kLot, kSublot});
    key_ = place_;
    key_ += kKeySeparator;
    key_ += row[kBranch].ToString();
    if (key_ == recent.lineKey) return false;
    recent.lineKey = key_;
    return true;
  }

  // The grid line of the row PlaceChanged saw last.
  Line& LineOf(const Recent& recent) {
    Line& line = lines_[recent.lineKey];
    line.product = recent.found;
    return line;
  }

  std::string ListBranch() {
    const DataPacket found =
        db_.Query("SELECT CDFILIAL FROM LISTARETI WHERE IDLISTA = :IDLISTA", {{"IDLISTA", list_}});
    return found.RowCount() ? TextAt(found, 0, "CDFILIAL") : std::string();
  }

  // The branch's whole stock of the product; none where it has no position.
  static Variant StockOf(const std::map<std::string, StockTotal>& stock, const std::string& code) {
    const auto found = stock.find(code);
    return found == stock.end() ? Variant() : Variant(found->second.quantity);
  }

  Database& db_;
  std::string list_;
  Catalogue catalogue_;
  std::unordered_map<std::string, Totals> totals_;
  std::unordered_set<std::string> detailPlaces_;
  std::unordered_map<std::string, Line> lines_;
  std::unordered_map<std::string, ServiceNames> services_;
  std::string place_, key_;  // made again for every row, kept for their room
};

}  // namespace

void AddListRows(ResultText& answer, Database& db, const std::string& list,
                 const std::function<void()>& between) {
  ListReading reading(db, list);
  StagedRows detail = reading.DetailRows();
  answer.AddLayoutRows("cdsRetGeral", [&](std::string& out) { detail.MoveTo(out); });
  StagedRows apportionment = reading.ApportionmentRows();
  answer.Reserve(apportionment.text.size() + apportionment.spans.size());
  answer.AddLayoutRows("cdsRetGeralAgrup", [&](std::string& out) { reading.WriteLines(out); });
  if (between) between();
  answer.AddLayoutRows("cdsRateioGeral", [&](std::string& out) { apportionment.MoveTo(out); });
}

}  // namespace rg::app
