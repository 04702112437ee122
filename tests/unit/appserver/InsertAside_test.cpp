// Rows made aside are all inserted in the order made, and a failure on either side
// reaches the caller with nothing left running.
#include <gtest/gtest.h>

#include <stdexcept>

#include "appserver/storage/InsertAside.h"
#include "db/SqliteDatabase.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

// More rows than a few batches hold, and an odd number of them.
constexpr int kRows = 20001;

class InsertAsideTest : public ::testing::Test {
 protected:
  void SetUp() override { db.ExecuteScript("CREATE TABLE T (I INTEGER PRIMARY KEY, S TEXT)"); }

  int64_t Count() { return db.Query("SELECT COUNT(*) AS N FROM T").Rows()[0][0].ToInt(); }

  SqliteDatabase db{":memory:"};
};

TEST_F(InsertAsideTest, EveryRowIsInsertedInTheOrderMade) {
  InsertRowsAside(db, "T", {"I", "S"}, [](const RowEmitter& emit) {
    for (int i = 1; i <= kRows; ++i) emit({i, "row " + std::to_string(i)});
  });
  const DataPacket rows = db.Query("SELECT I, S FROM T ORDER BY rowid");
  ASSERT_EQ(rows.RowCount(), static_cast<size_t>(kRows));
  for (size_t i = 0; i < rows.RowCount(); ++i) {
    ASSERT_EQ(rows.Rows()[i][0].ToInt(), static_cast<int64_t>(i + 1));
    ASSERT_EQ(rows.Rows()[i][1].ToString(), "row " + std::to_string(i + 1));
  }
}

TEST_F(InsertAsideTest, AFailingProducerStopsTheInsertsAndIsRaised) {
  EXPECT_THROW(InsertRowsAside(db, "T", {"I", "S"},
                               [](const RowEmitter& emit) {
                                 for (int i = 1; i <= kRows; ++i) {
                                   if (i == 9000) throw std::runtime_error("bad row");
                                   emit({i, "x"});
                                 }
                               }),
               std::runtime_error);
  EXPECT_LT(Count(), 9000);
}

TEST_F(InsertAsideTest, AFailingInsertStopsTheProducerAndIsRaised) {
  int made = 0;
  // Row 5000 repeats a key, so the second batch is refused.
  EXPECT_THROW(InsertRowsAside(db, "T", {"I", "S"},
                               [&](const RowEmitter& emit) {
                                 for (int i = 1; i <= 1000000; ++i, ++made)
                                   emit({i == 5000 ? 1 : i, "x"});
                               }),
               EDatabaseError);
  EXPECT_LT(made, 1000000);
  // The connection is free again.
  EXPECT_EQ(db.Query("SELECT 1 AS X").RowCount(), 1u);
}

}  // namespace
}  // namespace rg::app
