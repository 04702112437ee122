#include "testsupport/ScriptedUi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "host/Forms.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace rg {
namespace {

using ::testing::ElementsAre;

// The callback captures this and appends to lines, so lines is declared before ui: it exists
// before the first line can arrive and outlives ui on destruction.
class ScriptedUiTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines;
  ScriptedUi ui{[this](const std::string& line) { lines.push_back(line); }};
};

// One dialog with the answers loaded beforehand, the button code it must return and the exact line
// it must leave.
struct DialogCase {
  MsgDlgType type;
  int buttons;
  std::deque<bool> script;
  int answer;
  const char* line;
};

// GoogleTest finds this overload by argument lookup and uses it to name a failing parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.line << ", buttons " << c.buttons;
}

class Dialogs : public ScriptedUiTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Dialogs, AnswerFromTheScriptAndSayWhatWasShown) {
  const DialogCase& c = GetParam();
  ui.Confirmations = c.script;
  EXPECT_EQ(ui.MessageDlg("Texto", c.type, c.buttons), c.answer);
  EXPECT_THAT(lines, ElementsAre(c.line));
  // A scripted answer must be taken by the call that needed it; one left over would answer the
  // next dialog instead.
  EXPECT_TRUE(ui.Confirmations.empty());
}

// The same scripted bool maps to a different code depending on the buttons offered: false gives
// mrNo with Yes/No but mrCancel with OK/Cancel, although both lines read "no".
INSTANTIATE_TEST_SUITE_P(
    Cases, Dialogs,
    ::testing::Values(
        DialogCase{MsgDlgType::Error, mbOK, {}, mrOk, "error \"Texto\""},
        DialogCase{MsgDlgType::Information, mbOK, {}, mrOk, "info \"Texto\""},
        DialogCase{MsgDlgType::Warning, mbOK, {}, mrOk, "warning \"Texto\""},
        DialogCase{
            MsgDlgType::Confirmation, mbYes | mbNo, {false}, mrNo, "confirm \"Texto\" -> no"},
        DialogCase{
            MsgDlgType::Confirmation, mbYes | mbNo, {true}, mrYes, "confirm \"Texto\" -> yes"},
        DialogCase{MsgDlgType::Confirmation,
                   mbOK | mbCancel,
                   {false},
                   mrCancel,
                   "confirm \"Texto\" -> no"},
        DialogCase{
            MsgDlgType::Confirmation, mbOK | mbCancel, {true}, mrOk, "confirm \"Texto\" -> yes"},
        // The script ran out: the person is taken to agree, and the line says so.
        DialogCase{MsgDlgType::Confirmation,
                   mbYes | mbNo,
                   {},
                   mrYes,
                   "confirm \"Texto\" -> yes (no answer scripted)"}));

// Three rows that differ only in CDARVPROD, so a match on SGUNIDADE alone could not tell them
// apart.
class PickLists : public ScriptedUiTest {
 protected:
  void SetUp() override {
    products.AddStringField("CDARVPROD", 10);
    products.AddFixedStringField("SGUNIDADE", 3);
    products.CreateDataSet();
    for (const char* code : {"01.01.001", "01.01.002", "01.01.003"}) {
      products.Append();
      products.FieldByName("CDARVPROD").SetAsString(code);
      products.FieldByName("SGUNIDADE").SetAsString("KG");
      products.Post();
    }
    // Posting leaves the cursor on the last row added, so the list is rewound before it is
    // offered.
    products.First();
  }
  TClientDataSet products;
};

// Rows count from 1: matching code 01.01.002 and unit KG finds the second row and returns 2. The
// third answer is an explicit cancel. The fourth call finds the queue empty and also cancels, and
// only the line tells the two apart.
TEST_F(PickLists, AnswerByRowByMatchingFieldsOrCancel) {
  ui.Picks = {PickAnswer::Matching({{"CDARVPROD", "01.01.002"}, {"SGUNIDADE", "KG"}}),
              PickAnswer::Row(3), std::nullopt};
  EXPECT_EQ(ui.PickList("Produto", "Vazio", products), 2);
  EXPECT_EQ(ui.PickList("Produto", "Vazio", products), 3);
  EXPECT_EQ(ui.PickList("Produto", "Vazio", products), std::nullopt);
  EXPECT_EQ(ui.PickList("Produto", "Vazio", products), std::nullopt);
  EXPECT_THAT(lines,
              ElementsAre("pick \"Produto|Vazio\" -> row 2", "pick \"Produto|Vazio\" -> row 3",
                          "pick \"Produto|Vazio\" -> cancel",
                          "pick \"Produto|Vazio\" -> cancel (no answer scripted)"));
}

