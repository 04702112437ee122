// The record set against SQLite in memory doing the same work in the same process.
// Each task is a pair, BM_<Task>_RecordSet and BM_<Task>_Sqlite, over the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DataSet.h"

namespace {

using namespace rg;

// Detail rows (the withdrawal's per-planning rows) with their fixed-length location.
const std::vector<FieldDef> kDetail = {
    {"NRRETGERAL", FieldType::String, 10},       {"CDARVPROD", FieldType::String, 20},
    {"NMPRODUTO", FieldType::String, 50},        {"SGUNIDADE", FieldType::String, 10},
    {"CDTIPORETI", FieldType::String, 2},        {"NMTIPORETI", FieldType::String, 40},
    {"CDPRODUTO", FieldType::String, 10},        {"QTPREVISRETI", FieldType::Float, 0},
    {"QTEXTRARETI", FieldType::Float, 0},        {"QTDEVOLVRETI", FieldType::Float, 0},
    {"QTRETIRADA", FieldType::Float, 0},         {"VRUNILANCTO", FieldType::Float, 0},
    {"CDFILICPLA", FieldType::String, 4},        {"DTCONSPLAN", FieldType::DateTime, 0},
    {"NRCONSPLAN", FieldType::String, 10},       {"CDSERVCPLA", FieldType::String, 5},
    {"NMSERVICO", FieldType::String, 40},        {"CDTIPOPRAT", FieldType::String, 2},
    {"NMTIPOPRAT", FieldType::String, 15},       {"CDPRATO", FieldType::String, 10},
    {"NMPRATO", FieldType::String, 40},          {"CDFILAUXPRAT", FieldType::String, 4},
    {"CDALMOXARIFE", FieldType::FixedString, 6}, {"CDLOCALESTOQ", FieldType::FixedString, 6},
    {"NRLOTEESTQ", FieldType::FixedString, 20},  {"NRSUBLOTE", FieldType::FixedString, 4},
};

// Apportionment rows: the shared fields plus the apportionment's own four.
std::vector<FieldDef> ApportionmentLayout() {
  // The first 22 fields end just before the four location fields, which are added again below as
  // String instead of FixedString. A field added to or moved within kDetail changes what this cut
  // takes.
  std::vector<FieldDef> defs(kDetail.begin(), kDetail.begin() + 22);
  defs.push_back({"CDNMSERVICO", FieldType::String, 50});
  defs.push_back({"IDRATEIO", FieldType::String, 1});
  defs.push_back({"QTPREVITOTAL", FieldType::Float, 0});
  defs.push_back({"QTRETITOTAL", FieldType::Float, 0});
  // Of the four names just NRLOTEESTQ has an N first and an L third, so it gets 20 characters and
  // the others 6.
  for (const char* name : {"CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"})
    defs.push_back({name, FieldType::String, name[0] == 'N' && name[2] == 'L' ? 20 : 6});
  return defs;
}

// Grid lines: one per product and location.
const std::vector<FieldDef> kGridLine = {
    {"CDARVPROD", FieldType::String, 20},   {"NMPRODUTO", FieldType::String, 50},
    {"SGUNIDADE", FieldType::String, 10},   {"CDTIPORETI", FieldType::String, 2},
    {"NMTIPORETI", FieldType::String, 40},  {"CDPRODUTO", FieldType::String, 10},
    {"QTPREVISRETI", FieldType::Float, 0},  {"QTEXTRARETI", FieldType::Float, 0},
    {"QTDEVOLVRETI", FieldType::Float, 0},  {"QTRETIRADA", FieldType::Float, 0},
    {"VRUNILANCTO", FieldType::Float, 0},   {"CDALMOXARIFE", FieldType::String, 6},
    {"CDLOCALESTOQ", FieldType::String, 6}, {"NRLOTEESTQ", FieldType::String, 20},
    {"NRSUBLOTE", FieldType::String, 4},    {"NRLINHA", FieldType::Float, 0},
    {"VRSALDOEST", FieldType::Float, 0},
};

// Pads with zeros and does not cut a longer value: Digits(42, 6) is "000042" and Digits(1234567,
// 6) keeps its seven digits. The buffer holds 31 characters, so keep the width within that.
std::string Digits(long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
  return buffer;
}

// The codes repeat every `products` rows, which spreads a product's rows evenly over the set: with
// 2,000 products, rows 1, 2001 and 4001 are all "P000001". The number of products must not be
// zero.
std::string Product(long i, long products) {
  std::string code(1, 'P');
  return code.append(Digits(i % products, 6));
}

// A plausible value for field `def` of row `i`; texts are near their real lengths.
Variant SampleValue(const FieldDef& def, long i, long products) {
  // Depends on nothing but the field, the row number and the number of products, so repeated runs
  // and both sides of a pair get the same data. NRRETGERAL is different in each row, which makes
  // the apportionment's locate key unique.
  const std::string& n = def.name;
  if (n == "NRRETGERAL") return Digits(i + 1, 10);
  if (n == "CDPRODUTO") return Product(i, products);
  if (n == "CDARVPROD") return "01.02." + Digits(i % products, 6);
  if (n == "NMPRODUTO") return "Produto de teste numero " + Digits(i % products, 6);
  // i / products is the round of products the row belongs to, so rows of one product differ here.
  // With 2,000 products, row 4001 is in round 2 and gets service "00002".
  if (n == "CDSERVCPLA") return Digits(i / products % 20, 5);
  if (n == "CDTIPOPRAT") return Digits(i / products % 7, 2);
  if (n == "CDPRATO") return Digits(i / products, 10);
  if (n == "IDRATEIO") return i % 2 ? "S" : "N";
  switch (def.type) {
    case FieldType::Float:
      // From 1 to 125.5 in steps of an eighth, which a double holds exactly.
      return 1.0 + static_cast<double>(i % 997) / 8.0;
    case FieldType::DateTime:
      return TDateTime(static_cast<double>(46000 + i % 3));
    case FieldType::FixedString:
      // Blank to the full declared length, as an unused fixed-length location.
      return std::string(static_cast<size_t>(def.size), ' ');
    default: {
      // Made from the field's own name and cut to its size: for row 5, NMSERVICO gets "NM005
      // NMSERVICO", while CDTIPORETI, two characters long, gets "CD" in every row.
      std::string text = n.substr(0, 2) + Digits(i % 53, 3) + " " + n;
      if (text.size() > static_cast<size_t>(def.size)) text.resize(static_cast<size_t>(def.size));
      return text;
    }
  }
}

// The values of a row are pushed in the order of `defs`, since both the packet and the later
// INSERT match them to columns by position.
DataPacket MakePacket(const std::vector<FieldDef>& defs, long rows, long products) {
  DataPacket packet(defs);
  packet.Reserve(static_cast<size_t>(rows));
  for (long i = 0; i < rows; ++i) {
    Row row;
    row.reserve(defs.size());
    for (const FieldDef& def : defs) row.push_back(SampleValue(def, i, products));
    packet.AddRow(std::move(row));
  }
  return packet;
}

// Callers declare the fields before they give the set its rows or create it empty.
void AddFields(TDataSet& set, const std::vector<FieldDef>& defs) {
  for (const FieldDef& def : defs) set.AddField(def);
}

// SQLite, the baseline.

class Db {
 public:
  // Each object opens a private database in memory, which is gone when it closes, so benchmarks
  // share no tables or indexes.
  Db() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("sqlite open");
  }
  // sqlite3_close refuses to close while statements are still open, so a Stmt has to be destroyed
  // first. Declaring it after its Db does that, since locals are destroyed in reverse order.
  ~Db() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      // The text belongs to SQLite, so it is copied before sqlite3_free gives it back.
      std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Owns one prepared statement. The benchmarks prepare before the timed loop and run the statement
// again and again, so parsing the SQL is not in their times, apart from the load, which starts
// from nothing each time.
class Stmt {
 public:
  Stmt(const Db& db, const std::string& sql) {
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db.handle()));
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }
  // Columns count from 1. SQLITE_STATIC makes SQLite keep a pointer to the text instead of a copy,
  // so the Variant must live and stay unchanged until Reset. Whatever is neither null nor text,
  // dates included, is bound as a double.
  void Bind(int column, const Variant& v) {
    if (v.IsNull())
      sqlite3_bind_null(stmt_, column);
    else if (const auto s = v.StringIf())
      sqlite3_bind_text(stmt_, column, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    else
      sqlite3_bind_double(stmt_, column, v.ToDouble());
  }
  // True while there is a row to read. An INSERT, UPDATE or DELETE does all its work in one call
  // and gives false.
  bool Step() { return sqlite3_step(stmt_) == SQLITE_ROW; }
  // Needed between two runs, since SQLite accepts no new bindings on a statement that was stepped
  // and not reset. Clearing the bindings also drops the pointers Bind left to texts it does not
  // own.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Floats and dates become REAL and the rest TEXT. No primary key is declared, so SQLite numbers
// the rows itself: filled in order into an empty table, row i gets rowid i + 1, which the updates
// and deletes by rowid below count on.
std::string CreateTable(const std::string& name, const std::vector<FieldDef>& defs) {
  std::string sql = "CREATE TABLE " + name + " (";
  for (size_t i = 0; i < defs.size(); ++i)
    sql += (i ? ", " : "") + defs[i].name +
           (defs[i].type == FieldType::Float || defs[i].type == FieldType::DateTime ? " REAL"
                                                                                    : " TEXT");
  return sql + ")";
}

// Uses one statement inside one transaction. Without BEGIN and COMMIT each row would be a
// transaction of its own, and the load would measure mostly that.
void InsertAll(Db& db, const std::string& table, const DataPacket& packet) {
  // Builds one placeholder per field, as in VALUES (?,?,?) for three.
  std::string sql = "INSERT INTO " + table + " VALUES (";
  for (size_t i = 0; i < packet.Fields().size(); ++i) sql += i ? ",?" : "?";
  Stmt insert(db, sql + ")");
  db.Exec("BEGIN");
  for (const Row& row : packet.Rows()) {
    for (size_t c = 0; c < row.size(); ++c) insert.Bind(static_cast<int>(c + 1), row[c]);
    insert.Step();
    insert.Reset();
  }
  db.Exec("COMMIT");
}

// 1. Loading 100,000 detail rows.

const DataPacket& DetailPacket(long rows, long products) {
  // Kept for the life of the process, so pairs share one packet and a big one is built once. A
  // std::map does not move its entries when others are added, so the references handed out stay
  // valid. The number of products is part of the key because it changes the rows' contents.
  static std::map<std::pair<long, long>, DataPacket> cache;
  auto key = std::make_pair(rows, products);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, MakePacket(kDetail, rows, products)).first;
  return it->second;
}

