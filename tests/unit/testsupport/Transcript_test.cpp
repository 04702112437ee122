/*
 * Pins the exact text of transcript lines: quoted strings, single values, remote calls and
 * queries. The larger forms are built from the smaller ones, since call arguments print as values
 * and strings inside them as quoted text, so a change in quoting shows in the others too.
 */
#include "testsupport/Transcript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/DataPacket.h"
#include "platform/DateTime.h"

namespace rg {
namespace {

// Quotes, backslashes and control characters are escaped, 0x7f among them, while accented letters,
// the euro sign and the slash pass through unchanged. The explicit lengths matter for the text
// holding a zero byte, which would otherwise end at "a".
TEST(Transcript, QuoteTextEscapesOnlyWhatJsonNeeds) {
  struct Case {
    std::string text;
    const char* quoted;
  };
  for (const Case& c : {Case{"", "\"\""}, Case{"Não há", "\"Não há\""},
                        Case{"a\"b\\c", "\"a\\\"b\\\\c\""}, Case{"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
                        Case{std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
                        Case{std::string("a\0b", 3), "\"a\\u0000b\""}, Case{"/ é €", "\"/ é €\""}})
    EXPECT_EQ(QuoteText(c.text), c.quoted);
}

// A whole double prints like an integer, so 11 and 11.0 look alike, and 0.1 + 0.2 keeps the digits
// needed to read the same double back. A date without a time of day prints the date alone. A
// packet shows just its row count, and arrays nest.
TEST(Transcript, ValuesPrintInTheirTranscriptForms) {
  DataPacket packet({FieldDef{"CDPRODUTO", FieldType::String, 10}});
  packet.AddRow({Variant("10")});
  packet.AddRow({Variant("11")});
  struct Case {
    Variant value;
    const char* text;
  };
  for (const Case& c : {
           Case{Variant(), "null"},
           Case{Variant(true), "true"},
           Case{Variant(false), "false"},
           Case{Variant(11), "11"},
           Case{Variant(-2), "-2"},
           Case{Variant(11.0), "11"},
           Case{Variant(6.6), "6.6"},
           Case{Variant(1.33334), "1.33334"},
           Case{Variant(-2.0), "-2"},
           Case{Variant(0.1 + 0.2), "0.30000000000000004"},
           Case{Variant("0001"), "\"0001\""},
           Case{Variant("diz \"sim\""), "\"diz \\\"sim\\\"\""},
           Case{Variant(EncodeDate(2026, 12, 18)), "@2026-12-18"},
           Case{Variant(EncodeDateTime({2026, 12, 18, 10, 30, 0, 0})), "@2026-12-18T10:30:00"},
           Case{Variant(std::move(packet)), "<packet 2 rows>"},
           Case{Variant(VariantArray{Variant(1), Variant("a"), Variant(VariantArray{})}),
                "[1, \"a\", []]"},
           Case{Variant::Fault("not scripted"), "<fault \"not scripted\">"},
       })
    EXPECT_EQ(TranscriptValue(c.value), c.text);
}

// The flag beside each value decides the ampersand, which goes before the printed value whatever
// its type. A call without arguments keeps its empty parentheses.
TEST(Transcript, CallsMarkByReferenceArguments) {
  const std::vector<RemoteArg> args = {{Variant("0001"), true},
                                       {Variant(EncodeDate(2026, 12, 18)), true},
                                       {Variant("OPER"), false},
                                       {Variant(0), true}};
  EXPECT_EQ(CallLine("PLA08000.rdmRetGeral", "MontaPrevReti", args),
            "call PLA08000.rdmRetGeral.MontaPrevReti(&\"0001\", &@2026-12-18, \"OPER\", &0)");
  EXPECT_EQ(CallLine("Est00000.rdmEstoque", "GetParamEstoque", {}),
            "call Est00000.rdmEstoque.GetParamEstoque()");
}

// The parameters are given with P_TCDPRODUTO first and come out last, so equal queries give equal
// lines whatever order they were filled in. An empty value is still printed.
TEST(Transcript, QueryParametersAreSortedByName) {
  EXPECT_EQ(QueryLine("qryPesqProduto",
                      {{"P_TCDPRODUTO", ""}, {"P_CDNVPRODUTO", "3"}, {"P_CDPRODUTO", "01.01.001"}}),
            "query qryPesqProduto P_CDNVPRODUTO=\"3\" P_CDPRODUTO=\"01.01.001\" P_TCDPRODUTO=\"\"");
}

}  // namespace
}  // namespace rg
