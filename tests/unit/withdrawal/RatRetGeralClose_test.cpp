// Closing screen PLA08002: the confirmation, the checks, the saves and the rows written
// back into the withdrawal screen.
#include <utility>

#include "host/Keys.h"
#include "tests/unit/withdrawal/RatRetGeralFixture.h"

namespace rg::testing {
namespace {

// Changes a quantity through the data set, not the grid, and leaves the cursor on that row. Rows
// count from 1 in service order: on the two-row screen 1 is breakfast and 2 is lunch.
void SetWithdrawn(TfrmRatRetGeral& screen, int row, double quantity) {
  screen.cdsRatRetGeral.SetRecNo(row);
  screen.cdsRatRetGeral.Edit();
  screen.cdsRatRetGeral.FieldByName("QTRETIRADA").SetAsFloat(quantity);
  screen.cdsRatRetGeral.Post();
}

// A dinner row (no dishes), sent to the server as it is confirmed.
void InsertDinner(TfrmRatRetGeral& screen, const char* quantity) {
  // The scripted server reports 0000000041 as its highest number, so the new row becomes
  // 0000000042.
  screen.dbgPadrao.UserKey(VK_INSERT, {});
  screen.dbgPadrao.UserType("3", false);
  screen.dbgPadrao.UserSelectColumn("QTRETIRADA");
  screen.dbgPadrao.UserType(quantity, true);
  EXPECT_TRUE(screen.UserClick("sbtConfirmar"));
}

// Each write's operation and number, in the order sent.
std::vector<std::string> Writes(const std::vector<Call>& calls) {
  // An entry reads like "INS 0000000042", which lets a test compare operations, numbers and order
  // in one step.
  std::vector<std::string> sent;
  for (const Call& call : calls)
    sent.push_back(call.args[0].ToString() + " " + call.args[1].ToString());
  return sent;
}

// The quantities add up to 7 + 6 = 13 of the 10 consumed, yet the screen closes: after a No the
// quantity checks do not hold it back, and nothing is saved or handed over.
TEST_F(RatRetGeralTest, ClosingWithNoConfirmsNothing) {
  ui.Confirmations = {false};
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    SetWithdrawn(screen, 1, 7);
    EXPECT_TRUE(screen.UserClose());
    EXPECT_TRUE(screen.IsClosed());
  });
  EXPECT_FALSE(withdrawal->boRateioConfirmado);
  EXPECT_TRUE(withdrawal->cdsRateioGeral.IsEmpty());
  EXPECT_TRUE(CallsOf("SetRetGeral").empty());
  // Once the screen has closed the unit must no longer count it as existing; a refused close
  // leaves this flag true.
  EXPECT_FALSE(Cli_pla08002::boIdCriado);
}

TEST_F(RatRetGeralTest, ClosingWithNoRemovesTheRowsThisOpeningInsertedAndStillHolds) {
  // Yes to the deletion, No to the close. The server numbers the second row as it did
  // the first, since the first is gone by then.
  ui.Confirmations = {true, false};
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    InsertDinner(screen, "1");
    // Dinner has the highest service code, so it stands third, after breakfast and lunch.
    screen.dbgPadrao.UserSelectRow(3);
    EXPECT_TRUE(screen.UserClick("sbtExcluir"));
    InsertDinner(screen, "2");
    EXPECT_TRUE(screen.UserClose());
    EXPECT_TRUE(screen.IsClosed());
  });
  const std::vector<Call> writes = CallsOf("SetRetGeral");
  // The first DEL comes from the delete button, the second from the close. The row deleted by hand
  // is not removed a second time, although both rows bore the same number.
  EXPECT_EQ(Writes(writes), (std::vector<std::string>{"INS 0000000042", "DEL 0000000042",
                                                      "INS 0000000042", "DEL 0000000042"}));
  // The removal made by the close must identify the row as fully as one made by the button, with
  // branch, date and product.
  const std::vector<Variant>& a = writes.back().args;
  EXPECT_EQ(a[2], Variant("0001"));
  EXPECT_EQ(a[4], Variant(kDay));
  EXPECT_EQ(a[5], Variant("10"));
  EXPECT_EQ(a[15], Variant("DIH08002"));
  EXPECT_FALSE(withdrawal->boRateioConfirmado);
  EXPECT_TRUE(withdrawal->cdsRateioGeral.IsEmpty());
}

