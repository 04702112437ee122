// A list's rows as the screens read them. Each of the list's two tables is read once, by
// its list key, in two halves by product, the four at the same time where the database
// takes more connections. The products, services, dishes and types the rows name are read
// beforehand and joined in memory, and the grid lines are summed from the rows on the
// way: a join or a sort in the database would touch the small tables once per row and
// sort whole rows, the most of an open's time at a big day.
#include "appserver/modules/ListRows.h"

#include <algorithm>
#include <deque>
#include <functional>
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
#include "platform/Slices.h"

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

using Task = std::function<void(Database&)>;

// The tasks spread over the connection and as many more as the database gives, up to one
// a task, each connection taking every n-th. A reading of the list keeps a cursor's thread
// and a thread writing text busy, so readings on connections of their own take about the
// time of one. Should a task fail, the others are still waited for before it is raised.
void RunSpread(Database& db, const std::vector<Task>& tasks) {
  if (tasks.empty()) return;
  std::vector<Database*> connections = db.ReadingPartners(tasks.size() - 1);
  connections.insert(connections.begin(), &db);
  RunSlices(connections.size(), [&](size_t first) {
    for (size_t i = first; i < tasks.size(); i += connections.size()) tasks[i](*connections[first]);
    return true;
  });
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
DataPacket ListProducts(Database& db, std::string_view table, const std::string& list) {
  const std::string t(table);
  return db.Query("WITH RECURSIVE L(CDPRODUTO) AS (SELECT MIN(CDPRODUTO) FROM " + t +
                      " WHERE IDLISTA = :IDLISTA UNION ALL SELECT (SELECT MIN(T.CDPRODUTO) FROM " +
                      t +
                      " T WHERE T.IDLISTA = :IDLISTA AND T.CDPRODUTO > L.CDPRODUTO) FROM L"
                      " WHERE L.CDPRODUTO IS NOT NULL)"
                      " SELECT P.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE FROM PRODUTO P"
                      " JOIN L ON L.CDPRODUTO = P.CDPRODUTO",
                  {{"IDLISTA", list}});
}

// Ranks the products by their tree code.
void RankProducts(Catalogue& c) {
  std::vector<std::string> trees;
  for (const auto& [code, product] : c.products) trees.push_back(product.tree.ToString());
  std::sort(trees.begin(), trees.end());
  for (auto& [code, product] : c.products)
    product.rank = static_cast<size_t>(
        std::lower_bound(trees.begin(), trees.end(), product.tree.ToString()) - trees.begin());
}

// Each of the tables' products, and the small tables, is read on a connection of its own
// where there are more: a product's seek costs most on a table just written.
Catalogue CatalogueOf(Database& db, const std::string& list) {
  Catalogue c;
  DataPacket products[2];
  RunSpread(
      db,
      {[&](Database& on) { products[0] = ListProducts(on, kDetailTable, list); },
       [&](Database& on) { products[1] = ListProducts(on, kApportionmentTable, list); },
       [&](Database& on) {
         c.types = NamesOf(on, "SELECT CDTIPORETI, NMTIPORETI FROM TIPORETI", {0});
         c.services = NamesOf(on, "SELECT CDFILIAL, CDSERVFILI, NMSERVICO FROM SERVFILI", {0, 1});
         c.dishTypes = NamesOf(on, "SELECT CDTIPOPRAT, NMTIPOPRAT FROM TIPOPRAT", {0});
         c.dishes = NamesOf(on, "SELECT CDPRATO, CDFILAUXPRAT, NMPRATO FROM PRATO", {0, 1});
       }});
  for (const DataPacket& found : products)
    for (const Row& row : found.Rows()) c.products[row[0].ToString()] = {row[1], row[2], row[3]};
  RankProducts(c);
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

  // The product and stock place, whatever the branch: the key KeyInto makes of a row's.
  std::string Place() const {
    std::string key;
    for (const std::string* part : {&code, &store, &place, &lot, &sublot}) {
      if (part != &code) key += kKeySeparator;
      key += *part;
    }
    return key;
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
// put in the answer's order. A row may leave a hole, text that can only be written once
// the other table is read.
struct StagedRows {
  struct Span {
    size_t rank;
    std::string number;
    size_t begin, hole, end;
    const Product* product;
    bool operator<(const Span& other) const {
      return std::tie(rank, number) < std::tie(other.rank, other.number);
    }
  };
  std::string text;
  std::vector<Span> spans;

  void Sort() {
    if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
  }

  void Release() {
    std::string().swap(text);
    std::vector<Span>().swap(spans);
  }
};

// A row in its packet: where its text lies, what goes in its hole, and where it goes from
// the start of the packet's rows.
struct PlacedRow {
  const std::string* text;
  const StagedRows::Span* span;
  std::string_view hole;
  size_t at;
};

struct PlacedRows {
  std::vector<PlacedRow> rows;
  size_t bytes = 0;  // of the rows and the commas between them
};

// The rows of a table's parts in product tree order, and in number order within it: each
// part's put in order, then the parts merged, `fill(product)` answering what goes in the
// holes of the product's rows.
template <typename Fill>
PlacedRows PlaceRows(const std::vector<StagedRows*>& parts, const Fill& fill) {
  PlacedRows placed;
  size_t rows = 0;
  for (StagedRows* part : parts) {
    part->Sort();
    rows += part->spans.size();
  }
  placed.rows.reserve(rows);
  std::vector<size_t> next(parts.size(), 0);
  for (size_t& at = placed.bytes;;) {
    size_t from = parts.size();
    for (size_t p = 0; p < parts.size(); ++p)
      if (next[p] < parts[p]->spans.size() &&
          (from == parts.size() || parts[p]->spans[next[p]] < parts[from]->spans[next[from]]))
        from = p;
    if (from == parts.size()) break;
    const StagedRows::Span& span = parts[from]->spans[next[from]++];
    if (!placed.rows.empty()) ++at;  // the comma before it
    placed.rows.push_back({&parts[from]->text, &span, fill(span.product), at});
    at += span.end - span.begin + placed.rows.back().hole.size();
  }
  return placed;
}

// The rows' text copied to the end of `out` in their places, in slices at once for a big
// day's: tens of megabytes copied by one thread were a tenth of a refresh. Their parts'
// text is let go of then.
void MoveRows(std::string& out, const PlacedRows& placed, const std::vector<StagedRows*>& parts) {
  const size_t start = out.size();
  out.resize(start + placed.bytes);
  constexpr size_t kBytesASlice = size_t{1} << 20;
  const size_t slices = std::clamp<size_t>(placed.bytes / kBytesASlice, 1, MostSlices());
  const std::vector<PlacedRow>& rows = placed.rows;
  RunSlices(slices, [&](size_t k) {
    char* to = out.data() + start;
    for (size_t i = rows.size() * k / slices; i < rows.size() * (k + 1) / slices; ++i) {
      const StagedRows::Span& span = *rows[i].span;
      size_t at = rows[i].at;
      if (i > 0) to[at - 1] = ',';
      at += rows[i].text->copy(to + at, span.hole - span.begin, span.begin);
      at += rows[i].hole.copy(to + at, rows[i].hole.size());
      rows[i].text->copy(to + at, span.end - span.hole, span.hole);
    }
    return true;
  });
  for (StagedRows* part : parts) part->Release();
}

// The product codes a reading takes: from `from` on and before `to`, an empty bound not
// bounding.
struct ProductRange {
  std::string from, to;
};

// Two ranges of about as many of the list's products each.
std::vector<ProductRange> Halves(const Catalogue& catalogue) {
  if (catalogue.products.size() < 2) return {{}};
  std::vector<std::string> codes;
  for (const auto& [code, product] : catalogue.products) codes.push_back(code);
  const auto middle = codes.begin() + static_cast<std::ptrdiff_t>(codes.size() / 2);
  std::nth_element(codes.begin(), middle, codes.end());
  return {{"", *middle}, {*middle, ""}};
}

// One of the list's two tables, or the part of it of a range of products, read on one
// connection, and what its rows make besides their text: the grid lines of their places
// and, of the detail rows, their products' totals. The apportionment rows carry those
// totals, so their rows leave a hole for them.
class TableReading {
 public:
  TableReading(const Catalogue& catalogue, const std::string& list, std::string_view table,
               std::string_view layout, ProductRange range)
      : catalogue_(catalogue),
        list_(list),
        range_(std::move(range)),
        table_(table),
        detail_(table == kDetailTable),
        writer_(layout, WrittenColumns()),
        holeFirst_(detail_ ? writer_.FieldCount() : writer_.FieldIndex("QTPREVITOTAL")),
        holeLast_(detail_ ? writer_.FieldCount() : writer_.FieldIndex("QTRETITOTAL") + 1) {}

  void Read(Database& db) {
    Row written(kWrittenCount);
    Recent recent;
    std::string sql = std::string("SELECT ") + kStoredColumns + " FROM " + std::string(table_) +
                      " WHERE IDLISTA = :IDLISTA";
    if (!range_.from.empty()) sql += " AND CDPRODUTO >= :DESDE";
    if (!range_.to.empty()) sql += " AND CDPRODUTO < :ATE";
    QueryEachAside(db, sql, {{"IDLISTA", list_}, {"DESDE", range_.from}, {"ATE", range_.to}},
                   [&](Row& row) {
                     if (!ProductOf(row, recent)) return;  // no longer registered
                     Count(row, recent);
                     Join(row, recent, written);
                     Stage(written, recent.found);
                   });
  }

  // The text of the hole of an apportionment row whose product's detail rows sum to
  // `totals`; null where it has none.
  std::string HoleText(const Totals* totals) const {
    Row row(kWrittenCount);
    if (totals) {
      row[kPlannedTotal] = totals->planned;
      row[kWithdrawnTotal] = totals->withdrawn;
    }
    std::string text;
    writer_.AppendFields(text, row, holeFirst_, holeLast_);
    return text;
  }

  // The product's detail totals, if this reading read its detail rows.
  const Totals* TotalsOf(const Product* product) const {
    const auto found = totals_.find(product);
    return found == totals_.end() ? nullptr : &found->second;
  }

  StagedRows& Rows() { return rows_; }
  const std::unordered_map<std::string, Line>& Lines() const { return lines_; }

 private:
  // What the row before found, tried first: a list's rows come grouped by product, and a
  // product's by place.
  struct Recent {
    bool any = false;  // whether a row came before
    std::string product;
    const Product* found = nullptr;  // null when the product is no longer registered
    Totals* totals = nullptr;        // of a detail row's product
    std::string lineKey;
    Line* line = nullptr;  // the row's grid line
  };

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

  void Count(const Row& row, Recent& recent) {
    if (detail_) {
      if (!recent.totals) recent.totals = &totals_[recent.found];
      recent.totals->planned += row[kPlanned].ToDouble();
      recent.totals->withdrawn += row[kWithdrawn].ToDouble();
    }
    if (PlaceChanged(row, recent)) {
      recent.line = &lines_[recent.lineKey];
      recent.line->product = recent.found;
    }
    recent.line->Add(row);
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
    for (size_t i = 0; i < kStoredCount; ++i) written[i] = std::move(row[i]);
  }

  void Stage(Row& written, const Product* product) {
    std::string& text = rows_.text;
    StagedRows::Span span{product->rank, written[kNumber].ToString(), text.size(), 0, 0, product};
    text += '[';
    writer_.AppendFields(text, written, 0, holeFirst_);
    span.hole = text.size();
    writer_.AppendFields(text, written, holeLast_, writer_.FieldCount());
    text += ']';
    span.end = text.size();
    rows_.spans.push_back(std::move(span));
  }

  // A service's names are looked up, and its caption made, once for all its rows.
  const ServiceNames& ServiceOf(const Row& row) {
    KeyInto(key_, row, {kPlanBranch, kService});
    const auto known = services_.find(key_);
    if (known != services_.end()) return known->second;
    const Variant name = NameOr(catalogue_.services, key_);
    return services_[key_] = {name, row[kService].ToString() + " - " + name.ToString()};
  }

  // Whether the row's grid line is another than the row before's.
  bool PlaceChanged(const Row& row, Recent& recent) {
    KeyInto(key_, row, {kProductCode, kStore, kPlace, kLot, kSublot, kBranch});
    if (key_ == recent.lineKey) return false;
    recent.lineKey = key_;
    return true;
  }

  const Catalogue& catalogue_;
  const std::string& list_;
  ProductRange range_;
  std::string_view table_;
  bool detail_;
  LayoutRowText writer_;
  size_t holeFirst_, holeLast_;  // the fields the rows leave out of their text
  StagedRows rows_;
  std::unordered_map<std::string, Line> lines_;  // by place and branch
  std::unordered_map<const Product*, Totals> totals_;
  std::unordered_map<std::string, ServiceNames> services_;
  std::string key_;  // made again for every row, kept for its room
};

// The grid lines in product tree and place order. A line comes from the apportionment
// rows only where no detail row has its place.
std::vector<const Line*> GridLines(const std::deque<TableReading>& detail,
                                   const std::deque<TableReading>& apportionment) {
  std::unordered_set<std::string> detailPlaces;
  std::vector<const Line*> lines;
  for (const TableReading& part : detail)
    for (const auto& [key, line] : part.Lines()) {
      detailPlaces.insert(line.Place());
      lines.push_back(&line);
    }
  for (const TableReading& part : apportionment)
    for (const auto& [key, line] : part.Lines())
      if (!detailPlaces.count(line.Place())) lines.push_back(&line);
  std::sort(lines.begin(), lines.end(), [](const Line* a, const Line* b) { return *a < *b; });
  return lines;
}

std::vector<StagedRows*> RowsOf(std::deque<TableReading>& parts) {
  std::vector<StagedRows*> rows;
  for (TableReading& part : parts) rows.push_back(&part.Rows());
  return rows;
}

std::string ListBranch(Database& db, const std::string& list) {
  const DataPacket found =
      db.Query("SELECT CDFILIAL FROM LISTARETI WHERE IDLISTA = :IDLISTA", {{"IDLISTA", list}});
  return found.RowCount() ? TextAt(found, 0, "CDFILIAL") : std::string();
}

// The branch's whole stock of the product; none where it has no position.
Variant StockOf(const std::map<std::string, StockTotal>& stock, const std::string& code) {
  const auto found = stock.find(code);
  return found == stock.end() ? Variant() : Variant(found->second.quantity);
}

// Numbered in their order, in NRLINHA.
void WriteLines(std::string& out, Database& db, const std::string& list, const Catalogue& catalogue,
                const std::vector<const Line*>& lines) {
  const std::string branch = ListBranch(db, list);
  const std::map<std::string, StockTotal> stock = StockByProduct(db, branch);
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
               NameOr(catalogue.types, line->type),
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

}  // namespace

void AddListRows(ResultText& answer, Database& db, const std::string& list,
                 const std::function<void()>& between) {
  const Catalogue catalogue = CatalogueOf(db, list);
  std::deque<TableReading> detail, apportionment;
  std::vector<Task> readings;
  for (const ProductRange& range : Halves(catalogue)) {
    TableReading& rows = detail.emplace_back(catalogue, list, kDetailTable, "cdsRetGeral", range);
    TableReading& shares =
        apportionment.emplace_back(catalogue, list, kApportionmentTable, "cdsRateioGeral", range);
    readings.push_back([&rows](Database& on) { rows.Read(on); });
    readings.push_back([&shares](Database& on) { shares.Read(on); });
  }
  RunSpread(db, readings);
  const PlacedRows rows =
      PlaceRows(RowsOf(detail), [](const Product*) { return std::string_view(); });
  std::unordered_map<const Product*, std::string> holes;
  const PlacedRows shares =
      PlaceRows(RowsOf(apportionment), [&](const Product* product) -> const std::string& {
        const auto [at, added] = holes.try_emplace(product);
        if (!added) return at->second;
        const Totals* totals = nullptr;
        for (const TableReading& part : detail)
          if (!totals) totals = part.TotalsOf(product);
        return at->second = apportionment.front().HoleText(totals);
      });
  std::string lines;
  WriteLines(lines, db, list, catalogue, GridLines(detail, apportionment));
  // All the room at once, so that the rows already in are never copied again; the small
  // packets `between` adds fit in what is kept for them.
  constexpr size_t kRoomBetween = 64u << 10;
  answer.Reserve(rows.bytes + lines.size() + shares.bytes + kRoomBetween);
  answer.AddLayoutRows("cdsRetGeral",
                       [&](std::string& out) { MoveRows(out, rows, RowsOf(detail)); });
  answer.AddLayoutRows("cdsRetGeralAgrup", [&](std::string& out) { out += lines; });
  if (between) between();
  answer.AddLayoutRows("cdsRateioGeral",
                       [&](std::string& out) { MoveRows(out, shares, RowsOf(apportionment)); });
}

}  // namespace rg::app
