/*
 * Checks the free functions that screens call: rounding, code padding, server answer checks,
 * messages, session lookups, the busy animation and the record pickers. The pure ones are tested
 * with plain tables. The others work through Host(), whose ui pointer leads to a scripted Ui that
 * takes prepared answers from queues and writes what it was asked into lines. Tests that bypass
 * the fixture must reset the session themselves, since it would otherwise keep pointing at their
 * local Ui.
 */
#include "host/HostLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <string>
#include <utility>

#include "host/Dispatcher.h"
#include "host/NetConnection.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

using ::testing::ElementsAre;
using testing::ScriptedHost;

struct RoundCase {
  double value;
  int digits;
  double expected;
};

// GoogleTest finds this overload by argument lookup and uses it to print a failing case; 15 digits
// show 2.675 as typed instead of its longer binary expansion.
void PrintTo(const RoundCase& c, std::ostream* os) {
  *os << std::setprecision(15) << c.value << " to " << c.digits;
}

class RoundDecTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundDecTest, RoundsTheDecimalTheUserSees) {
  const RoundCase& c = GetParam();
  // The comparison is exact on purpose. 0.1 + 0.2 is stored slightly above 0.3, and rounding to 5
  // digits must give the very double that the literal 0.3 gives.
  EXPECT_EQ(RoundDec(c.value, c.digits), c.expected) << c.value << " at " << c.digits;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundDecTest,
    ::testing::Values(
        // Ties go away from zero, not to even.
        RoundCase{2.5, 0, 3.0}, RoundCase{3.5, 0, 4.0}, RoundCase{0.5, 0, 1.0},
        RoundCase{99.5, 0, 100.0}, RoundCase{0.05, 1, 0.1},
        // The binary value lies below the tie, the decimal one the user typed does not.
        RoundCase{2.675, 2, 2.68}, RoundCase{1.005, 2, 1.01}, RoundCase{0.285, 2, 0.29},
        RoundCase{0.15, 1, 0.2}, RoundCase{1.0005, 3, 1.001}, RoundCase{1.00005, 4, 1.0001},
        RoundCase{1.000005, 5, 1.00001}, RoundCase{0.1 + 0.2, 5, 0.3},
        // Below the tie, carries through nines, digits to drop below the first kept.
        RoundCase{1.234564999, 5, 1.23456}, RoundCase{9.999995, 5, 10.0},
        RoundCase{0.000005, 5, 0.00001}, RoundCase{0.0000049, 5, 0.0}, RoundCase{0.4, 0, 0.0},
        // Negatives mirror the positives.
        RoundCase{-2.5, 0, -3.0}, RoundCase{-2.675, 2, -2.68}, RoundCase{-1.000005, 5, -1.00001},
        // Values with nothing to drop come back as they are.
        RoundCase{123456789.123456, 5, 123456789.12346}, RoundCase{1e20, 5, 1e20},
        RoundCase{12.5, 5, 12.5}, RoundCase{7.0, 0, 7.0}));

TEST(RoundDec, NeverAnswersNegativeZeroAndKeepsNonFiniteValues) {
  // Rounding -0.000001 to 5 digits leaves zero. An equality check would accept -0.0 as 0.0, so the
  // sign bit is tested directly.
  EXPECT_FALSE(std::signbit(RoundDec(-0.000001, 5)));
  EXPECT_FALSE(std::signbit(RoundDec(-0.0, 2)));
  // NaN is unequal even to itself and needs isnan, whereas an infinity can be compared as usual.
  EXPECT_TRUE(std::isnan(RoundDec(std::numeric_limits<double>::quiet_NaN(), 5)));
  EXPECT_EQ(RoundDec(-std::numeric_limits<double>::infinity(), 5),
            -std::numeric_limits<double>::infinity());
}

TEST(Ajusta, PadsWithZerosToTheWidth) {
  struct Case {
    const char* code;
    int width;
    const char* expected;
  };
  // Trailing blanks do not count towards the width: "12" followed by eight blanks is already ten
  // characters long, yet becomes "0000000012". A code longer than the width is returned whole, not
  // cut.
  for (const Case& c : {Case{"12", 10, "0000000012"}, Case{"0000000012", 10, "0000000012"},
                        Case{"12        ", 10, "0000000012"},
                        Case{"123456789012", 10, "123456789012"}, Case{"7", 1, "7"}})
    EXPECT_EQ(Ajusta(c.code, c.width), c.expected) << '"' << c.code << "\" at " << c.width;
}

TEST(EmptyString, TreatsBlanksAsEmpty) {
  for (const char* text : {"", " ", "   ", "\t \r\n"}) EXPECT_TRUE(EmptyString(text)) << text;
  for (const char* text : {"0", " a ", "."}) EXPECT_FALSE(EmptyString(text)) << text;
}

