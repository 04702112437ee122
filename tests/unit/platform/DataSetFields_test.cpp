/*
 * Checks how fields convert, limit and format values, using one record in insert state that the
 * fixture appends before each test. Values arrive as strings, numbers, dates or editor text, and a
 * refused write must leave the earlier value in place. The expected texts use a decimal comma and
 * a full stop between thousands, as the format settings prescribe. Further tests cover the states
 * that allow writing, the maximum and required rules, and the moment OnChange runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>

#include "platform/Format.h"
#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

class FieldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // These settings are global, so they are reset to keep another test's changes out of the
    // separators and the date order.
    GlobalFormatSettings() = FormatSettings{};
    AddLayout(set);
    set.CreateDataSet();
    set.Append();
  }
  TField& F(const char* name) { return set.FieldByName(name); }
  TClientDataSet set{"cds"};
};

TEST_F(FieldFixture, NullsReadAsEmptyAndZero) {
  EXPECT_TRUE(F("QTY").IsNull());
  EXPECT_EQ(F("QTY").AsFloat(), 0.0);
  // Null and zero stay distinct in text: the number reads 0.0, but the string is empty rather than
  // "0".
  EXPECT_EQ(F("QTY").AsString(), "");
  EXPECT_EQ(F("N").AsInteger(), 0);
  EXPECT_EQ(F("CODE").AsString(), "");
  EXPECT_EQ(F("QTY").DisplayText(), "");
  EXPECT_EQ(F("DT").AsDateTime(), TDateTime());
}

TEST_F(FieldFixture, TextsAreCutToTheirSizeAndFixedOnesPadded) {
  F("CODE").SetAsString("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(F("CODE").AsString(), "ABCDEFGHIJ");
  F("NAME").SetAsString("Feijão com açúcar e mais");  // cut by characters, not bytes
  // The 20 characters kept take 23 bytes in UTF-8, since ã, ç and ú need two each. The last one is
  // a space and is not trimmed.
  EXPECT_EQ(F("NAME").AsString(), "Feijão com açúcar e ");
  F("LOC").SetAsString("A1");
  EXPECT_EQ(F("LOC").AsString(), "A1    ");
  F("LOC").SetAsString("");
  EXPECT_EQ(F("LOC").AsString(), "      ");
}

TEST_F(FieldFixture, WritesAreConvertedToTheFieldType) {
  F("QTY").SetAsString("1,25");
  EXPECT_EQ(F("QTY").Value(), Variant(1.25));
  F("N").SetValue(Variant(2.6));
  // Rounded to the nearest whole number; cutting off the fraction would give 2.
  EXPECT_EQ(F("N").AsInteger(), 3);
  F("CODE").SetAsFloat(1.5);
  EXPECT_EQ(F("CODE").AsString(), "1,5");
  F("DT").SetAsString("18/12/2026");
  EXPECT_EQ(F("DT").AsDateTime(), EncodeDate(2026, 12, 18));
  EXPECT_THROW(F("QTY").SetAsString("abc"), EConvertError);
  EXPECT_EQ(F("QTY").AsFloat(), 1.25);  // unchanged
}

TEST_F(FieldFixture, WritesNeedEditOrInsertState) {
  F("CODE").SetAsString("A");
  set.Post();
  try {
    F("CODE").SetAsString("B");
    FAIL();
  } catch (const EDatabaseError& e) {
    // A slip of the screen: the person reads the internal-error sentence, support the rest.
    EXPECT_EQ(e.Code(), ErrorCode::InternalError) << e.Message();
    EXPECT_EQ(e.Detail(), "cds: Dataset not in edit or insert mode");
  }
  EXPECT_THROW(set.Post(), EDatabaseError);
  // Even in Edit state the field's own ReadOnly flag blocks the write.
  set.Edit();
  F("CODE").ReadOnly = true;
  EXPECT_THROW(F("CODE").SetAsString("B"), EDatabaseError);
}

TEST_F(FieldFixture, MaxValueAndRequiredAreEnforced) {
  F("QTY").MaxValue = 999999999.99999;
  F("QTY").DisplayLabel = "Devolvida";
  F("QTY").SetAsFloat(999999999.99999);
  try {
    // The maximum itself was accepted just above, so the limit is inclusive; this larger value is
    // refused and must not replace it.
    F("QTY").SetAsFloat(1000000000);
    FAIL();
  } catch (const EDatabaseError& e) {
    // The user reads the column's title; the field's own name is for support.
    EXPECT_EQ(e.Code(), ErrorCode::AboveMaximum);
    EXPECT_NE(
        e.Message().find("1000000000 é maior que o máximo de \"Devolvida\" (999999999,99999)"),
        std::string::npos)
        << e.Message();
    EXPECT_EQ(e.Detail(),
              "cds: value 1000000000 of field 'QTY' is greater than its maximum "
              "999999999,99999");
  }
  EXPECT_EQ(F("QTY").AsFloat(), 999999999.99999);
  F("NAME").Required = true;
  F("NAME").DisplayLabel = "Nome";
  EXPECT_THAT([this] { set.Post(); }, ::testing::ThrowsMessage<EDatabaseError>(
                                          ::testing::StrEq("\"Nome\" deve ser informado.")));
  // A refused Post keeps the record in Insert, so the missing value can be filled in and posted
  // again.
  EXPECT_EQ(set.State(), TDataSetState::Insert);
  F("NAME").SetAsString("x");
  set.Post();
  EXPECT_EQ(set.State(), TDataSetState::Browse);
}

TEST_F(FieldFixture, DisplayAndEditTextFollowTheFormats) {
  TField& qty = F("QTY");
  qty.DisplayFormat = "#,##0.00000";
  qty.EditFormat = "##0.00000";
  qty.SetAsFloat(1234.5);
  EXPECT_EQ(qty.DisplayText(), "1.234,50000");
  EXPECT_EQ(qty.EditText(), "1234,50000");
  qty.SetText("1.234,75");  // the grid's own text comes back
  EXPECT_EQ(qty.AsFloat(), 1234.75);
  EXPECT_THROW(qty.SetText("12a"), EConvertError);
  EXPECT_EQ(qty.AsFloat(), 1234.75);
  // Thousands separators are taken out only where they group by three; a full stop
  // typed for the decimal point is refused, never read as a thousandfold value.
  const std::pair<const char*, double> grouped[] = {
      {"12.345.678", 12345678}, {"-1.234,5", -1234.5}, {"999,25", 999.25}};
  for (const auto& [text, value] : grouped) {
    qty.SetText(text);
    EXPECT_EQ(qty.AsFloat(), value) << text;
  }
  // 2.5 and 1.23 have too few digits after the full stop and 1.2345 too many; 1234.567 has four
  // before it and .500 none. In 1,5.3 the stop follows the comma, and 2,5,1 has two commas. The
  // value 999.25 is left from the last entry above.
  for (const char* text : {"2.5", "1.23", "1234.567", "1.2345", ".500", "1,5.3", "2,5,1"}) {
    EXPECT_THROW(qty.SetText(text), EConvertError) << text;
    EXPECT_EQ(qty.AsFloat(), 999.25) << text;
  }
  qty.SetText("");
  EXPECT_TRUE(qty.IsNull());

  // Without an edit format the editor starts from the display format, less its grouping.
  qty.EditFormat.clear();
  qty.SetAsFloat(1234.5);
  EXPECT_EQ(qty.EditText(), "1234,50000");
}

TEST_F(FieldFixture, OnChangeRunsAfterTheValueIsStored) {
  std::string seen;
  // Reads the field from inside the handler, so an early call would record the old, empty text
  // instead of Z.
  F("CODE").OnChange = [&](TField& f) { seen = f.AsString(); };
  F("CODE").SetAsString("Z");
  EXPECT_EQ(seen, "Z");
  EXPECT_TRUE(set.Modified());
}

}  // namespace
}  // namespace rg::test