TEST_F(RatRetGeralTest, AFailedRemovalKeepsTheScreenOpenAndTheRowKnown) {
  struct Case {
    bool secondAnswer;  // the answer to the close asked for again
    std::vector<std::string> writesAfterTheFailure;
  };
  // After the failure the row must still be remembered as inserted. Answering No again retries its
  // removal, while answering Yes keeps it and saves the three rows in service order: breakfast 12,
  // lunch 11, dinner 42.
  const Case cases[] = {
      {false, {"DEL 0000000042"}},
      {true, {"UPD 0000000012", "UPD 0000000011", "UPD 0000000042"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondAnswer ? "confirmed" : "not confirmed");
    calls.clear();
    lines.clear();
    // The confirmed case fills this set, and the row count at the end is only meaningful if each
    // case starts from none.
    withdrawal->cdsRateioGeral.SetData(Packet("cdsRateioGeral", {}));
    bool refuseRemoval = true;
    server["SetRetGeral"] = [&refuseRemoval](const std::vector<Variant>& args) {
      // Refuses the first DEL only. The operation is tested first, so an INS or UPD does not use
      // up the one refusal.
      const bool refused = args[0] == Variant("DEL") && std::exchange(refuseRemoval, false);
      return RemoteReply{refused ? Variant::Fault("Registro bloqueado") : Variant(""), {}};
    };
    ui.Confirmations = {false, c.secondAnswer};
    OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
      // Quantity zero keeps the total at 4 + 6 + 0 = 10, so the later Yes is not stopped by the
      // quantity checks.
      InsertDinner(screen, "0");
      EXPECT_FALSE(screen.UserClose());
      EXPECT_FALSE(screen.IsClosed());
      // The closing flag must be taken back after a failure, so that the screen is not left as if
      // still closing.
      EXPECT_EQ(screen.StateFields()[2], (std::pair<std::string, Variant>{"boFechando", false}));
      // Drops the insertion and the failed removal, leaving just the second close's writes to
      // compare.
      calls.clear();
      EXPECT_TRUE(screen.UserClose());
    });
    // The server's text must reach the person once: not swallowed, and not repeated by the second
    // close.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                              return l.find("Registro bloqueado") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(Writes(CallsOf("SetRetGeral")), c.writesAfterTheFailure);
    EXPECT_EQ(withdrawal->boRateioConfirmado, c.secondAnswer);
    EXPECT_EQ(withdrawal->cdsRateioGeral.RecordCount(), c.secondAnswer ? 3 : 0);
  }
}

// No confirmation is scripted, so the question counts as answered Yes and the checks run. The
// totals are 4.1 + 6 = 10.1, above the 10 consumed, and 3 + 6 = 9, below it.
TEST_F(RatRetGeralTest, ARefusedCloseKeepsTheScreenOpenOnTheRowItWasAskedFrom) {
  struct Case {
    double first;  // the breakfast row's quantity; lunch keeps 6 of the 10 consumed
    const char* refusal;
  };
  const Case cases[] = {
      {4.1, "Quantidade retirada para os serviços maior que a quantidade consumida."},
      {3, "Quantidade retirada para os serviços menor que a quantidade consumida."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
      SetWithdrawn(screen, 1, c.first);
      EXPECT_FALSE(screen.UserClose());
      EXPECT_FALSE(screen.IsClosed());
      // The close has to look at more than one row to compare the total, and must return to the
      // row the person was on.
      EXPECT_EQ(screen.cdsRatRetGeral.RecNo(), 1);
      // Controls left disabled would keep the grid from following the data while the screen stays
      // open.
      EXPECT_FALSE(screen.cdsRatRetGeral.ControlsDisabled());
      EXPECT_EQ(screen.StateFields()[2], (std::pair<std::string, Variant>{"boFechando", false}));
      // A later post is not one of the close step's saves.
      SetWithdrawn(screen, 1, c.first);
    });
    EXPECT_TRUE(ShowedError(c.refusal));
    EXPECT_TRUE(Cli_pla08002::boIdCriado);
    EXPECT_FALSE(withdrawal->boRateioConfirmado);
  }
  EXPECT_TRUE(CallsOf("SetRetGeral").empty());
}

// The unscripted question counts as Yes, so the refusal comes from the total. The dinner row was
// already sent when it was confirmed, and that insertion stays the only write.
TEST_F(RatRetGeralTest, ACloseRefusedByItsChecksRemovesNothingItInserted) {
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    InsertDinner(screen, "1");  // 11 of the 10 consumed
    EXPECT_FALSE(screen.UserClose());
    EXPECT_FALSE(screen.IsClosed());
  });
  EXPECT_EQ(Writes(CallsOf("SetRetGeral")), std::vector<std::string>{"INS 0000000042"});
}

TEST_F(RatRetGeralTest, AnEmptyDistributionCannotBeConfirmed) {
  // The one row carries product values but no service, which is how a new distribution opens
  // before anything is entered.
  Open({Distribution("", "", "", 0, 10)}, true, [&](TfrmRatRetGeral& screen) {
    EXPECT_FALSE(screen.UserClose());
    EXPECT_FALSE(screen.IsClosed());
  });
  EXPECT_TRUE(
      ShowedError("Operação bloqueada! É necessário que algum serviço seja cadastrado "
                  "para realizar o rateio."));
}