TEST(CheckResultServ, RaisesAFaultWithTheServersText) {
  try {
    CheckResultServ(Variant::Fault("Retirada já existe"), true, 0);
    // Reached only when nothing was raised; without it the test would pass although the fault went
    // unnoticed.
    FAIL() << "a fault must raise";
  } catch (const EServerError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::ServerFault);
    EXPECT_STREQ(e.what(), "Retirada já existe");
  }
}

TEST(CheckResultServ, ReturnsEveryOtherAnswerUnchanged) {
  // Null, text, number and array stand for ordinary answers. "PROD_INATIVO" reads like an error
  // but is plain text, so it must be returned and not raised.
  for (const Variant& answer : {Variant(), Variant("PROD_INATIVO"), Variant(3.5),
                                Variant(VariantArray{Variant(1), Variant("x")})})
    EXPECT_EQ(CheckResultServ(answer, true, 0), answer);
}

class HostFunctions : public ScriptedHost {};

TEST_F(HostFunctions, MensErroShowsTheErrorAndAbortsOnlyWhenAsked) {
  EXPECT_NO_THROW(MensErro("Quantidade inválida.", false));
  // The second text appears in lines as well, so the message is shown before EAbort is raised.
  EXPECT_THROW(MensErro("Produto deve ser informado.", true), EAbort);
  EXPECT_THAT(lines, ElementsAre("error \"Quantidade inválida.\"",
                                 "error \"Produto deve ser informado.\""));
}

TEST_F(HostFunctions, PlatformDialogsAnswerAsThePersonDid) {
  // The answers are used up in order, one for each ConfirmYesNo.
  ui.Confirmations = {false, true};
  EXPECT_FALSE(ConfirmYesNo("Confirma?"));
  EXPECT_TRUE(ConfirmYesNo("Confirma?"));
  ShowInfo("Retirada(s) gerada(s) com sucesso.");
  EXPECT_THAT(lines, ElementsAre("confirm \"Confirma?\" -> no", "confirm \"Confirma?\" -> yes",
                                 "info \"Retirada(s) gerada(s) com sucesso.\""));
}

TEST_F(HostFunctions, SessionValuesReachTheScreens) {
  Host().FiliProc = "0001";
  Host().DataProc = EncodeDate(2026, 12, 18);
  // Only branch "0002" has a date of its own. "0009" is not in the map and falls back to the
  // general DataProc.
  Host().DataProcByBranch["0002"] = EncodeDate(2026, 12, 20);
  Host().Branches["0001"] = "COZINHA CENTRAL";
  Host().ProductMask = "99.99.999;0;_";
  Host().ProductLevels = 3;
  Host().DishLevels = 2;

  EXPECT_EQ(FiliProc(), "0001");
  EXPECT_EQ(DataProc("0002"), EncodeDate(2026, 12, 20));
  EXPECT_EQ(DataProc("0009"), EncodeDate(2026, 12, 18));
  EXPECT_EQ(ValidaFilial("0001", "OPER", false), "COZINHA CENTRAL");
  // A branch that is not registered gives an empty name instead of an error.
  EXPECT_EQ(ValidaFilial("0404", "OPER", false), "");
  EXPECT_EQ(DBPict(0), "99.99.999;0;_");
  // Kind 0 reads ProductLevels and kind 1 reads DishLevels; any other kind, such as 2, raises.
  EXPECT_EQ(DBPictObj(0).GetTtNiveis(), 3);
  EXPECT_EQ(DBPictObj(1).GetTtNiveis(), 2);
  EXPECT_THROW(DBPictObj(2), Exception);
}

// A fault of the program itself: the user reads one sentence with what to do; which
// function and which value went wrong is only in the detail.
TEST_F(HostFunctions, ProgramFaultsTellTheUserToCallSupportAndKeepTheCauseInTheDetail) {
  // No record set is attached to this source, which is the condition the second fault below
  // reports by the source's name.
  TDataSource empty("dtsVazio");
  const std::pair<std::function<void()>, std::string> faults[] = {
      {[] { DBPictObj(2); }, "DBPictObj: unknown code picture kind 2"},
      {[&] { Pesquisar(empty, "Produto|", false, true); },
       "Pesquisar: data source 'dtsVazio' has no record set"},
  };
  for (const auto& [fault, detail] : faults) {
    SCOPED_TRACE(detail);
    try {
      fault();
      // ADD_FAILURE records the failure and lets the loop reach the next fault, where FAIL would
      // leave the test.
      ADD_FAILURE() << "the fault must raise";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Code(), ErrorCode::InternalError);
      EXPECT_EQ(e.Detail(), detail);
    }
  }
}

