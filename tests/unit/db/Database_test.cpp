#include "sql/Database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "db/PostgresDatabase.h"
#include "db/SqliteDatabase.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {
namespace {

namespace fs = std::filesystem;

bool Mentions(const std::exception& e, const std::string& text) {
  return std::string(e.what()).find(text) != std::string::npos;
}

// The code of the database error `work` raises; None when it raises none.
template <typename Work>
ErrorCode CodeOf(Work work) {
  // Only EDatabaseError is turned into a code; any other exception passes through and fails the
  // calling test.
  try {
    work();
  } catch (const EDatabaseError& e) {
    return e.Code();
  }
  return ErrorCode::None;
}

const Variant& Value(const DataPacket& packet, size_t row, const char* field) {
  int index = packet.FieldIndex(field);
  EXPECT_GE(index, 0) << field;
  return packet.RowAt(row)[static_cast<size_t>(index)];
}

// Each test gets a database of its own: a fresh SQLite file, or a fresh PostgreSQL
// schema (ctest runs tests in parallel against the one server).
class DatabaseTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, and the counter keeps apart the tests
    // that run within one process.
    static int serial = 0;
    std::string unique = std::to_string(getpid()) + "_" + std::to_string(++serial);
    if (GetParam() == "sqlite") {
      dir_ = fs::temp_directory_path() / ("retgeral-db-" + unique);
      fs::create_directories(dir_);
      db_ = std::make_unique<SqliteDatabase>((dir_ / "test.db").string());
      return;
    }
    const char* dsn = std::getenv("RETGERAL_PG_DSN");
    // The skip returns from SetUp with db_ null and schema_ empty, a state in which TearDown has
    // nothing to drop or remove.
    if (!dsn || !*dsn) GTEST_SKIP() << "RETGERAL_PG_DSN is not set; no PostgreSQL to test";
    dsn_ = dsn;
    db_ = std::make_unique<PostgresDatabase>(dsn_);
    // A non-empty schema_ also marks a PostgreSQL run: TearDown decides by it whether there is a
    // schema to drop.
    schema_ = "test_" + unique;
    // The search path lets tests write bare table names that land in their own schema. It belongs
    // to this connection only, so a second connection would not see those tables by bare name.
    db_->ExecuteScript("CREATE SCHEMA " + schema_ + "; SET search_path TO " + schema_);
  }

  void TearDown() override {
    if (!schema_.empty()) {
      // A test may have closed the connection itself, as ClosedConnectionRefusesWork does.
      // Dropping the schema then needs a new one, which can do without the search path because the
      // statement names the schema.
      if (!db_->Connected()) db_ = std::make_unique<PostgresDatabase>(dsn_);
      db_->ExecuteScript("DROP SCHEMA " + schema_ + " CASCADE");
    }
    // The database object goes first, so that its file is no longer in use when the folder is
    // removed.
    db_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Five products, inserted out of tree order so that a missing ORDER BY would show. Four are of
  // level 3 and GRAOS is of level 2. ARROZ 5KG, code 12, is the one whose stock product is
  // another, code 11.
  void CreateProducts() {
    db_->ExecuteScript(
        "CREATE TABLE PRODUTO (CDARVPROD VARCHAR(20), CDPRODUTO VARCHAR(10),"
        " CDPRODESTO VARCHAR(10), NMPRODUTO VARCHAR(50), SGUNIDADE VARCHAR(10),"
        " VRFATOCONV DOUBLE PRECISION, CDNVPRODUTO VARCHAR(1))");
    struct Product {
      const char *tree, *code, *stock, *name, *level;
    };
    const Product products[] = {
        {"01.01.003", "13", "13", "FEIJAO", "3"},    {"01.01.001", "11", "11", "ARROZ", "3"},
        {"01.01.002", "12", "11", "ARROZ 5KG", "3"}, {"01.01", "1", "1", "GRAOS", "2"},
        {"01.01.004", "14", "14", "MILHO", "3"},
    };
    for (const Product& p : products)
      db_->Execute("INSERT INTO PRODUTO VALUES (:T, :C, :S, :N, 'KG', 1.5, :L)",
                   {{"T", p.tree}, {"C", p.code}, {"S", p.stock}, {"N", p.name}, {"L", p.level}});
  }

  std::unique_ptr<Database> db_;
  fs::path dir_;
  std::string dsn_, schema_;
};

