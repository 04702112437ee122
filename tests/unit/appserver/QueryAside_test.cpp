// Rows handled aside arrive all and in order, and a failure on either side reaches the
// caller with nothing left running.
#include <gtest/gtest.h>

#include <stdexcept>

#include "appserver/storage/QueryAside.h"
#include "db/SqliteDatabase.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

// More rows than a few batches hold, and an odd number of them.
constexpr const char* kNumbers =
    "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5001)"
    " SELECT I, 'row ' || I AS T FROM N";

TEST(QueryAsideTest, EveryRowArrivesInTheOrderTheDatabaseGivesIt) {
  SqliteDatabase db(":memory:");
  std::vector<int64_t> seen;
  QueryEachAside(db, kNumbers, {}, [&](Row& row) {
    seen.push_back(row[0].ToInt());
    EXPECT_EQ(row[1].ToString(), "row " + std::to_string(seen.back()));
  });
  ASSERT_EQ(seen.size(), 5001u);
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int64_t>(i + 1));
}

TEST(QueryAsideTest, AFailingHandlerStopsTheReadingAndIsRaised) {
  SqliteDatabase db(":memory:");
  int handled = 0;
  EXPECT_THROW(QueryEachAside(db, kNumbers, {},
                              [&](Row& row) {
                                ++handled;
                                if (row[0].ToInt() == 700) throw std::runtime_error("bad row");
                              }),
               std::runtime_error);
  EXPECT_EQ(handled, 700);
  // The connection is free again.
  EXPECT_EQ(db.Query("SELECT 1 AS X").RowCount(), 1u);
}

TEST(QueryAsideTest, AFailingQueryIsRaisedWithoutHandlingARow) {
  SqliteDatabase db(":memory:");
  bool handled = false;
  EXPECT_THROW(QueryEachAside(db, "SELECT * FROM NOSUCH", {}, [&](Row&) { handled = true; }),
               EDatabaseError);
  EXPECT_FALSE(handled);
}

}  // namespace
}  // namespace rg::app