// Each start writes its own line, but only the stop that brings the depth back to zero writes
// "busy off". The depth goes 1, 2, 1, 0, and the extra stop leaves it at 0. The last pair proves
// that: had the depth dropped to -1, the next start would not count as the outermost one.
TEST_F(HostFunctions, NestedBusyAnimationClosesOnceAtTheOutermostStop) {
  ActiveShowAvi(nullptr, 1, "Verificando...");
  ActiveShowAvi(nullptr, 1, "Gravando...");
  DeactiveShowAvi();
  DeactiveShowAvi();
  DeactiveShowAvi();  // one too many
  ActiveShowAvi(nullptr, 1);
  DeactiveShowAvi();
  EXPECT_THAT(lines, ElementsAre("busy on \"Verificando...\"", "busy on \"Gravando...\"",
                                 "busy off", "busy on \"\"", "busy off"));
}

TEST_F(HostFunctions, BusyScopeStopsTheAnimationWhenAnErrorPassesThrough) {
  RunUserAction([] {
    // Unwinding destroys the scope before the dispatcher handles the error, which is why "busy
    // off" comes before the "exception" line.
    BusyScope busy(nullptr, 1, "Gravando...");
    throw EServerError("sem conexão");
  });
  EXPECT_THAT(lines,
              ElementsAre("busy on \"Gravando...\"", "busy off", "exception \"sem conexão\""));
  EXPECT_EQ(Host().BusyDepth, 0);
}

TEST_F(HostFunctions, HostFunctionsRefuseToRunWithoutAUi) {
  Host().ui = nullptr;
  EXPECT_THROW(MensErro("x", false), Exception);
  EXPECT_THROW(ActiveShowAvi(nullptr, 1), Exception);
  // A start that fails for want of a Ui must not be counted, or a later stop would no longer be
  // the outermost one.
  EXPECT_EQ(Host().BusyDepth, 0);
}

class Lookup : public ScriptedHost {
 protected:
  void SetUp() override {
    ScriptedHost::SetUp();
    products.AddStringField("CDARVPROD", 10);
    products.AddStringField("NMPRODUTO", 20);
    products.CreateDataSet();
    for (const char* code : {"01.01.001", "01.01.002", "01.01.003"}) {
      products.Append();
      products.FieldByName("CDARVPROD").SetAsString(code);
      products.Post();
    }
    // Appending leaves the cursor on the last row, so the tests are given row 1 as their starting
    // point.
    products.First();
    source.SetDataSet(&products);
  }
  // Declared before source, which points at it, and therefore destroyed after it.
  TClientDataSet products;
  TDataSource source;
};

TEST_F(Lookup, PesquisarSplitsTheTitleAndMovesToThePickedRow) {
  // The first pick answers row 3 and the second cancels.
  ui.Picks = {PickAnswer::Row(3), std::nullopt};
  EXPECT_TRUE(Pesquisar(source, "Produto|Não há produto cadastrado.", false, true));
  EXPECT_EQ(products.RecNo(), 3);
  // Back to row 1, so that the check after the cancelled pick shows that a cancel leaves the
  // cursor where it was.
  products.First();
  EXPECT_FALSE(Pesquisar(source, "Produto|Não há produto cadastrado.", false, true));
  EXPECT_EQ(products.RecNo(), 1);
  EXPECT_THAT(lines, ElementsAre("pick \"Produto|Não há produto cadastrado.\" -> row 3",
                                 "pick \"Produto|Não há produto cadastrado.\" -> cancel"));
}

// Keeps the request as received, so that its fields can be compared after the call.
class RecordingUi : public ScriptedUi {
 public:
  void ChooseStockLocation(const StockLocationRequest& request) override { seen = request; }
  StockLocationRequest seen;
};

TEST(DescEstoqProdCli, HandsTheChooserEverythingInOrder) {
  RecordingUi ui;
  Host() = HostSession{};
  Host().ui = &ui;
  TNetConnection stock("netEstoque"), info("netInfoProd");
  TClientDataSet record;
  DescEstoqProdCli(stock, info, "0001", record,
                   {false, false, true, false, false, true, true, false, false, false},
                   {"", "", "", "", "L"}, TDateTime(1.0), TDateTime(2.0));
  // Connections and record are compared by address: the chooser must get the caller's own objects,
  // not copies.
  EXPECT_EQ(ui.seen.stock, &stock);
  EXPECT_EQ(ui.seen.productInfo, &info);
  EXPECT_EQ(ui.seen.branch, "0001");
  EXPECT_EQ(ui.seen.record, &record);
  EXPECT_THAT(ui.seen.flags,
              ElementsAre(false, false, true, false, false, true, true, false, false, false));
  EXPECT_THAT(ui.seen.texts, ElementsAre("", "", "", "", "L"));
  EXPECT_EQ(ui.seen.firstDate, TDateTime(1.0));
  EXPECT_EQ(ui.seen.secondDate, TDateTime(2.0));
  Host() = HostSession{};
}

}  // namespace
}  // namespace rg
