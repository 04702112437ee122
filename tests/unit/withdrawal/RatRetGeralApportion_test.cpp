// Apportioning the consumed quantity over the marked rows, and deleting rows.
#include "tests/unit/withdrawal/RatRetGeralFixture.h"

namespace rg::testing {
namespace {

// One press of the apportion button. With a null refusal, after holds the new quantities; with a
// refusal it repeats the starting ones, since a refused apportionment must change nothing.
struct ApportionCase {
  const char* name;
  double consumed;
  std::vector<std::pair<const char*, double>> rows;  // mark and quantity, in service order
  const char* rule;                                  // IDRATEIORETGER
  const char* refusal;                               // catalogue text, or null
  std::vector<double> after;
};

// Builds one row per entry: the first gets number 0000000011 and service 00001, the second
// 0000000012 and 00002. The fixed zero prefixes keep the codes at full width only for fewer than
// ten rows.
std::vector<Values> RowsOf(const ApportionCase& c) {
  std::vector<Values> rows;
  int service = 1;
  for (const auto& [mark, quantity] : c.rows) {
    const std::string code = "0000" + std::to_string(service);
    Values row = Distribution("00000000" + std::to_string(10 + service), code, "S" + code, 0,
                              quantity, mark);
    // Replaces the total of 10 that Distribution fills in, so that each row carries the case's own
    // consumed quantity.
    row["QTRETITOTAL"] = c.consumed;
    rows.push_back(row);
    ++service;
  }
  return rows;
}

// In the first case the rows hold 6 of 10, and the missing 4 is split 3 to 1 over the marked rows:
// 3 + 3 = 6 and 1 + 1 = 2, while the unmarked row keeps its 2. In the second, 3 must shrink to 1:
// each row becomes 0.33333 at five decimals, and the 0.00001 lost to rounding goes to the last
// row, even an unmarked one as in the third case. Marked rows that add up to zero give no
// proportion to split by, hence the last refusal.
TEST_F(RatRetGeralTest, ApportionsTheDifferenceOverTheMarkedRows) {
  const ApportionCase cases[] = {
      {"in proportion", 10, {{"S", 3}, {"S", 1}, {"N", 2}}, "0", nullptr, {6, 2, 2}},
      {"remainder on the last row",
       1,
       {{"S", 1}, {"S", 1}, {"S", 1}},
       "0",
       nullptr,
       {0.33333, 0.33333, 0.33334}},
      {"remainder on an unmarked last row",
       1,
       {{"S", 1}, {"S", 1}, {"S", 1}, {"N", 0}},
       "0",
       nullptr,
       {0.33333, 0.33333, 0.33333, 0.00001}},
      {"more than consumed, blocked",
       1,
       {{"S", 1}, {"S", 1}, {"S", 1}},
       "1",
       "Operação bloqueada! Quantidade retirada para os serviços maior que a quantidade "
       "consumida.",
       {1, 1, 1}},
      {"nothing to apportion",
       4,
       {{"S", 3}, {"N", 1}},
       "1",
       "Não há quantidade para ser rateada. Quantidade consumida igual à quantidade retirada",
       {3, 1}},
      {"no row marked",
       4,
       {{"N", 3}},
       "0",
       "Operação bloqueada! Nenhum registro marcado para rateio.",
       {3}},
      {"marked rows at zero",
       4,
       {{"S", 0}, {"N", 3}},
       "0",
       "Operação bloqueada! É necessário que algum produto tenha quantidade retirada maior que "
       "zero.",
       {0, 3}},
  };
  for (const ApportionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole table runs in one test, so messages of the previous case must go before ErrorCount
    // is compared.
    lines.clear();
    SetApportionmentRule(c.rule);
    Open(RowsOf(c), false, [&](TfrmRatRetGeral& screen) {
      // The click reports true when the handler ran through and false when it refused.
      EXPECT_EQ(screen.UserClick("sbtRateio"), c.refusal == nullptr);
      std::vector<double> after;
      TDataSet& rows = screen.cdsRatRetGeral;
      for (rows.First(); !rows.Eof(); rows.Next()) after.push_back(Number(rows, "QTRETIRADA"));
      // Guards the indexing below. Inside the lambda a failed assertion leaves just the lambda,
      // and the loop goes on with the next case.
      ASSERT_EQ(after.size(), c.after.size());
      // The tolerance is far smaller than the 0.00001 remainder, so a remainder put on the wrong
      // row still fails.
      for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], c.after[i], 1e-9) << i;
      if (c.refusal) {
        EXPECT_TRUE(ShowedError(c.refusal));
      }
      EXPECT_EQ(ErrorCount(), c.refusal ? 1 : 0);
    });
  }
  EXPECT_TRUE(CallsOf("SetRetGeral").empty()) << "changes reach the server in the close step";
}

