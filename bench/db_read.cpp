// Reading a list's rows out of SQLite: 100,000 rows of 21 columns (codes, quantities and a
// day), as a refresh reads each of its two tables. BM_QueryEach reads them through the
// database interface; the baseline reads every value of the same rows from a second
// connection through the C library alone, which is the floor the interface can reach.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/SqliteDatabase.h"
#include "platform/DateTime.h"

namespace {

using namespace rg;

constexpr int kRows = 100000;

// There is no key or index, so the filter on IDLISTA scans the whole table in both benchmarks.
const char* const kCreate =
    "CREATE TABLE LISTA (IDLISTA VARCHAR(10) NOT NULL, NRRETGERAL VARCHAR(10) NOT NULL,"
    " CDPRODUTO VARCHAR(10) NOT NULL, CDTIPORETI VARCHAR(2) NOT NULL,"
    " QTPREVISRETI DOUBLE PRECISION NOT NULL, QTEXTRARETI DOUBLE PRECISION NOT NULL,"
    " QTDEVOLVRETI DOUBLE PRECISION NOT NULL, QTRETIRADA DOUBLE PRECISION NOT NULL,"
    " VRUNILANCTO DOUBLE PRECISION NOT NULL, CDFILICPLA VARCHAR(4) NOT NULL,"
    " DTCONSPLAN TIMESTAMP NOT NULL, NRCONSPLAN VARCHAR(10) NOT NULL,"
    " CDSERVCPLA VARCHAR(5) NOT NULL, CDTIPOPRAT VARCHAR(2) NOT NULL,"
    " CDPRATO VARCHAR(10) NOT NULL, CDFILAUXPRAT VARCHAR(4) NOT NULL,"
    " IDRATEIO VARCHAR(1) NOT NULL, CDALMOXARIFE VARCHAR(6) NOT NULL,"
    " CDLOCALESTOQ VARCHAR(6) NOT NULL, NRLOTEESTQ VARCHAR(20) NOT NULL,"
    " NRSUBLOTE VARCHAR(4) NOT NULL, CDFILIAL VARCHAR(4) NOT NULL)";

// The order must match the values pushed in ListFile's constructor, which are paired with these
// names by position.
const std::vector<std::string> kColumns = {
    "IDLISTA",      "NRRETGERAL", "CDPRODUTO",   "CDTIPORETI",   "QTPREVISRETI", "QTEXTRARETI",
    "QTDEVOLVRETI", "QTRETIRADA", "VRUNILANCTO", "CDFILICPLA",   "DTCONSPLAN",   "NRCONSPLAN",
    "CDSERVCPLA",   "CDTIPOPRAT", "CDPRATO",     "CDFILAUXPRAT", "IDRATEIO",     "CDALMOXARIFE",
    "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE",   "CDFILIAL"};

// IDLISTA only filters, which leaves 21 of the table's 22 columns to read.
const char* const kSelect =
    "SELECT NRRETGERAL, CDPRODUTO, CDTIPORETI, QTPREVISRETI, QTEXTRARETI, QTDEVOLVRETI,"
    " QTRETIRADA, VRUNILANCTO, CDFILICPLA, DTCONSPLAN, NRCONSPLAN, CDSERVCPLA, CDTIPOPRAT,"
    " CDPRATO, CDFILAUXPRAT, IDRATEIO, CDALMOXARIFE, CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE,"
    " CDFILIAL FROM LISTA WHERE IDLISTA = :IDLISTA";

// Pads with zeros on the left: Digits(42, 6) is "000042". The value must not be negative or have
// more digits than width, since the unsigned subtraction would wrap.
std::string Digits(int value, int width) {
  std::string digits = std::to_string(value);
  return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

// The list's file, made once for the process and removed at its end.
class ListFile {
 public:
  // The process id in the name keeps two runs at the same time from sharing a file.
  ListFile()
      : path_(std::filesystem::temp_directory_path() /
              ("retgeral-bench-read-" + std::to_string(getpid()) + ".db")) {
    SqliteDatabase db(path_.string());
    db.ExecuteScript(kCreate);
    std::vector<Row> rows;
    rows.reserve(kRows);
    const TDateTime day = EncodeDate(2027, 3, 1);
    for (int r = 1; r <= kRows; ++r) {
      // Runs from 0.5 to 6.5 and is never a whole number; r = 120 gives 1.5.
      const double quantity = 0.5 + r % 7;
      // Row 120, for example, gets number "0000000120", product "P000002", price 1.5 + 20 / 8.0 =
      // 4.0, service "90004", dish type "00" and dish "B000000020".
      rows.push_back({"L1",
                      Digits(r, 10),
                      "P" + Digits(r / 50, 6),
                      "01",
                      quantity,
                      0.0,
                      0.0,
                      quantity,
                      1.5 + r % 100 / 8.0,
                      "0001",
                      day,
                      "0000000099",
                      "9" + Digits(r / 5 % 10, 4),
                      Digits(r % 5, 2),
                      "B" + Digits(r % 50, 9),
                      "P",
                      "S",
                      "",
                      "",
                      "",
                      "",
                      "0001"});
    }
    // One transaction spares SQLite a commit for each statement, and the commit makes the rows
    // visible to the connections the benchmarks open later.
    Transaction transaction(db);
    db.InsertRows("LISTA", kColumns, rows);
    transaction.Commit();
  }
  ~ListFile() { std::filesystem::remove(path_); }
  // A copy would remove the file when destroyed, while the other object still names it.
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Built by the first call. Both benchmarks call it before their timed loop, so filling the table
// is not measured.
const ListFile& List() {
  static const ListFile list;
  return list;
}

// Opens, prepares and binds once outside the timing, so an iteration costs only stepping, reading
// the values and the reset.
void BM_Baseline(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(List().Path().c_str(), &db) != SQLITE_OK) throw std::runtime_error("open");
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  // SQLITE_STATIC makes no copy, which a string literal allows because it outlives the statement.
  // Parameter 1 is the only one in kSelect.
  sqlite3_bind_text(stmt, 1, "L1", -1, SQLITE_STATIC);
  for (auto _ : state) {
    size_t bytes = 0;
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // As the interface does: the connection's mutex held for the row's calls.
      sqlite3_mutex_enter(sqlite3_db_mutex(db));
      for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
        sqlite3_value* value = sqlite3_column_value(stmt, i);
        if (sqlite3_value_type(value) == SQLITE_FLOAT) {
          sum += sqlite3_value_double(value);
        } else {
          // The text is asked for first because that call may convert the value, and the byte
          // count then belongs to the converted text.
          benchmark::DoNotOptimize(sqlite3_value_text(value));
          bytes += static_cast<size_t>(sqlite3_value_bytes(value));
        }
      }
      sqlite3_mutex_leave(sqlite3_db_mutex(db));
    }
    // Rewinds the statement for the next iteration; the bound "L1" survives a reset.
    sqlite3_reset(stmt);
    // Using both totals keeps the compiler from dropping the reads that feed them.
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
  }
  // Must precede the close, which sqlite3_close refuses while a statement is still open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The connection is opened outside the timing, but each iteration hands over the SQL text and its
// parameter again, so whatever QueryEach does with them is part of the measured cost.
void BM_QueryEach(benchmark::State& state) {
  SqliteDatabase db(List().Path());
  for (auto _ : state) {
    size_t rows = 0;
    db.QueryEach(
        kSelect, {{"IDLISTA", "L1"}}, [](const std::vector<std::string>&) {},
        [&](Row& row) {
          benchmark::DoNotOptimize(row.data());
          ++rows;
        });
    // Every row was stored with "L1", so a lower count means an incomplete read, whose time would
    // look better than it is.
    if (rows != kRows) throw std::runtime_error("rows missing");
  }
  // Counted in rows, as in the baseline, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryEach)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
