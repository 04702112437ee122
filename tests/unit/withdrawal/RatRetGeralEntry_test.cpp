// Services, dish types and dishes of new distribution rows, row numbers and the first
// save of a new row.
#include "host/HostLibrary.h"
#include "host/Keys.h"
#include "tests/unit/withdrawal/RatRetGeralFixture.h"

namespace rg::testing {
namespace {

// Inserts a row and types `code` into the column of `field`, then leaves it.
bool TypeCode(TfrmRatRetGeral& screen, const char* field, const std::string& code) {
  TDBSortGrid& grid = screen.dbgPadrao;
  // Typing into a second column must continue the row already being inserted, so the insert key is
  // sent only when no insertion is open.
  if (screen.cdsRatRetGeral.State() != TDataSetState::Insert) grid.UserKey(VK_INSERT, {});
  grid.UserSelectColumn(field);
  grid.UserType(code, true);
  // A code counts as accepted only if Tab was taken and the selection moved to another column; a
  // refused code keeps the person on the column.
  return grid.UserKey(VK_TAB, {}) && grid.SelectedField()->FieldName() != field;
}

// Refusals come at different stages. Six digits exceed the five of a service code and are turned
// down without a call, 9 is asked for and not found, and 1 exists but already has its row. Lunch
// may appear again because it is distributed by dish.
TEST_F(RatRetGeralTest, TheServiceCheck) {
  struct Case {
    const char* typed;
    const char* refusal;  // null: accepted
    bool asksServer;
    bool byDish;
  };
  const Case cases[] = {
      {"2", nullptr, true, true},  // lunch again: it goes by dish
      {"3", nullptr, true, false},
      {"123456", "Serviço não cadastrado.", false, false},
      {"9", "Serviço não cadastrado.", true, false},
      {"1", "Serviço já cadastrado para o rateio.", true, false},  // breakfast has its row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    calls.clear();
    lines.clear();
    OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
      EXPECT_EQ(TypeCode(screen, "CDSERVCPLA", c.typed), c.refusal == nullptr);
      const std::vector<Call> asked = CallsOf("getServico");
      // The calls are indexed next, so a wrong count has to end the lambda here.
      ASSERT_EQ(asked.size(), c.asksServer ? 1u : 0u);
      if (c.asksServer) {
        // The short code is padded before it is sent: a typed 2 goes out as 00002.
        EXPECT_EQ(asked[0].args[1], Variant(Ajusta(c.typed, 5)));
      }
      if (c.refusal) {
        EXPECT_TRUE(ShowedError(c.refusal));
        return;
      }
      EXPECT_EQ(Text(screen.cdsRatRetGeral, "CDNMSERVICO"),
                Ajusta(c.typed, 5) + " - " + Text(screen.cdsServico, "NMSERVICO"));
      // A new row starts out marked for apportionment.
      EXPECT_EQ(Text(screen.cdsRatRetGeral, "IDRATEIO"), "S");
      EXPECT_EQ(screen.StateFields()[1].second, Variant(c.byDish));
    });
  }
}

// With the lock at N the codes are looked up in the in-memory database, with S the server is
// asked. That is why type 2 passes under N, where the table has it, and fails under S, where the
// server admits only 01. Dish 0101 is a duplicate either way, since lunch already has it under
// type 01.
TEST_F(RatRetGeralTest, TheDishTypeAndDishChecks) {
  struct Case {
    const char* lock;  // IDBLOQALTPRA of lunch
    const char* type;
    const char* dish;
    const char* refusal;
    const char* nameShown;  // NMTIPOPRAT or NMPRATO of the row afterwards
  };
  // A refused code stays visible, padded, in the name column: type 9 shows as 09 and dish 0101 as
  // itself. The dish of another branch is the exception, leaving the name empty.
  const Case cases[] = {
      {"N", "1", "0102", nullptr, "ARROZ DOCE"},  // any branch's dish "P"
      {"N", "9", "", "Tipo de prato não cadastrado.", "09"},
      {"N", "2", "0201", "Prato não cadastrado.", ""},  // another branch's dish
      {"N", "1", "0101", "Prato já cadastrado para o tipo de prato.", "0101"},
      {"S", "1", "0101", "Prato já cadastrado para o tipo de prato.", "0101"},
      {"S", "2", "", "Tipo de prato não cadastrado.", "02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lock) + " " + c.type + " " + c.dish);
    LockDishes(c.lock);
    lines.clear();
    calls.clear();
    OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
      // Lunch is the service that goes by dish, so its new rows are the ones that take a type and
      // a dish.
      ASSERT_TRUE(TypeCode(screen, "CDSERVCPLA", "2"));
      const bool typeAccepted = TypeCode(screen, "CDTIPOPRAT", c.type);
      // After a refused type the grid stays on that column, so the dish is typed only when the
      // type went through.
      if (typeAccepted) TypeCode(screen, "CDPRATO", c.dish);
      if (c.refusal) {
        EXPECT_TRUE(ShowedError(c.refusal));
      } else {
        EXPECT_EQ(ErrorCount(), 0);
      }
      const char* name = typeAccepted ? "NMPRATO" : "NMTIPOPRAT";
      EXPECT_EQ(Text(screen.cdsRatRetGeral, name), c.nameShown);
    });
    if (std::string(c.lock) == "S") {
      const std::vector<Call> asked = CallsOf("Vd_TipoPrato");
      ASSERT_FALSE(asked.empty());
      // The server is asked with the first day of the month of kDay, not with the 18th itself.
      EXPECT_EQ(asked[0].args[2].ToDouble(), EncodeDate(2026, 12, 1).value);
      EXPECT_EQ(asked[0].args[3], Variant(Ajusta(c.type, 2)));
    }
  }
}