TEST_P(DatabaseTest, ValuesKeepTheirTypesBothWays) {
  db_->ExecuteScript(
      "CREATE TABLE T (I BIGINT, F DOUBLE PRECISION, S VARCHAR(12), D DATE, TS TIMESTAMP,"
      " B BOOLEAN, Q NUMERIC(15, 5))");
  TDateTime day = EncodeDate(2026, 12, 18);
  TDateTime moment = EncodeDateTime({2026, 12, 18, 10, 30, 15, 0});
  // The integer, 2^40, does not fit 32 bits, so a back end that narrows it is caught. 1.33334 uses
  // all five decimals that NUMERIC(15, 5) keeps.
  SqlParams filled{{"I", int64_t{1} << 40}, {"F", 2.5},  {"S", "Feijão"}, {"D", day},
                   {"TS", moment},          {"B", true}, {"Q", 1.33334}};
  db_->Execute("INSERT INTO T VALUES (:I, :F, :S, :D, :TS, :B, :Q)", filled);
  // One name per column: PostgreSQL gives a parameter one type wherever it appears.
  SqlParams nulls;
  for (const auto& [name, value] : filled) nulls[name] = Variant();
  db_->Execute("INSERT INTO T VALUES (:I, :F, :S, :D, :TS, :B, :Q)", nulls);

  DataPacket packet = db_->Query("SELECT I, F, S, D, TS, B, Q FROM T ORDER BY I");
  ASSERT_EQ(packet.RowCount(), 2u);
  // DATE and TIMESTAMP both read as DateTime, and NUMERIC reads as Float like DOUBLE PRECISION.
  const FieldType expected[] = {FieldType::Integer,  FieldType::Float,    FieldType::String,
                                FieldType::DateTime, FieldType::DateTime, FieldType::Boolean,
                                FieldType::Float};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(packet.Fields()[i].type, expected[i]) << packet.Fields()[i].name;
  // The size is the declared length of the column, not that of the text stored in it.
  EXPECT_EQ(packet.Fields()[2].size, 12);

  // PostgreSQL sorts nulls last, SQLite first; find the filled row either way.
  size_t row = Value(packet, 0, "I").IsNull() ? 1 : 0;
  for (const auto& [name, value] : filled)
    EXPECT_EQ(Value(packet, row, name.c_str()), value) << name;
  for (const Variant& v : packet.RowAt(1 - row)) EXPECT_TRUE(v.IsNull());

  // A date parameter finds the stored day.
  EXPECT_EQ(db_->Query("SELECT I FROM T WHERE D = :D", {{"D", day}}).RowCount(), 1u);
}

// Rows handed over one by one from the cursor read as Query reads them.
TEST_P(DatabaseTest, QueryEachYieldsTheRowsQueryReads) {
  db_->ExecuteScript("CREATE TABLE T (I BIGINT, F DOUBLE PRECISION, S VARCHAR(40), D DATE)");
  const std::vector<Row> rows = {
      {int64_t{1}, 2.5, "Feijão tropeiro com farofa", EncodeDate(2026, 12, 18)},
      {int64_t{2}, Variant(), "", Variant()},
      {int64_t{3}, -1e-5, Variant(), EncodeDate(2027, 1, 2)}};
  db_->InsertRows("T", {"I", "F", "S", "D"}, rows);
  const std::string sql = "SELECT I, F AS REAL, S, D FROM T WHERE I > :FROM ORDER BY I";
  const DataPacket packet = db_->Query(sql, {{"FROM", 1}});
  std::vector<std::string> names;
  std::vector<Row> yielded;
  db_->QueryEach(
      sql, {{"FROM", 1}},
      [&](const std::vector<std::string>& columns) {
        for (const std::string& name : columns) names.push_back(UpperCase(name));
      },
      [&](Row& row) { yielded.push_back(std::move(row)); });
  EXPECT_EQ(names, (std::vector<std::string>{"I", "REAL", "S", "D"}));
  ASSERT_EQ(yielded.size(), packet.RowCount());
  for (size_t r = 0; r < yielded.size(); ++r) EXPECT_EQ(yielded[r], packet.RowAt(r)) << r;
  EXPECT_EQ(yielded.back(), rows.back());

  // A row the sink leaves as it was is read over: a long text, a short one and nulls in
  // turn take each other's places.
  std::vector<Row> copied;
  db_->QueryEach(
      sql, {{"FROM", 0}}, [](const std::vector<std::string>&) {},
      [&](Row& row) { copied.push_back(row); });
  EXPECT_EQ(copied, rows);
}

