/*
 * Runs the lookup query against an in-memory SQLite database and against a stub that records what
 * it is sent. The fixture creates the table, registers the database as the default and declares
 * the fields; OpenFor then binds the three parameters and opens the query. The tests cover filled
 * fields, refused changes, failures with their codes and details, the choice of SQL text by
 * dialect, and the trace hook. The default database and the trace are global, so both are reset
 * after use.
 */
#include "host/Query.h"

#include <gtest/gtest.h>

#include "db/SqliteDatabase.h"
#include "platform/Errors.h"

namespace rg {
namespace {

bool Mentions(const std::string& detail, const std::string& text) {
  return detail.find(text) != std::string::npos;
}

// The product lookup as the withdrawal screen declares it.
class ProductQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    db_.ExecuteScript(
        "CREATE TABLE PRODUTO (CDARVPROD VARCHAR(20), CDPRODUTO VARCHAR(10),"
        " NMPRODUTO VARCHAR(50), VRFATOCONV REAL, CDNVPRODUTO VARCHAR(1));"
        "INSERT INTO PRODUTO VALUES ('01.01.002', '12', 'FEIJAO', 1, '3'),"
        " ('01.01.001', '11', 'ARROZ', 2.5, '3'), ('01.01', '1', 'GRAOS', 1, '2')");
    // Stores a global pointer to a member of this fixture. TearDown clears it while db_ is still
    // alive; otherwise a later test could reach a destroyed database.
    SetDefaultDatabase(&db_);
    // Lower-case names, as PostgreSQL reports unquoted columns.
    query_.SQL = {"SELECT cdarvprod, cdproduto, nmproduto, vrfatoconv, cdnvproduto",
                  "  FROM PRODUTO", " WHERE CDNVPRODUTO = :P_CDNVPRODUTO",
                  "   AND ((:P_TCDPRODUTO = 'T') OR (CDARVPROD = :P_CDPRODUTO))",
                  " ORDER BY CDARVPROD"};
    // Declared in upper case while the select list is in lower case, so filling must match names
    // without regard to case. The labels and visibility set here must survive Open.
    query_.AddStringField("CDARVPROD", 20).DisplayLabel = "Código";
    TField& code = query_.AddStringField("CDPRODUTO", 10);
    code.Visible = false;
    query_.AddStringField("NMPRODUTO", 50).DisplayLabel = "Nome";
    query_.AddFloatField("VRFATOCONV");
    query_.AddStringField("CDNVPRODUTO", 1);
  }
  void TearDown() override { SetDefaultDatabase(nullptr); }

  // Passing "T" for all switches the code filter off; with another value only the row whose
  // CDARVPROD equals code can match. The level is fixed at '3' in both cases.
  void OpenFor(const std::string& all, const std::string& code) {
    query_.Close();
    query_.SetParam("P_CDNVPRODUTO", "3");
    query_.SetParam("P_TCDPRODUTO", all);
    query_.SetParam("P_CDPRODUTO", code);
    query_.Open();
  }

  SqliteDatabase db_{":memory:"};
  TADOIBQuery query_{"qryPesqProduto"};
};

TEST_F(ProductQueryTest, OpenFillsTheDeclaredFieldsAndKeepsTheirAttributes) {
  OpenFor("T", "");
  // Three rows are seeded, but 01.01 has level '2', so two come back. The ORDER BY puts 01.01.001
  // first although it was inserted after 01.01.002.
  ASSERT_EQ(query_.RecordCount(), 2);
  EXPECT_EQ(query_.FieldByName("CDARVPROD").AsString(), "01.01.001");
  EXPECT_EQ(query_.FieldByName("CDARVPROD").Caption(), "Código");
  EXPECT_FALSE(query_.FieldByName("CDPRODUTO").Visible);
  EXPECT_EQ(query_.FieldByName("VRFATOCONV").DataType(), FieldType::Float);
  EXPECT_DOUBLE_EQ(query_.FieldByName("VRFATOCONV").AsFloat(), 2.5);

  // A pick list positions the set on the chosen row.
  ASSERT_TRUE(query_.Locate("CDARVPROD", Variant("01.01.002")));
  EXPECT_EQ(query_.FieldByName("NMPRODUTO").AsString(), "FEIJAO");

  OpenFor("", "01.01.002");
  EXPECT_EQ(query_.RecordCount(), 1);
  OpenFor("", "01.01.009");
  EXPECT_TRUE(query_.IsEmpty());
}

TEST_F(ProductQueryTest, RefusesEveryChange) {
  OpenFor("T", "");
  std::function<void()> changes[] = {[&] { query_.Edit(); }, [&] { query_.Insert(); },
                                     [&] { query_.Append(); }, [&] { query_.Delete(); }};
  for (auto& change : changes) {
    // Caught by hand rather than with EXPECT_THROW so that the detail can be read; ADD_FAILURE
    // reports a missing exception and lets the loop go on.
    try {
      change();
      ADD_FAILURE() << "a read-only query must refuse changes";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(Mentions(e.Detail(), "'qryPesqProduto' is read-only")) << e.Detail();
    }
    // A refusal must leave no half-started edit behind, or the next change in the loop would begin
    // from another state.
    EXPECT_EQ(query_.State(), TDataSetState::Browse);
  }
  // Edit on an empty result inserts; that is refused too.
  OpenFor("", "none");
  EXPECT_THROW(query_.Edit(), EDatabaseError);
  EXPECT_EQ(query_.RecordCount(), 0);
}