// An empty answer means that no number exists yet and numbering starts at 1; 0000000041 gives
// 0000000042. The ten-digit width with leading zeros is kept.
TEST_F(RatRetGeralTest, NewRowsAreNumberedAfterTheServersHighest) {
  for (const auto& [highest, expected] :
       {std::pair{"", "0000000001"}, std::pair{"0000000041", "0000000042"}}) {
    Answer("GetNrRetGeral", Packet("cdsNrRetGerMax", {{{"NRRETGERAL", highest}}}));
    OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
      screen.dbgPadrao.UserKey(VK_INSERT, {});
      EXPECT_EQ(Text(screen.cdsRatRetGeral, "NRRETGERAL"), expected);
      EXPECT_EQ(Host().BusyDepth, 0);
      // Drops the unfinished row, so that the screen does not end with an insertion pending.
      screen.cdsRatRetGeral.Cancel();
    });
  }
}

TEST_F(RatRetGeralTest, TheFirstPostOfANewRowInsertsItOnTheServer) {
  Open({Distribution("", "", "", 0, 10)}, true, [&](TfrmRatRetGeral& screen) {
    ASSERT_TRUE(TypeCode(screen, "CDSERVCPLA", "3"));
    screen.dbgPadrao.UserSelectColumn("QTRETIRADA");
    // The quantity is typed with a decimal comma and reaches the server as 2.5.
    screen.dbgPadrao.UserType("2,5", true);
    EXPECT_TRUE(screen.UserClick("sbtConfirmar"));
    EXPECT_EQ(screen.cdsRatRetGeral.State(), TDataSetState::Browse);
    EXPECT_EQ(Text(screen.cdsRatRetGeral, "CDPRODUTO"), "10") << "from the header values";
    // Once the row is on the server its service can no longer be picked from the list.
    EXPECT_FALSE(screen.dbgPadrao.ColumnByField("CDSERVCPLA")->ShowsEditButton());
    EXPECT_EQ(screen.StateFields()[0].second, Variant(false)) << "boNovoRateio";
    EXPECT_EQ(screen.StateFields()[3].second, Variant("")) << "stOperacao";
    // Editing the quantity again sends nothing until the close step.
    screen.dbgPadrao.UserType("3", true);
    EXPECT_TRUE(screen.UserClick("sbtConfirmar"));
  });
  const std::vector<Call> writes = CallsOf("SetRetGeral");
  // Two confirmations were made but only the insertion was sent; the change to 3 stays in the set.
  ASSERT_EQ(writes.size(), 1u);
  const std::vector<Variant>& a = writes[0].args;
  EXPECT_EQ(a[0], Variant("INS"));
  EXPECT_EQ(a[1], Variant("0000000042"));
  EXPECT_EQ(a[3], Variant("00003"));
  // The line type is that of the withdrawal screen's current line, not the 01 carried by the
  // header row.
  EXPECT_EQ(a[9], Variant("03"));
  // A row without a forecast sends an integer here, and likewise for the returned quantity, while
  // the real quantities go as doubles.
  EXPECT_EQ(a[10].Type(), VarType::Integer);
  EXPECT_EQ(a[11], Variant(2.5)) << "the extra is the whole quantity";
  EXPECT_EQ(a[12].Type(), VarType::Integer);
  // Comes from the header row, which gives a new row its unit value as well as its product.
  EXPECT_EQ(a[13], Variant(1234.5));
  EXPECT_EQ(a[14], Variant(2.5));
  EXPECT_EQ(a[15], Variant("DIH08002"));
}

TEST_F(RatRetGeralTest, ARefusedInsertionKeepsTheRowNewAndTheNextConfirmSendsItAgain) {
  int answered = 0;
  server["SetRetGeral"] = [&answered](const std::vector<Variant>&) {
    // Refuses the first write and accepts the ones after it.
    return RemoteReply{++answered == 1 ? Variant::Fault("Registro bloqueado") : Variant(""), {}};
  };
  Open({Distribution("", "", "", 0, 10)}, true, [&](TfrmRatRetGeral& screen) {
    ASSERT_TRUE(TypeCode(screen, "CDSERVCPLA", "3"));
    screen.dbgPadrao.UserSelectColumn("QTRETIRADA");
    screen.dbgPadrao.UserType("2,5", true);
    screen.UserClick("sbtConfirmar");
    // The failed write must leave the insertion open with its typed quantity. Had the row been
    // taken as posted, the next confirm would not send it as new.
    EXPECT_EQ(screen.cdsRatRetGeral.State(), TDataSetState::Insert);
    EXPECT_EQ(screen.cdsRatRetGeral.FieldByName("QTRETIRADA").AsFloat(), 2.5);
    EXPECT_TRUE(screen.UserClick("sbtConfirmar"));
    EXPECT_EQ(screen.cdsRatRetGeral.State(), TDataSetState::Browse);
  });
  const std::vector<Call> writes = CallsOf("SetRetGeral");
  ASSERT_EQ(writes.size(), 2u);
  // The retry must be a complete insertion again, with the same number and quantity, not an update
  // of a row the server never took.
  for (const Call& write : writes) {
    EXPECT_EQ(write.args[0], Variant("INS"));
    EXPECT_EQ(write.args[1], Variant("0000000042"));
    EXPECT_EQ(write.args[14], Variant(2.5));
  }
}

}  // namespace
}  // namespace rg::testing