// A sink that raises and a statement that fails after its first rows both reach the
// caller, and leave the connection ready for the next statement.
TEST_P(DatabaseTest, QueryEachStoppedMidwayLeavesTheConnectionUsable) {
  db_->ExecuteScript("CREATE TABLE T (I BIGINT)");
  db_->InsertRows("T", {"I"}, {{int64_t{1}}, {int64_t{2}}, {int64_t{3}}, {int64_t{4}}});
  const auto noColumns = [](const std::vector<std::string>&) {};
  int seen = 0;
  EXPECT_THROW(db_->QueryEach("SELECT I FROM T ORDER BY I", {}, noColumns,
                              [&](Row&) {
                                if (++seen == 2) throw EAbort();
                              }),
               EAbort);
  EXPECT_EQ(seen, 2);
  seen = 0;
  db_->QueryEach("SELECT I FROM T", {}, noColumns, [&](Row&) { ++seen; });
  EXPECT_EQ(seen, 4);
  // The third row's value is past the largest integer on both databases.
  int rows = 0;
  EXPECT_THROW(db_->QueryEach("SELECT ABS(-9223372036854775805 - I) AS N FROM T", {}, noColumns,
                              [&](Row&) { ++rows; }),
               EDatabaseError);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(db_->Query("SELECT I FROM T").RowCount(), 4u);
}

// A statement from a sink would take PostgreSQL's connection from the rows still to come.
TEST_P(DatabaseTest, QueryEachSinksMayNotUseTheConnectionOnPostgres) {
  if (GetParam() != "postgresql") GTEST_SKIP() << "SQLite reads statements within statements";
  db_->ExecuteScript("CREATE TABLE T (I BIGINT)");
  db_->InsertRows("T", {"I"}, {{int64_t{1}}, {int64_t{2}}});
  EXPECT_EQ(CodeOf([&] {
              db_->QueryEach(
                  "SELECT I FROM T", {}, [](const std::vector<std::string>&) {},
                  [&](Row&) { db_->Query("SELECT 1 AS X"); });
            }),
            ErrorCode::ConnectionBusy);
  EXPECT_EQ(db_->Query("SELECT I FROM T").RowCount(), 2u);
}

// Rows loaded in bulk read back as one statement per row would have stored them, texts
// that would end a COPY field or row included; a row of the wrong width stores nothing.
TEST_P(DatabaseTest, InsertRowsStoresEveryValueAsGiven) {
  db_->ExecuteScript(
      "CREATE TABLE T (N BIGINT, F DOUBLE PRECISION, S VARCHAR(40), TS TIMESTAMP, B BOOLEAN)");
  const TDateTime moment = EncodeDateTime({2026, 12, 18, 10, 30, 15, 0});
  // Tab, backslash and line ends are what COPY's text format uses as structure, and \N is its mark
  // for null. Row 3 therefore has to come back as the two characters \N and not as a null, and row
  // 4 as an empty text and not as a null.
  const std::vector<Row> rows = {
      {int64_t{1}, 0.1, "Feijão", moment, true},
      {int64_t{2}, -2.5e-7, "tab\there\\ and\nnew line\r", EncodeDate(2026, 1, 2), false},
      {int64_t{3}, Variant(), "\\N", Variant(), Variant()},
      {int64_t{4}, 1e300, "", moment, true},
  };
  Transaction transaction(*db_);
  db_->InsertRows("T", {"N", "F", "S", "TS", "B"}, rows);
  transaction.Commit();
  const DataPacket stored = db_->Query("SELECT N, F, S, TS, B FROM T ORDER BY N");
  ASSERT_EQ(stored.RowCount(), rows.size());
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      EXPECT_EQ(stored.RowAt(r)[c], rows[r][c]) << "row " << r << ", column " << c;

  // The first row of this batch is complete and only the second is too short. Committing
  // afterwards, rather than rolling back, would let row 5 stay if it had been stored before the
  // short row was noticed.
  Transaction refused(*db_);
  EXPECT_THROW(db_->InsertRows("T", {"N", "F", "S", "TS", "B"},
                               {{int64_t{5}, 1.0, "x", moment, true}, {int64_t{6}, 1.0}}),
               EDatabaseError);
  refused.Commit();
  EXPECT_EQ(db_->Query("SELECT N FROM T WHERE N > 4").RowCount(), 0u);
}