// The screen's detail set loaded with those rows.
void LoadDetail(TClientDataSet& set, long rows, long products) {
  AddFields(set, kDetail);
  set.SetData(Variant(DetailPacket(rows, products)));
}

// The same rows in a SQLite table, retgeral.
void FillDetailTable(Db& db, long rows, long products) {
  db.Exec(CreateTable("retgeral", kDetail));
  InsertAll(db, "retgeral", DetailPacket(rows, products));
}

// The packet is wrapped once, outside the loop. The timed part is making a set, declaring its
// fields, loading it and destroying it.
void BM_Load_RecordSet(benchmark::State& state) {
  const Variant packet(DetailPacket(state.range(0), 2000));
  for (auto _ : state) {
    TClientDataSet set("cdsRetGeral");
    AddFields(set, kDetail);
    set.SetData(packet);
    benchmark::DoNotOptimize(set.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Opens a new database in each iteration, so that the table starts empty as the record set does;
// the time includes creating the table and closing the database.
void BM_Load_Sqlite(benchmark::State& state) {
  const DataPacket& packet = DetailPacket(state.range(0), 2000);
  for (auto _ : state) {
    Db db;
    db.Exec(CreateTable("retgeral", kDetail));
    InsertAll(db, "retgeral", packet);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 2. Filtering on one product and walking its rows. The number of products grows with
// the rows so that each product has 50 rows at every size: equal times at both sizes
// show that the cost follows the rows found, not the rows held.

constexpr long kRowsPerProduct = 50;

void BM_Filter_RecordSet(benchmark::State& state) {
  const long rows = state.range(0), products = rows / kRowsPerProduct;
  TClientDataSet set("cdsRetGeral");
  LoadDetail(set, rows, products);
  // The fields are looked up once, before the loop; each then reads the row the set stands on as
  // the walk moves it.
  TField& name = set.FieldByName("NMPRODUTO");
  TField& qty = set.FieldByName("QTRETIRADA");
  TField& service = set.FieldByName("CDSERVCPLA");
  set.SetFilter("CDPRODUTO = '" + Product(0, products) + "'");
  set.SetFiltered(true);  // the first filter builds the product's index, as on screen
  long i = 0, seen = 0;
  for (auto _ : state) {
    // The text is changed while the filter is off, and the new product's rows are selected when it
    // is turned on again.
    set.SetFiltered(false);
    // 7919 is prime and divides none of the product counts, so the steps jump about and visit
    // every product before one comes back. With 200 products the second iteration asks for 7919 %
    // 200 = 119, "P000119".
    set.SetFilter("CDPRODUTO = '" + Product(i++ * 7919, products) + "'");
    set.SetFiltered(true);
    double total = 0;
    for (set.First(); !set.Eof(); set.Next()) {
      total +=
          qty.AsFloat() + static_cast<double>(name.AsString().size() + service.AsString().size());
      ++seen;
    }
    benchmark::DoNotOptimize(total);
  }
  // Counts the rows walked, not those held, so the rates at different sizes can be compared.
  state.SetItemsProcessed(seen);
}

void BM_Filter_Sqlite(benchmark::State& state) {
  const long rows = state.range(0), products = rows / kRowsPerProduct;
  Db db;
  FillDetailTable(db, rows, products);
  // Built before the timed loop, as the record set's index is by its first filter, so both sides
  // measure lookups alone.
  db.Exec("CREATE INDEX retgeral_produto ON retgeral (CDPRODUTO)");
  Stmt select(db, "SELECT NMPRODUTO, QTRETIRADA, CDSERVCPLA FROM retgeral WHERE CDPRODUTO = ?");
  long i = 0, seen = 0;
  for (auto _ : state) {
    const Variant product = Product(i++ * 7919, products);  // bound without a copy
    select.Bind(1, product);
    double total = 0;
    while (select.Step()) {
      // Reads the same three fields as the record set's walk. The texts are copied into strings
      // because SQLite's pointers are good just until the next step.
      total += sqlite3_column_double(select.get(), 1) +
               static_cast<double>(
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0)))
                       .size() +
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 2)))
                       .size());
      ++seen;
    }
    select.Reset();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(seen);
}