TEST_F(RatRetGeralTest, DeletingARowTellsTheServerAndTheWithdrawalScreen) {
  // The withdrawal screen starts with both rows as well, so the removal can be observed there and
  // not only in the open screen.
  withdrawal->cdsRateioGeral.SetData(Packet("cdsRateioGeral", {RowA(), RowB()}));
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    screen.dbgPadrao.UserSelectRow(2);  // row A, lunch
    EXPECT_TRUE(screen.UserClick("sbtExcluir"));
    EXPECT_EQ(Column(screen.cdsRatRetGeral, "NRRETGERAL"), std::vector<std::string>{"0000000012"});
    // The auxiliary set must lose the same row, or the two sets of the screen would disagree about
    // which rows exist.
    EXPECT_EQ(Column(screen.cdsRatRetGeralAux, "NRRETGERAL"),
              std::vector<std::string>{"0000000012"});
  });
  EXPECT_EQ(Column(withdrawal->cdsRateioGeral, "NRRETGERAL"),
            std::vector<std::string>{"0000000012"});
  // A filter left on would hide rows from the withdrawal screen after this one is gone.
  EXPECT_FALSE(withdrawal->cdsRateioGeral.Filtered());
  const std::vector<Call> writes = CallsOf("SetRetGeral");
  ASSERT_EQ(writes.size(), 1u);
  const std::vector<Variant>& a = writes[0].args;
  // The argument list has a fixed length of 20; positions a deletion has no use for are sent as
  // empty strings.
  ASSERT_EQ(a.size(), 20u);
  EXPECT_EQ(a[0], Variant("DEL"));
  EXPECT_EQ(a[1], Variant("0000000011"));
  EXPECT_EQ(a[2], Variant("0001"));
  EXPECT_EQ(a[3], Variant(""));
  EXPECT_EQ(a[4].Type(), VarType::DateTime);
  EXPECT_EQ(a[5], Variant("10"));
  // The message prints i + 1, the argument's position counted from one.
  for (size_t i : {6, 7, 8, 9, 16, 17, 18, 19}) EXPECT_EQ(a[i], Variant("")) << i + 1;
  // Only the type matters here: these numeric positions must still arrive as integers, not as
  // empty strings like their neighbours.
  for (size_t i = 10; i <= 14; ++i) EXPECT_EQ(a[i].Type(), VarType::Integer) << i + 1;
  EXPECT_EQ(a[15], Variant("DIH08002"));
}

// The first case offers a single row, which may not go. The second has two rows, so that only the
// lock can be the reason for the refusal.
TEST_F(RatRetGeralTest, DeletionIsRefusedForTheLastRowAndForALockedService) {
  struct Case {
    std::vector<Values> rows;
    const char* lock;
    const char* refusal;
  };
  const Case cases[] = {
      {{RowB()}, "N", "Operação bloqueada. Lançamento deve conter no mínimo um ítem."},
      {{RowA(), RowB()},
       "S",
       "Operação bloqueada! O serviço não pode ser excluído, pois o bloqueio de alterações em "
       "tipo de prato/prato está selecionado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    LockDishes(c.lock);
    Open(c.rows, false, [&](TfrmRatRetGeral& screen) {
      EXPECT_FALSE(screen.UserClick("sbtExcluir"));
      EXPECT_EQ(screen.cdsRatRetGeral.RecordCount(), int(c.rows.size()));
    });
    // The lines are not cleared between the cases, but the two texts differ, so a message left by
    // the first cannot satisfy the second.
    EXPECT_TRUE(ShowedError(c.refusal));
  }
  EXPECT_TRUE(CallsOf("SetRetGeral").empty());
}

TEST_F(RatRetGeralTest, AFailedDeletionKeepsTheRow) {
  // Replaces the fixture's default empty reply, which stands for success.
  server["SetRetGeral"] = [](const std::vector<Variant>&) {
    return RemoteReply{Variant::Fault("row is locked"), {}};
  };
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    EXPECT_FALSE(screen.UserClick("sbtExcluir"));
    EXPECT_EQ(screen.cdsRatRetGeral.RecordCount(), 2);
    // The busy state must be taken back even when the call fails, or the screen would stay marked
    // busy.
    EXPECT_EQ(Host().BusyDepth, 0);
  });
}

}  // namespace
}  // namespace rg::testing