// A day's load is more rows than one statement takes: every row lands with its own
// values, days that change from row to row and texts longer than a value holds inline
// included, and one duplicate among them refuses the load.
TEST_P(DatabaseTest, InsertRowsStoresManyRowsEachWithItsOwnValues) {
  db_->ExecuteScript(
      "CREATE TABLE T (N BIGINT PRIMARY KEY, S VARCHAR(40), D TIMESTAMP, F DOUBLE PRECISION)");
  std::vector<Row> rows;
  for (int n = 0; n < 1000; ++n)
    rows.push_back({int64_t{n}, std::string(n % 7 == 0 ? 30 : 3, static_cast<char>('a' + n % 26)),
                    n % 5 == 0 ? Variant() : Variant(EncodeDate(2027, 3, 1) + (n / 10) % 4),
                    n * 0.25});
  Transaction transaction(*db_);
  db_->InsertRows("T", {"N", "S", "D", "F"}, rows);
  transaction.Commit();
  const DataPacket stored = db_->Query("SELECT N, S, D, F FROM T ORDER BY N");
  ASSERT_EQ(stored.RowCount(), rows.size());
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(stored.RowAt(r), rows[r]) << "row " << r;

  rows.push_back(rows[600]);
  for (Row& row : rows) row[0] = row[0].ToInt() + 1000;
  EXPECT_EQ(CodeOf([&] {
              db_->InsertRows("T", {"N", "S", "D", "F"}, rows);
            }),
            ErrorCode::UniqueViolation);
}

TEST_P(DatabaseTest, ParametersAreBoundNeverSpliced) {
  db_->ExecuteScript("CREATE TABLE T (S VARCHAR(40))");
  // The quote, the colon and the comment mark would each change the statement if the text were
  // pasted into it.
  const char* tricky = "O'Brien: it's -- here";
  db_->Execute("INSERT INTO T VALUES (:S)", {{"S", tricky}});
  db_->Execute("INSERT INTO T VALUES ('plain')");

  // Spliced in, this value would make the condition true for both rows; bound, it is a text that
  // equals neither.
  EXPECT_EQ(db_->Query("SELECT S FROM T WHERE S = :S", {{"S", "x' OR '1'='1"}}).RowCount(), 0u);
  // One value serves both :s and :S, since parameter names ignore letter case.
  DataPacket found = db_->Query("SELECT S FROM T WHERE S = :s OR S = :S", {{"S", tricky}});
  ASSERT_EQ(found.RowCount(), 1u);
  EXPECT_EQ(found.RowAt(0)[0], Variant(tricky));
  // Unused values are fine; a literal that looks like a parameter is left alone.
  EXPECT_EQ(db_->Query("SELECT S FROM T WHERE S <> ':S'", {{"UNUSED", 1}}).RowCount(), 2u);
}

TEST_P(DatabaseTest, MissingParameterIsNamed) {
  CreateProducts();
  try {
    db_->Query("SELECT * FROM PRODUTO WHERE CDARVPROD = :P_CDPRODUTO", {{"P_OTHER", "1"}});
    FAIL() << "a missing parameter must raise";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::ParameterHasNoValue);
    EXPECT_TRUE(Mentions(e, "P_CDPRODUTO")) << e.what();
  }
}

TEST_P(DatabaseTest, ErrorsCarryTheDatabaseMessageAndFirstLineButNoValues) {
  try {
    // The line break matters: WHERE stands on the second line, so its absence from the message
    // shows that only the first line is quoted.
    db_->Query("SELECT A FROM NO_SUCH_TABLE\n WHERE A = :P", {{"P", "secret-value"}});
    FAIL() << "an unknown table must raise";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::UnknownObject) << e.what();
    // PostgreSQL reports the table name folded to lower case, SQLite as it was written.
    EXPECT_TRUE(Mentions(e, "no_such_table") || Mentions(e, "NO_SUCH_TABLE")) << e.what();
    EXPECT_TRUE(Mentions(e, "SELECT A FROM NO_SUCH_TABLE")) << e.what();
    EXPECT_FALSE(Mentions(e, "WHERE")) << e.what();
    EXPECT_FALSE(Mentions(e, "secret-value")) << e.what();
  }
}