// 3. Locating one apportionment row by the eight fields the apportionment screen's
// close step locates by: NRRETGERAL;CDPRODUTO;CDTIPORETI;CDFILICPLA;CDSERVCPLA;
// CDTIPOPRAT;CDPRATO;CDFILAUXPRAT.

const char* kLocateKey =
    "NRRETGERAL;CDPRODUTO;CDTIPORETI;CDFILICPLA;CDSERVCPLA;CDTIPOPRAT;CDPRATO;CDFILAUXPRAT";

// Keys and columns are in the order of kLocateKey, which is also the order of the placeholders in
// the SQLite query. A change to one of these lists has to be made in all of them.
struct LocateData {
  DataPacket packet;
  std::vector<int> keyColumns;
  std::vector<Variant> keys;  // 1,000 keys of rows spread over the set
};

// Built by whichever benchmark asks first and then kept, so both sides look for the same keys in
// the same rows.
const LocateData& Apportionment(long rows) {
  static std::map<long, LocateData> cache;
  auto it = cache.find(rows);
  if (it != cache.end()) return it->second;
  LocateData data{MakePacket(ApportionmentLayout(), rows, 2000), {}, {}};
  for (const char* name : {"NRRETGERAL", "CDPRODUTO", "CDTIPORETI", "CDFILICPLA", "CDSERVCPLA",
                           "CDTIPOPRAT", "CDPRATO", "CDFILAUXPRAT"})
    data.keyColumns.push_back(data.packet.FieldIndex(name));
  for (long k = 0; k < 1000; ++k) {
    // Jumps through the set in steps of 7919, so neighbouring keys are far apart: with 10,000
    // rows, key 2 is taken from row 15838 % 10000 = 5838. At the sizes used no row is taken twice.
    const Row& row = data.packet.RowAt(static_cast<size_t>(k * 7919 % rows));
    VariantArray key;
    for (int c : data.keyColumns) key.push_back(row[c]);
    data.keys.push_back(VarArrayOf(key));
  }
  return cache.emplace(rows, std::move(data)).first->second;
}