// Row 4 lies past the three rows, code 09.09.009 matches none, and NOSUCHFIELD is not a field of
// the set, which surfaces as the data set's own error type. A mistaken script therefore stops the
// test instead of passing as a cancel.
TEST_F(PickLists, AnAnswerTheListCannotGiveIsAnError) {
  ui.Picks = {PickAnswer::Row(4), PickAnswer::Matching({{"CDARVPROD", "09.09.009"}}),
              PickAnswer::Matching({{"NOSUCHFIELD", "x"}})};
  EXPECT_THROW(ui.PickList("Produto", "", products), Exception);
  EXPECT_THROW(ui.PickList("Produto", "", products), Exception);
  EXPECT_THROW(ui.PickList("Produto", "", products), EDatabaseError);
  // The line is written only for an answer that could be given, so a throwing call leaves no
  // trace.
  EXPECT_TRUE(lines.empty());
}

class StockLocation : public ScriptedUiTest {
 protected:
  // Append leaves the record in Insert, the state in which the dialog is asked for. The request
  // holds only a pointer, so the choice goes straight into this record.
  void SetUp() override {
    for (const char* name :
         {"CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE", "CDFILIMOVI"})
      record.AddStringField(name, 20);
    record.AddDateTimeField("DTLANCMOVI");
    record.CreateDataSet();
    record.Append();
    request.record = &record;
  }
  TClientDataSet record;
  StockLocationRequest request;
};

TEST_F(StockLocation, AChoiceIsWrittenIntoTheRecordStillInEdit) {
  ui.Locations = {FieldTexts{{"CDALMOXARIFE", "01"},
                             {"CDLOCALESTOQ", "A1"},
                             {"NRLOTEESTQ", "L7"},
                             {"NRSUBLOTE", ""},
                             {"DTLANCMOVI", "2026-12-18"}}};
  ui.ChooseStockLocation(request);
  // Choosing fills the fields without posting; the caller still has to post or cancel the row.
  EXPECT_EQ(record.State(), TDataSetState::Insert);
  EXPECT_EQ(record.FieldByName("CDLOCALESTOQ").AsString(), "A1");
  EXPECT_EQ(record.FieldByName("NRLOTEESTQ").AsString(), "L7");
  // The script gives the date as text, and it must arrive in the date field as a real date value.
  EXPECT_EQ(record.FieldByName("DTLANCMOVI").AsDateTime(), EncodeDate(2026, 12, 18));
  EXPECT_THAT(lines, ElementsAre("location -> chosen"));
}

TEST_F(StockLocation, CancellingOrRunningOutLeavesTheRecordBrowsed) {
  ui.Locations = {std::nullopt};
  ui.ChooseStockLocation(request);
  EXPECT_EQ(record.State(), TDataSetState::Browse);
  // The first cancel ended the insertion, so a new one is needed to see that an empty queue ends
  // it as well.
  record.Append();
  ui.ChooseStockLocation(request);
  EXPECT_EQ(record.State(), TDataSetState::Browse);
  EXPECT_THAT(lines, ElementsAre("location -> cancel", "location -> cancel (no answer scripted)"));
}

// Quotes inside the text are escaped in the line. The second argument of ShowException, "at 0x0",
// does not appear in it.
TEST_F(ScriptedUiTest, BusyAndCursorEventsBecomeLines) {
  ui.BusyOn("Gravando \"rateio\"...");
  ui.BusyOff();
  ui.SetCursor(TCursor::Wait);
  ui.SetCursor(TCursor::Default);
  ui.ShowException("Access violation", "at 0x0");
  EXPECT_THAT(lines,
              ElementsAre("busy on \"Gravando \\\"rateio\\\"...\"", "busy off", "cursor wait",
                          "cursor default", "exception \"Access violation\""));
}

// Only the second call reaches the driver, so the form's name is recorded once.
TEST_F(ScriptedUiTest, RunModalHandsTheFormToTheDriver) {
  TForm form("PLA08002");
  ui.RunModal(form);  // no driver: returns at once
  std::vector<std::string> shown;
  ui.Driver = [&](TForm& f) { shown.push_back(f.Name()); };
  ui.RunModal(form);
  EXPECT_THAT(shown, ElementsAre("PLA08002"));
}

}  // namespace
}  // namespace rg