// Both back ends tell the failures a caller may act on from any other.
TEST_P(DatabaseTest, FailuresCarryWhatHappened) {
  db_->ExecuteScript("CREATE TABLE T (N INTEGER PRIMARY KEY, S VARCHAR(5) UNIQUE)");
  db_->Execute("INSERT INTO T VALUES (1, 'a')");
  struct Case {
    const char* sql;
    ErrorCode code;
  };
  // The text 'x' is refused by both back ends because N is an INTEGER PRIMARY KEY. In a plain
  // INTEGER column SQLite would store the text without complaint. No narrower code applies to it,
  // so it reads as DatabaseFailed.
  const Case cases[] = {
      {"INSERT INTO T VALUES (1, 'b')", ErrorCode::UniqueViolation},
      {"INSERT INTO T VALUES (2, 'a')", ErrorCode::UniqueViolation},
      {"INSERT INTO T VALUES ('x', 'b')", ErrorCode::DatabaseFailed},
      {"SELEC N FROM T", ErrorCode::SyntaxError},
      {"CREATE TABLE", ErrorCode::SyntaxError},
      {"SELECT NO_SUCH_COLUMN FROM T", ErrorCode::UnknownObject},
      {"SELECT N FROM NO_SUCH_TABLE", ErrorCode::UnknownObject},
      {"SELECT N FROM T; SELECT N FROM T", ErrorCode::OneStatementOnly},
  };
  for (const Case& c : cases) {
    // PostgreSQL takes two statements in one script, so only the single-statement calls.
    if (c.code == ErrorCode::OneStatementOnly && GetParam() != "sqlite") continue;
    EXPECT_EQ(CodeOf([&] { db_->Execute(c.sql); }), c.code) << c.sql;
  }
  EXPECT_EQ(CodeOf([&] { db_->ExecuteScript("CREATE TABLE"); }), ErrorCode::SyntaxError);
  EXPECT_EQ(CodeOf([&] {
              db_->InsertRows("T", {"N", "S"}, {{Variant(3)}});
            }),
            ErrorCode::RowWidthMismatch);
  // N = 1 is already taken while 'c' is new, so the bulk path has to report the same code as a
  // single INSERT does.
  EXPECT_EQ(CodeOf([&] {
              db_->InsertRows("T", {"N", "S"}, {{Variant(1), Variant("c")}});
            }),
            ErrorCode::UniqueViolation);
}