void BM_Locate_RecordSet(benchmark::State& state) {
  const LocateData& data = Apportionment(state.range(0));
  TClientDataSet set("cdsRateioGeral");
  AddFields(set, ApportionmentLayout());
  set.SetData(Variant(data.packet));
  set.Locate(kLocateKey, data.keys[0]);  // builds the index of the key, as on screen
  size_t i = 0;
  for (auto _ : state) {
    // Goes round the 1,000 keys. They were taken from these very rows, so a miss means a broken
    // lookup and the benchmark is reported as failed.
    const bool found = set.Locate(kLocateKey, data.keys[i++ % data.keys.size()]);
    if (!found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(set.RecNo());
  }
}

void BM_Locate_Sqlite(benchmark::State& state) {
  const LocateData& data = Apportionment(state.range(0));
  Db db;
  db.Exec(CreateTable("rateio", ApportionmentLayout()));
  InsertAll(db, "rateio", data.packet);
  // Covers all eight columns, so a lookup is one search. An index entry also holds the rowid, so
  // SQLite can answer the query without reading the table.
  db.Exec(
      "CREATE INDEX rateio_chave ON rateio (NRRETGERAL, CDPRODUTO, CDTIPORETI, CDFILICPLA, "
      "CDSERVCPLA, CDTIPOPRAT, CDPRATO, CDFILAUXPRAT)");
  Stmt select(db,
              "SELECT rowid FROM rateio WHERE NRRETGERAL = ? AND CDPRODUTO = ? AND "
              "CDTIPORETI = ? AND CDFILICPLA = ? AND CDSERVCPLA = ? AND CDTIPOPRAT = ? AND "
              "CDPRATO = ? AND CDFILAUXPRAT = ?");
  size_t i = 0;
  for (auto _ : state) {
    const Variant& key = data.keys[i++ % data.keys.size()];
    // Parameters count from 1 and the key's elements from 0. The texts are bound without a copy,
    // which holds because the keys stay in the cache.
    for (int c = 0; c < 8; ++c) select.Bind(c + 1, key[static_cast<size_t>(c)]);
    if (!select.Step()) state.SkipWithError("not found");
    // Has to come before Reset, after which the row can no longer be read.
    benchmark::DoNotOptimize(sqlite3_column_int64(select.get(), 0));
    select.Reset();
  }
}

// 4. Editing one float field of each of the 50 rows of a filtered view.

void BM_EditPost_RecordSet(benchmark::State& state) {
  // The set is loaded and filtered once, so the loop times the walk with its edits and posts. The
  // edited field is not the filtered one, so a posted row stays in the view and the walk does not
  // lose its place.
  TClientDataSet set("cdsRetGeral");
  LoadDetail(set, 100000, 2000);
  set.SetFilter("CDPRODUTO = '" + Product(1234, 2000) + "'");
  set.SetFiltered(true);
  TField& qty = set.FieldByName("QTRETIRADA");
  double value = 0;
  for (auto _ : state) {
    // A new value in each iteration, so that every post really changes the row.
    value += 1;
    for (set.First(); !set.Eof(); set.Next()) {
      set.Edit();
      qty.SetAsFloat(value);
      set.Post();
    }
  }
  state.SetItemsProcessed(state.iterations() * set.RecordCount());
}

void BM_EditPost_Sqlite(benchmark::State& state) {
  Db db;
  FillDetailTable(db, 100000, 2000);
  // The rows are found once, before timing, as the filter does for the record set. The query lives
  // in its own block so that it is finalized before the updates begin.
  std::vector<int64_t> rowids;
  {
    Stmt select(db, "SELECT rowid FROM retgeral WHERE CDPRODUTO = ?");
    const Variant product = Product(1234, 2000);
    select.Bind(1, product);
    while (select.Step()) rowids.push_back(sqlite3_column_int64(select.get(), 0));
  }
  Stmt update(db, "UPDATE retgeral SET QTRETIRADA = ? WHERE rowid = ?");
  double value = 0;
  for (auto _ : state) {
    value += 1;
    // One transaction for the 50 updates, so the time is not that of 50 commits.
    db.Exec("BEGIN");
    for (int64_t rowid : rowids) {
      sqlite3_bind_double(update.get(), 1, value);
      sqlite3_bind_int64(update.get(), 2, rowid);
      update.Step();
      update.Reset();
    }
    db.Exec("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rowids.size()));
}

// 5. Copying 5,000 grid lines into the second set the screen keeps of them, which lacks
// VRSALDOEST (it travels along as an extra field); SQLite copies the whole table.

std::vector<FieldDef> AuxLineLayout() {
  // Takes off the last field, so VRSALDOEST must stay last in kGridLine.
  std::vector<FieldDef> defs = kGridLine;
  defs.pop_back();  // VRSALDOEST
  return defs;
}

// The two sets of the copy: `lines` with 5,000 rows, each of a different product, and `copy` with
// its fields declared but no rows.
struct GridCopy {
  TClientDataSet lines{"cdsRetGeralAgrup"}, copy{"cdsRetGeralAgrupAux"};
  GridCopy() {
    AddFields(lines, kGridLine);
    AddFields(copy, AuxLineLayout());
    lines.SetData(Variant(MakePacket(kGridLine, 5000, 5000)));
    copy.CreateDataSet();
  }
};

// Copies into the same target again and again, so from the second iteration on the time includes
// replacing the rows of the copy before.
void BM_Copy_RecordSet(benchmark::State& state) {
  GridCopy sets;
  for (auto _ : state) {
    sets.copy.AssignData(sets.lines);
    benchmark::DoNotOptimize(sets.copy.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}

void BM_Copy_Sqlite(benchmark::State& state) {
  Db db;
  db.Exec(CreateTable("agrup", kGridLine));
  // Has the same layout as the source, VRSALDOEST included, because INSERT ... SELECT * matches
  // columns by position.
  db.Exec(CreateTable("agrupaux", kGridLine));
  InsertAll(db, "agrup", MakePacket(kGridLine, 5000, 5000));
  Stmt clear(db, "DELETE FROM agrupaux");
  Stmt copy(db, "INSERT INTO agrupaux SELECT * FROM agrup");
  for (auto _ : state) {
    // Without emptying it first, the table would grow by 5,000 rows in each iteration. The first
    // time there is nothing to delete.
    clear.Step();
    clear.Reset();
    copy.Step();
    copy.Reset();
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}

// The same copy when one line changed since the last one, as after every post of a line
// on screen. Through a packet the source's packet has to be built again each time;
// AssignData does not build one.
template <bool viaPacket>
void CopyAfterEdit(benchmark::State& state) {
  // `viaPacket` picks the way of copying at compile time, so the two benchmarks differ in that one
  // call and the loop has no test at run time.
  GridCopy sets;
  TField& qty = sets.lines.FieldByName("QTRETIRADA");
  double value = 0;
  for (auto _ : state) {
    // The set is not moved between iterations, so the same line is edited each time, with a value
    // that differs from the last.
    sets.lines.Edit();
    qty.SetAsFloat(++value);
    sets.lines.Post();
    if constexpr (viaPacket)
      sets.copy.SetData(sets.lines.Data());
    else
      sets.copy.AssignData(sets.lines);
    benchmark::DoNotOptimize(sets.copy.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}

void BM_CopyAfterEdit_RecordSet(benchmark::State& state) {
  CopyAfterEdit<false>(state);
}
void BM_CopyAfterEdit_RecordSetViaPacket(benchmark::State& state) {
  CopyAfterEdit<true>(state);
}

void BM_CopyAfterEdit_Sqlite(benchmark::State& state) {
  Db db;
  db.Exec(CreateTable("agrup", kGridLine));
  db.Exec(CreateTable("agrupaux", kGridLine));
  InsertAll(db, "agrup", MakePacket(kGridLine, 5000, 5000));
  // The first line inserted has rowid 1, so this changes one line per iteration, as the record
  // set's version does.
  Stmt update(db, "UPDATE agrup SET QTRETIRADA = ? WHERE rowid = 1");
  Stmt clear(db, "DELETE FROM agrupaux");
  Stmt copy(db, "INSERT INTO agrupaux SELECT * FROM agrup");
  double value = 0;
  for (auto _ : state) {
    sqlite3_bind_double(update.get(), 1, ++value);
    update.Step();
    update.Reset();
    clear.Step();
    clear.Reset();
    copy.Step();
    copy.Reset();
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}

// 6. Deleting 50 rows spread over a set of a million, each found by its position, as a
// screen deletes the lines it walks to. Every iteration deletes 50 more rows of the same
// set (the set shrinks by 0.005% per iteration); SQLite deletes by rowid.

constexpr long kMillion = 1000000;
constexpr int kDeletes = 50;

// Positions spread over the whole set, far apart so no two deletes share a block.
int DeletePosition(int k, int rows) {
  // Worked out in 64 bits, since one step is 7919 * 113 = 894,847 and an int would overflow from k
  // = 2400, while a run goes up to 9,999. Positions and rowids count from 1, hence the + 1: in a
  // million rows, k = 1 gives 894,848 and k = 2 gives 789,695.
  return static_cast<int>((static_cast<int64_t>(k) * 7919 * 113) % rows) + 1;
}

void BM_Delete_RecordSet(benchmark::State& state) {
  TClientDataSet set("cdsRetGeral");
  LoadDetail(set, kMillion, kMillion / kRowsPerProduct);
  // With the index in place each delete has to keep it right, as SQLite has to keep
  // retgeral_produto.
  set.Locate("CDPRODUTO", Variant(Product(0, kMillion / kRowsPerProduct)));  // an index to keep
  int k = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDeletes; ++i) {
      // Finding the row is left out of the time, so what is measured is the delete alone. The
      // position is taken within the present count, as the set has one row fewer after each
      // delete.
      state.PauseTiming();
      set.SetRecNo(DeletePosition(k++, set.RecordCount()));
      state.ResumeTiming();
      set.Delete();
    }
  }
  state.SetItemsProcessed(state.iterations() * kDeletes);
}

void BM_Delete_Sqlite(benchmark::State& state) {
  Db db;
  FillDetailTable(db, kMillion, kMillion / kRowsPerProduct);
  db.Exec("CREATE INDEX retgeral_produto ON retgeral (CDPRODUTO)");
  Stmt remove(db, "DELETE FROM retgeral WHERE rowid = ?");
  int k = 0;
  for (auto _ : state) {
    db.Exec("BEGIN");
    for (int i = 0; i < kDeletes; ++i) {
      // Rowids do not move up when rows go, so the range stays a million here. 894,847 shares no
      // factor with a million, so the 10,000 rowids of a run are all different and each delete
      // finds its row.
      sqlite3_bind_int64(remove.get(), 1, DeletePosition(k++, kMillion));
      remove.Step();
      remove.Reset();
    }
    db.Exec("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kDeletes);
}

// 7. The first filter of a loaded set, which builds the index of the filtered field:
// the cost should follow the rows held linearly (compare the two sizes).

void BM_FirstFilter_RecordSet(benchmark::State& state) {
  const long rows = state.range(0), products = rows / kRowsPerProduct;
  const Variant packet(DetailPacket(rows, products));
  TClientDataSet set("cdsRetGeral");
  AddFields(set, kDetail);
  // Set once, while the filter is off; the index is built when the loop turns the filter on.
  set.SetFilter("CDPRODUTO = '" + Product(7, products) + "'");
  for (auto _ : state) {
    state.PauseTiming();
    // Loading the packet again gives a set without the index of the previous iteration, so each
    // one times a first filter. The reload itself is kept out of the time.
    set.SetFiltered(false);
    set.SetData(packet);
    state.ResumeTiming();
    set.SetFiltered(true);
    benchmark::DoNotOptimize(set.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// The same set filtered on a comparison no index serves: one pass over the rows, the
// floor a linear first filter is measured against.
void BM_ScanFilter_RecordSet(benchmark::State& state) {
  const long rows = state.range(0), products = rows / kRowsPerProduct;
  TClientDataSet set("cdsRetGeral");
  LoadDetail(set, rows, products);
  // The largest product count here is 20,000, so the highest code is "P019999" and no row passes.
  // The time is that of comparing every row, with none kept.
  set.SetFilter("CDPRODUTO >= 'P999999'");
  for (auto _ : state) {
    set.SetFiltered(true);
    benchmark::DoNotOptimize(set.RecordCount());
    set.SetFiltered(false);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_FirstFilter_Sqlite(benchmark::State& state) {
  const long rows = state.range(0), products = rows / kRowsPerProduct;
  Db db;
  FillDetailTable(db, rows, products);
  for (auto _ : state) {
    db.Exec("CREATE INDEX retgeral_produto ON retgeral (CDPRODUTO)");
    state.PauseTiming();
    // The index must go before the next iteration can create it under the same name; dropping it
    // is not timed.
    db.Exec("DROP INDEX retgeral_produto");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// 8. Data after one edit of a set of 100,000 rows, as a screen hands its set to the
// server or to another set after a post. SQLite reads the whole table back.

// What changed before Data is asked for again, and whether someone still holds the packet
// Data handed out last (then it cannot be patched and is built anew).
enum class DataCase { Edit, Delete, EditWhileHeld };

// Changes one row, then asks for the packet. The three cases share the loop, and `kind` is settled
// at compile time, so a case pays nothing for the others.
template <DataCase kind>
void DataAfterChange(benchmark::State& state) {
  TClientDataSet set("cdsRetGeral");
  LoadDetail(set, 100000, 2000);
  // Takes the first packet before timing starts, so that even the first iteration has an earlier
  // one to patch or to build anew.
  Variant held = set.Data();
  TField& qty = set.FieldByName("QTRETIRADA");
  double value = 0;
  int k = 0;
  for (auto _ : state) {
    // Moves to a far-off row each time, so the changes do not gather in one part of the set. The
    // count is asked for again because the Delete case makes it shrink.
    set.SetRecNo(DeletePosition(k++, set.RecordCount()));
    if constexpr (kind == DataCase::Delete) {
      set.Delete();
    } else {
      set.Edit();
      qty.SetAsFloat(++value);
      set.Post();
    }
    if constexpr (kind == DataCase::EditWhileHeld)
      held = set.Data();
    else
      held = Variant();
    // Goes out of scope at the end of the iteration, so at the next change `held` alone decides
    // whether the last packet is still in use.
    const Variant data = set.Data();
    benchmark::DoNotOptimize(data.AsPacket().RowCount());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_DataAfterEdit_RecordSet(benchmark::State& state) {
  DataAfterChange<DataCase::Edit>(state);
}
void BM_DataAfterDelete_RecordSet(benchmark::State& state) {
  DataAfterChange<DataCase::Delete>(state);
}
void BM_DataAfterEditWhileHeld_RecordSet(benchmark::State& state) {
  DataAfterChange<DataCase::EditWhileHeld>(state);
}

// The counterpart of the edit case: one row updated by rowid, then the table read back. No rows
// are deleted, so each rowid in the range exists.
void BM_DataAfterEdit_Sqlite(benchmark::State& state) {
  Db db;
  FillDetailTable(db, 100000, 2000);
  Stmt update(db, "UPDATE retgeral SET QTRETIRADA = ? WHERE rowid = ?");
  Stmt select(db, "SELECT * FROM retgeral");
  double value = 0;
  int k = 0;
  for (auto _ : state) {
    sqlite3_bind_double(update.get(), 1, ++value);
    sqlite3_bind_int64(update.get(), 2, DeletePosition(k++, 100000));
    update.Step();
    update.Reset();
    size_t bytes = 0;
    // Asks for the size of each column, so that SQLite has to produce every cell and not merely
    // step over the rows.
    while (select.Step())
      for (int c = 0; c < static_cast<int>(kDetail.size()); ++c)
        bytes += static_cast<size_t>(sqlite3_column_bytes(select.get(), c));
    // Ends the read before the next iteration updates the table, and readies the query to run
    // again.
    select.Reset();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

BENCHMARK(BM_Load_RecordSet)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Sqlite)->Arg(100000)->Unit(benchmark::kMillisecond);
// The sizes give 200, 2,000 and 20,000 products, so the filter finds 50 rows at each of them.
BENCHMARK(BM_Filter_RecordSet)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kMillion)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Filter_Sqlite)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Locate_RecordSet)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kMillion)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Locate_Sqlite)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMicrosecond);
// Takes no size, since the function fixes its own 100,000 rows; the copy and Data benchmarks do
// the same.
BENCHMARK(BM_EditPost_RecordSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditPost_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_RecordSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAfterEdit_RecordSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAfterEdit_RecordSetViaPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAfterEdit_Sqlite)->Unit(benchmark::kMillisecond);
// The number of iterations is fixed because each one uses up rows: 200 of them delete 10,000, or
// 1% of the million, so the set stays near its full size and both sides delete equally many.
BENCHMARK(BM_Delete_RecordSet)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Delete_Sqlite)->Iterations(200)->Unit(benchmark::kMicrosecond);
// The two sizes are ten times apart, so a linear cost shows as about ten times the time.
BENCHMARK(BM_FirstFilter_RecordSet)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFilter_RecordSet)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFilter_Sqlite)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAfterEdit_RecordSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAfterDelete_RecordSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAfterEditWhileHeld_RecordSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAfterEdit_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