// The user reads what failed and what to do; the query and the database's own words
// are only in the detail, for support.
TEST_F(ProductQueryTest, FailuresTellTheUserWhatToDoAndSupportWhichQueryFailed) {
  // A second database, closed at once, so that db_ stays usable for the other cases.
  SqliteDatabase closed(":memory:");
  closed.Close();
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    ErrorCode code;
    const char* detail;
  };
  const Case cases[] = {
      {"statement refused", [&] { query_.SQL.push_back("BROKEN"); }, ErrorCode::LookupFailed,
       "syntax error"},
      {"no database", [] { SetDefaultDatabase(nullptr); }, ErrorCode::NoLookupDatabase,
       "Query 'qryPesqProduto' has no database connection"},
      {"connection closed", [&] { query_.Connection = &closed; }, ErrorCode::LookupDatabaseClosed,
       "Query 'qryPesqProduto': the database connection is closed"},
  };
  const std::vector<std::string> sql = query_.SQL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful Open comes first, so the check on Active() below shows that the failed one
    // really leaves the query closed.
    OpenFor("T", "");
    c.breakIt();
    try {
      query_.Open();
      ADD_FAILURE() << "the query must raise";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Code(), c.code) << e.Message();
      EXPECT_TRUE(Mentions(e.Detail(), c.detail)) << e.Detail();
    }
    EXPECT_FALSE(query_.Active());
    // Undoes the damage of whichever case ran, so the next one starts from a working query. A null
    // Connection makes the query use the default database again.
    query_.SQL = sql;
    query_.Connection = nullptr;
    SetDefaultDatabase(&db_);
  }
}

// Records what it was asked to run, under the dialect it claims.
class RecordingDatabase : public Database {
 public:
  explicit RecordingDatabase(std::string dialect) : dialect_(std::move(dialect)) {}
  std::string Dialect() const override { return dialect_; }
  bool Connected() const override { return true; }
  void Close() override {}
  DataPacket Query(const std::string& sql, const SqlParams& params) override {
    lastSql = sql;
    lastParams = params;
    // One column and no rows: enough for Open to succeed, and the source of field A in the trace
    // test.
    return DataPacket({{"A", FieldType::String, 5}});
  }
  int64_t ExecuteCount(const std::string&, const SqlParams&) override { return 0; }
  void ExecuteScript(const std::string&) override {}
  void Begin() override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() const override { return false; }

  std::string lastSql;
  SqlParams lastParams;

 private:
  std::string dialect_;
};

TEST(Query, RunsTheTextOfTheConnectionsDialect) {
  struct Case {
    const char* dialect;
    const char* expected;
  };
  const Case cases[] = {{"sqlite", "generic\nline 2"},
                        {"postgresql", "generic\nline 2"},
                        {"oracle", "oracle"},
                        {"interbase", "interbase"},
                        {"mssql", "generic\nline 2"}};  // no text of its own: the generic one
  for (const Case& c : cases) {
    RecordingDatabase db(c.dialect);
    TADOIBQuery query("qry");
    query.Connection = &db;
    query.SQL = {"generic", "line 2"};
    query.SQL_ORACLE = {"oracle"};
    query.SQL_IB = {"interbase"};
    // Set in lower case but looked up as P_X below, so the case used by a screen must not matter.
    // A missing name would make at() throw.
    query.SetParam("p_x", "1");
    query.Open();
    EXPECT_EQ(db.lastSql, c.expected) << c.dialect;
    EXPECT_EQ(db.lastParams.at("P_X"), Variant("1"));
  }
}

TEST(Query, TraceSeesEachOpenWithItsParameters) {
  RecordingDatabase db("sqlite");
  TADOIBQuery query("qryTipoPrat");
  query.Connection = &db;
  query.SQL = {"SELECT A FROM T WHERE A = :P_A"};
  std::vector<std::string> seen;
  SetQueryTrace(
      [&](const TADOIBQuery& q) { seen.push_back(q.Name() + " " + q.Param("P_A").ToString()); });
  query.SetParam("P_A", "1");
  query.Open();
  query.SetParam("P_A", "2");
  // No Close comes between the two calls, yet the second must reach the trace with the new value.
  query.Open();
  // The hook is global and its lambda refers to the local vector; left in place, the next Open in
  // another test would write to a dead object.
  SetQueryTrace(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"qryTipoPrat 1", "qryTipoPrat 2"}));
  // Fields come from the result when none were declared.
  EXPECT_NE(query.FindField("A"), nullptr);
}

}  // namespace
}  // namespace rg