TEST_P(DatabaseTest, TransactionRollsBackUnlessCommitted) {
  db_->ExecuteScript("CREATE TABLE T (N INTEGER)");
  try {
    // Declared inside the try block so that the exception destroys it on the way out; its
    // destructor is what rolls back.
    Transaction transaction(*db_);
    db_->Execute("INSERT INTO T VALUES (1)");
    throw std::runtime_error("failure halfway");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(db_->Query("SELECT N FROM T").RowCount(), 0u);

  {
    Transaction transaction(*db_);
    db_->Execute("INSERT INTO T VALUES (2)");
    // The refused Begin leaves the open transaction usable: the Commit after it still stores the
    // row, which the count of 1 below confirms.
    EXPECT_EQ(CodeOf([&] { db_->Begin(); }), ErrorCode::TransactionInProgress);
    transaction.Commit();
  }
  EXPECT_EQ(db_->Query("SELECT N FROM T").RowCount(), 1u);
  // With the transaction ended, a further Commit or Rollback is an error and not a silent no-op.
  EXPECT_EQ(CodeOf([&] { db_->Commit(); }), ErrorCode::NoTransaction);
  EXPECT_EQ(CodeOf([&] { db_->Rollback(); }), ErrorCode::NoTransaction);
}

TEST_P(DatabaseTest, ExecuteCountsTheRowsItChanged) {
  CreateProducts();
  // Codes 11, 12, 13 and 14 are of level 3, hence 4; GRAOS at level 2 is left alone.
  EXPECT_EQ(
      db_->ExecuteCount("UPDATE PRODUTO SET SGUNIDADE = 'UN' WHERE CDNVPRODUTO = :L", {{"L", "3"}}),
      4);
  // Matching no row is a count of 0, not an error.
  EXPECT_EQ(db_->ExecuteCount("DELETE FROM PRODUTO WHERE CDPRODUTO = :C", {{"C", "99"}}), 0);
}

// The product lookup of the withdrawal screen, as the screen writes it.
const char* const kPesqProduto =
    "SELECT CDARVPROD, CDPRODUTO, CDPRODESTO,\n"
    "       NMPRODUTO, SGUNIDADE, VRFATOCONV,\n"
    "       CDNVPRODUTO\n"
    "  FROM PRODUTO P\n"
    " WHERE (CDNVPRODUTO = :P_CDNVPRODUTO)\n"
    "   AND ((:P_TCDPRODUTO = 'T') OR (CDARVPROD = :P_CDPRODUTO))\n"
    "   AND (P.CDPRODUTO = P.CDPRODESTO)\n"
    "ORDER BY CDARVPROD";

TEST_P(DatabaseTest, ProductLookupListsOwnStockProductsOfTheLevel) {
  CreateProducts();
  // 'T' makes the first half of the OR true, so the code given is ignored and every product of the
  // level passes. Code 12 then falls out because its stock product is 11, which leaves three of
  // the four.
  DataPacket all = db_->Query(kPesqProduto,
                              {{"P_CDNVPRODUTO", "3"}, {"P_TCDPRODUTO", "T"}, {"P_CDPRODUTO", ""}});
  std::vector<std::string> trees;
  for (size_t r = 0; r < all.RowCount(); ++r)
    trees.push_back(Value(all, r, "CDARVPROD").ToString());
  EXPECT_EQ(trees, (std::vector<std::string>{"01.01.001", "01.01.003", "01.01.004"}));
  EXPECT_EQ(all.Fields()[static_cast<size_t>(all.FieldIndex("VRFATOCONV"))].type, FieldType::Float);

  // With anything but 'T' the tree code decides, and it has to match exactly.
  DataPacket one = db_->Query(
      kPesqProduto, {{"P_CDNVPRODUTO", "3"}, {"P_TCDPRODUTO", ""}, {"P_CDPRODUTO", "01.01.003"}});
  ASSERT_EQ(one.RowCount(), 1u);
  EXPECT_EQ(Value(one, 0, "NMPRODUTO"), Variant("FEIJAO"));

  // A package, not its own stock product, is never listed, even asked for by code.
  EXPECT_EQ(db_->Query(kPesqProduto,
                       {{"P_CDNVPRODUTO", "3"}, {"P_TCDPRODUTO", ""}, {"P_CDPRODUTO", "01.01.002"}})
                .RowCount(),
            0u);
}

TEST_P(DatabaseTest, ClosedConnectionRefusesWork) {
  db_->Close();
  EXPECT_FALSE(db_->Connected());
  // Close is final for the object: a later query raises ConnectionClosed and does not reconnect on
  // its own.
  EXPECT_EQ(CodeOf([&] { db_->Query("SELECT 1"); }), ErrorCode::ConnectionClosed);
}

// The other connections read the tables of this one, PostgreSQL's schema set after it
// opened included, but never where they could miss uncommitted work.
TEST_P(DatabaseTest, ReadingPartnersSeeWhatThisConnectionCommitted) {
  CreateProducts();
  const std::vector<Database*> partners = db_->ReadingPartners(2);
  ASSERT_EQ(partners.size(), 2u);
  EXPECT_NE(partners[0], partners[1]);
  EXPECT_EQ(db_->ReadingPartners(1), std::vector<Database*>{partners[0]})
      << "kept, not opened again";
  db_->Execute("DELETE FROM PRODUTO WHERE CDPRODUTO = '13'");
  for (Database* partner : partners)
    EXPECT_EQ(partner->Query("SELECT CDPRODUTO FROM PRODUTO").RowCount(), 4u);
  Transaction transaction(*db_);
  EXPECT_TRUE(db_->ReadingPartners(2).empty());
}

// The lambda ends each test's name with its back end in place of an index. Such names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& testCase) { return testCase.param; });

// SQLite has no column types of its own for expressions: the first value decides.
TEST(SqliteDatabase, ExpressionColumnsTakeTheTypeOfTheirValues) {
  SqliteDatabase db(":memory:");
  DataPacket packet = db.Query(
      "SELECT NULL AS A, 1 AS B, 'x' AS C UNION ALL SELECT 2, 2.5, 'y' UNION ALL SELECT 3, 3, "
      "NULL");
  ASSERT_EQ(packet.RowCount(), 3u);
  // Column A opens with NULL, which says nothing about the type; the 2 in the second row makes it
  // Integer.
  EXPECT_EQ(packet.Fields()[0].type, FieldType::Integer);
  // An integer column that meets a fraction turns into floats, earlier rows included.
  EXPECT_EQ(packet.Fields()[1].type, FieldType::Float);
  // This value was read as the integer 1 and became a Double once 2.5 turned up in the next row.
  EXPECT_EQ(packet.RowAt(0)[1].Type(), VarType::Double);
  EXPECT_EQ(packet.Fields()[2].type, FieldType::String);
}

TEST(SqliteDatabase, DateTextsInEitherFormReadAsDates) {
  SqliteDatabase db(":memory:");
  db.ExecuteScript(
      "CREATE TABLE T (D DATETIME);"
      "INSERT INTO T VALUES ('2026-12-18'), ('2026-12-18T10:30:00'), ('2026-12-18 10:30:00')");
  DataPacket packet = db.Query("SELECT D FROM T");
  EXPECT_EQ(packet.RowAt(0)[0], Variant(EncodeDate(2026, 12, 18)));
  EXPECT_EQ(packet.RowAt(1)[0], Variant(EncodeDateTime({2026, 12, 18, 10, 30, 0, 0})));
  EXPECT_EQ(packet.RowAt(2)[0], packet.RowAt(1)[0]);

  // A day read again, then another, then the first again: each row has its own.
  db.ExecuteScript(
      "DELETE FROM T;"
      "INSERT INTO T VALUES ('2027-03-01'), ('2027-03-01'), ('2027-03-02'), ('2027-03-01')");
  packet = db.Query("SELECT D FROM T ORDER BY ROWID");
  const TDateTime day = EncodeDate(2027, 3, 1);
  for (size_t r = 0; r < 4; ++r)
    EXPECT_EQ(packet.RowAt(r)[0], Variant(r == 2 ? day + 1 : day)) << r;

  // A text that is no date raises, whether it is the first the column reads or follows
  // a day.
  for (const std::string bad : {"soon", ""}) {
    db.ExecuteScript("INSERT INTO T VALUES ('" + bad + "')");
    for (const char* sql :
         {"SELECT D FROM T ORDER BY ROWID DESC", "SELECT D FROM T ORDER BY ROWID"})
      try {
        db.Query(sql);
        FAIL() << "'" << bad << "' is no date and must raise: " << sql;
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Code(), ErrorCode::ColumnValueNotA);
        EXPECT_TRUE(Mentions(e, "'D'")) << e.what();
        if (!bad.empty()) {
          EXPECT_FALSE(Mentions(e, bad)) << e.what();
        }
      }
    db.ExecuteScript("DELETE FROM T WHERE D = '" + bad + "'");
  }
}