TEST_F(RatRetGeralTest, AConfirmedCloseSavesEveryRowAndHandsThemAllBack) {
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    // 4.000004 and 6: the total reads as 10 at five decimals.
    SetWithdrawn(screen, 1, 4.000004);
    // The close is asked for from lunch, yet the writes below start with breakfast: the saves
    // follow the set's order, not the cursor.
    screen.cdsRatRetGeral.SetRecNo(2);
    EXPECT_TRUE(screen.UserClose());
  });
  EXPECT_TRUE(withdrawal->boRateioConfirmado);
  EXPECT_FALSE(Cli_pla08002::boIdCriado);

  const std::vector<Call> writes = CallsOf("SetRetGeral");
  ASSERT_EQ(writes.size(), 2u);
  struct Sent {
    const char* number;
    double forecast, extra, returned, withdrawn;
  };
  // Each row's difference from its forecast goes to one side. Breakfast withdrew 4.000004 of 5, so
  // 0.999996 is returned and nothing is extra. Lunch withdrew 6 of 4, so 2 is extra and nothing is
  // returned.
  const Sent sent[] = {{"0000000012", 5, 0, 0.999996, 4.000004}, {"0000000011", 4, 2, 0, 6}};
  for (size_t i = 0; i < 2; ++i) {
    const std::vector<Variant>& a = writes[i].args;
    EXPECT_EQ(a[0], Variant("UPD"));
    EXPECT_EQ(a[1], Variant(sent[i].number));
    // The rows themselves carry type 01, so 03 proves that the value is taken from the withdrawal
    // screen.
    EXPECT_EQ(a[9], Variant("03")) << "the withdrawal screen's current line type";
    EXPECT_DOUBLE_EQ(a[10].ToDouble(), sent[i].forecast);
    EXPECT_NEAR(a[11].ToDouble(), sent[i].extra, 1e-9);
    EXPECT_NEAR(a[12].ToDouble(), sent[i].returned, 1e-9);
    EXPECT_DOUBLE_EQ(a[14].ToDouble(), sent[i].withdrawn);
    EXPECT_EQ(a[15], Variant("DIH08002"));
  }

  TDataSet& stored = withdrawal->cdsRateioGeral;
  // The withdrawal screen's set was empty before, so both rows were appended, and their
  // descriptive texts must come along with the numbers.
  ASSERT_EQ(stored.RecordCount(), 2);
  ASSERT_TRUE(stored.Locate("NRRETGERAL", Variant("0000000011")));
  EXPECT_EQ(Text(stored, "NMPRATO"), "FEIJOADA");
  EXPECT_EQ(Text(stored, "CDNMSERVICO"), "00002 - ALMOCO");
  EXPECT_EQ(Number(stored, "QTEXTRARETI"), 2);
}

TEST_F(RatRetGeralTest, StoredRowsTakeOnlyTheNewQuantityAndNewRowsAreAppendedWhole) {
  // The stored copy of lunch differs from the opened row in its extra and its mark, so overwriting
  // the whole row would show up below.
  Values storedA = RowA();
  storedA["QTEXTRARETI"] = 9.0;
  storedA["IDRATEIO"] = "N";
  withdrawal->cdsRateioGeral.SetData(Packet("cdsRateioGeral", {storedA, RowB()}));
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    // The total must be exact for the close to pass: 4 + 3 + 3 = 10.
    SetWithdrawn(screen, 2, 3);  // lunch: 3, so dinner takes the other 3
    screen.dbgPadrao.UserKey(VK_INSERT, {});
    screen.dbgPadrao.UserType("3", false);
    screen.dbgPadrao.UserSelectColumn("QTRETIRADA");
    screen.dbgPadrao.UserType("3", true);
    EXPECT_TRUE(screen.UserClick("sbtConfirmar"));
    EXPECT_TRUE(screen.UserClose());
  });
  TDataSet& stored = withdrawal->cdsRateioGeral;
  ASSERT_EQ(stored.RecordCount(), 3);
  ASSERT_TRUE(stored.Locate("NRRETGERAL", Variant("0000000011")));
  EXPECT_EQ(Number(stored, "QTRETIRADA"), 3);
  EXPECT_EQ(Number(stored, "QTEXTRARETI"), 9) << "only the quantity of a stored row changes";
  EXPECT_EQ(Text(stored, "IDRATEIO"), "N");
  ASSERT_TRUE(stored.Locate("NRRETGERAL", Variant("0000000042")));
  EXPECT_EQ(Text(stored, "CDNMSERVICO"), "00003 - JANTAR");
  EXPECT_EQ(Text(stored, "CDPRODUTO"), "10");
  EXPECT_EQ(Number(stored, "QTRETIRADA"), 3);
  EXPECT_EQ(Number(stored, "QTEXTRARETI"), 3) << "the close step's extra: 3 over no forecast";
}

}  // namespace
}  // namespace rg::testing