TEST(SqliteDatabase, APrivateDatabaseInMemoryHasNoReadingPartner) {
  SqliteDatabase db(":memory:");
  EXPECT_TRUE(db.ReadingPartners(1).empty());
}

TEST(SqliteDatabase, OneStatementAtATime) {
  SqliteDatabase db(":memory:");
  EXPECT_EQ(CodeOf([&] { db.Query("SELECT 1; SELECT 2"); }), ErrorCode::OneStatementOnly);
  // A closing semicolon does not count as the start of a second statement.
  EXPECT_EQ(db.Query("SELECT 1;").RowCount(), 1u);
}

TEST(PostgresDatabase, FailedConnectionHidesThePassword) {
  try {
    // The connection string is well formed, so the failure comes from connecting; connect_timeout
    // bounds the wait. The message may name the host but not the password.
    PostgresDatabase db("host=127.0.0.1 port=1 user=nobody password=hunter2 connect_timeout=2");
    FAIL() << "nothing listens on port 1";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::CannotConnect);
    EXPECT_TRUE(Mentions(e, "127.0.0.1")) << e.what();
    EXPECT_FALSE(Mentions(e, "hunter2")) << e.what();
  }
  // A word without an equals sign makes the string itself malformed, which has a code apart from
  // that of a server that cannot be reached.
  EXPECT_EQ(CodeOf([] { PostgresDatabase("password=hunter2 nonsense"); }),
            ErrorCode::InvalidConnectionString);
}

const char* PostgresDsn() {
  const char* dsn = std::getenv("RETGERAL_PG_DSN");
  return dsn && *dsn ? dsn : nullptr;
}

// Ends the victim's session on the server, as a restart or a network cut would.
void EndSession(PostgresDatabase& victim, const char* dsn) {
  PostgresDatabase other(dsn);
  const Variant pid = victim.Query("SELECT pg_backend_pid() AS P").RowAt(0)[0];
  // The time-out makes the call wait until the session has ended.
  other.Query("SELECT pg_terminate_backend(CAST(:P AS INTEGER), 5000) AS T", {{"P", pid}});
}

// A connection the server ends reads as lost, not as a failed statement, and the next
// statement opens it again with the settings the reader relies on.
TEST(PostgresDatabase, AConnectionEndedByTheServerIsLostForOneStatement) {
  const char* dsn = PostgresDsn();
  if (!dsn) GTEST_SKIP() << "RETGERAL_PG_DSN is not set; no PostgreSQL to test";
  PostgresDatabase victim(dsn);
  EndSession(victim, dsn);
  EXPECT_EQ(CodeOf([&] { victim.Query("SELECT 1"); }), ErrorCode::ConnectionLost);
  EXPECT_FALSE(victim.Connected());
  const DataPacket settings =
      victim.Query("SELECT current_setting('DateStyle') AS D, current_setting('jit') AS J");
  EXPECT_EQ(settings.RowAt(0)[0].ToString(), "ISO, YMD");
  EXPECT_EQ(settings.RowAt(0)[1].ToString(), "off");
  EXPECT_TRUE(victim.Connected());
}

// A kept reading connection the server dropped while it was idle is not handed out.
TEST(PostgresDatabase, AReadingPartnerTheServerDroppedIsOpenedAnew) {
  const char* dsn = PostgresDsn();
  if (!dsn) GTEST_SKIP() << "RETGERAL_PG_DSN is not set; no PostgreSQL to test";
  PostgresDatabase db(dsn);
  auto& dropped = dynamic_cast<PostgresDatabase&>(*db.ReadingPartners(1).at(0));
  EndSession(dropped, dsn);
  const std::vector<Database*> partners = db.ReadingPartners(1);
  ASSERT_EQ(partners.size(), 1u);
  EXPECT_EQ(partners[0]->Query("SELECT 1 AS N").RowCount(), 1u);
}

// Nothing of a transaction whose connection went down may run outside it, and its commit
// must not read as done.
TEST(PostgresDatabase, ATransactionLostWithItsConnectionStaysLostUntilRolledBack) {
  const char* dsn = PostgresDsn();
  if (!dsn) GTEST_SKIP() << "RETGERAL_PG_DSN is not set; no PostgreSQL to test";
  PostgresDatabase victim(dsn);
  victim.ExecuteScript("CREATE TEMP TABLE KEPT (N INTEGER)");
  {
    Transaction transaction(victim);
    victim.Execute("INSERT INTO KEPT (N) VALUES (1)");
    EndSession(victim, dsn);
    EXPECT_EQ(CodeOf([&] { victim.Execute("INSERT INTO KEPT (N) VALUES (2)"); }),
              ErrorCode::ConnectionLost);
    EXPECT_EQ(CodeOf([&] { victim.Execute("INSERT INTO KEPT (N) VALUES (3)"); }),
              ErrorCode::ConnectionLost);
    EXPECT_EQ(CodeOf([&] { transaction.Commit(); }), ErrorCode::ConnectionLost);
  }
  EXPECT_FALSE(victim.InTransaction());
  EXPECT_EQ(victim.Query("SELECT 1 AS N").RowCount(), 1u);
  {
    Transaction transaction(victim);
    EndSession(victim, dsn);
  }  // rolled back by the server with its connection
  Transaction next(victim);
  EXPECT_EQ(victim.Query("SELECT 1 AS N").RowCount(), 1u);
  next.Commit();
}

}  // namespace
}  // namespace rg
