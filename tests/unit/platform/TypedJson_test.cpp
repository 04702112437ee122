#include "platform/TypedJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/JsonEvents.h"
#include "platform/TypedJsonReader.h"
#include "platform/TypedJsonValue.h"

namespace rg {
namespace {

using ::testing::HasSubstr;

// One field of each type, with a row of values and a row of nulls.
DataPacket EveryFieldType() {
  // Only the text columns carry a size; the others give 0, the value the decoder also yields for
  // them.
  DataPacket packet({{"CDPRODUTO", FieldType::String, 10},
                     {"SGUNIDADE", FieldType::FixedString, 3},
                     {"QTRETIRADA", FieldType::Float, 0},
                     {"NRORDEM", FieldType::Integer, 0},
                     {"IDATIVO", FieldType::Boolean, 0},
                     {"DTRETIRADA", FieldType::DateTime, 0}});
  // Cells match the columns by position. The trailing blank in "KG " fills the fixed width of 3
  // and has to survive the round trip.
  packet.AddRow({"10", "KG ", 12.34567, 3, true, EncodeDateTime({2026, 12, 18, 10, 30})});
  packet.AddRow({Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
  return packet;
}

// Equality treats 1 and 1.0 alike; the codec must also keep the kind of every value.
void ExpectSameKinds(const Variant& a, const Variant& b) {
  // A mismatch ends this call before the code below treats b as an array or packet it is not.
  // ASSERT_EQ returns from the function, which is why the function must be void.
  ASSERT_EQ(a.Type(), b.Type()) << VarTypeName(a.Type()) << " became " << VarTypeName(b.Type());
  // The bounds come from a alone, here and for packets, so b must have at least the same shape.
  if (a.IsArray())
    for (size_t i = 0; i < a.ArrayLength(); ++i) ExpectSameKinds(a[i], b[i]);
  if (a.IsPacket())
    for (size_t r = 0; r < a.AsPacket().RowCount(); ++r)
      for (size_t c = 0; c < a.AsPacket().Fields().size(); ++c)
        ExpectSameKinds(a.AsPacket().RowAt(r)[c], b.AsPacket().RowAt(r)[c]);
}

TEST(TypedJsonTest, EveryKindRoundTrips) {
  // Beside plain values the list holds the extremes: the lowest 64-bit integer, the smallest
  // positive double, an empty array, a packet with columns but no rows, and one with neither. The
  // string with a NUL passes its length of 10, as the literal would otherwise end after "nul".
  const Variant values[] = {
      Variant(),
      true,
      false,
      42,
      Variant(INT64_MIN),
      1.5,
      2.0,
      -0.25,
      1e300,
      std::numeric_limits<double>::denorm_min(),
      "",
      "açúcar \"refinado\"\\ \n\t",
      std::string("nul\0inside", 10),
      EncodeDate(2026, 12, 18),
      EncodeDateTime({2026, 12, 18, 10, 30}),
      EncodeDateTime({1899, 12, 29, 6, 0, 0, 5}),
      VarArrayOf({}),
      VarArrayOf({1, VarArrayOf({2.5, VarArrayOf({"x", Variant()})})}),
      EveryFieldType(),
      DataPacket({{"CDPRODUTO", FieldType::String, 10}}),
      VarArrayOf({EveryFieldType(), EncodeDate(2000, 1, 1), VarArrayOf({DataPacket()})}),
  };
  for (const Variant& value : values) {
    const std::string json = EncodeTypedJson(value);
    const Variant back = DecodeTypedJson(json);
    EXPECT_EQ(back, value) << json;
    ExpectSameKinds(value, back);
    // Encoding the decoded value again must reproduce the text, which also catches differences
    // that Variant equality overlooks.
    EXPECT_EQ(EncodeTypedJson(back), json);
  }
}

// A large answer of every kind of value: the text re-encodes to itself, and the values
// are those the library parser's tree gives.
TEST(TypedJsonTest, ALargeAnswerReencodesToItsOwnText) {
  // The mix covers empty text, leading zeros, characters that need escaping, multi-byte UTF-8 and
  // raw control characters. The row loop picks with r % 8, so the number of entries and that
  // divisor must change together.
  const char* const texts[] = {"",
                               "0001",
                               "ARROZ TIPO 1 PACOTE 5 KG",
                               "açúcar \"fino\"",
                               "linha\nnova\t\\",
                               "😀 €",
                               "exactly twenty-two by",
                               "\x01\x1f"};
  DataPacket packet({{"CD", FieldType::String, 40},
                     {"QT", FieldType::Float, 0},
                     {"NR", FieldType::Integer, 0},
                     {"ID", FieldType::Boolean, 0},
                     {"DT", FieldType::DateTime, 0}});
  // A fixed start value makes the data the same on every run, so a failure can be repeated. The
  // arithmetic is unsigned because it is meant to wrap.
  uint64_t bits = 0x9E3779B97F4A7C15u;
  for (int r = 0; r < 20000; ++r) {
    bits = bits * 6364136223846793005u + 1442695040888963407u;
    double real = 0;
    // Copying the bytes turns the 64 bits into a double without breaking the aliasing rules, and
    // so reaches magnitudes across the whole range.
    std::memcpy(&real, &bits, sizeof real);
    // Some bit patterns are NaN or infinity, which the encoder refuses with an error, so they are
    // replaced before they reach the packet.
    if (!std::isfinite(real)) real = -0.0;
    // Row 61, for example, takes text 5 (61 % 8), is not null as 61 % 9 is 7, has false in ID and
    // the time 13:01:00.061. Every ninth row, beginning with row 0, has a null text.
    packet.AddRow({r % 9 == 0 ? Variant() : Variant(texts[r % 8]), real, static_cast<int64_t>(bits),
                   r % 2 == 0, EncodeDateTime({2026, 12, 18, r % 24, r % 60, 0, r % 1000})});
  }
  const std::string text =
      EncodeTypedJson(VarArrayOf({packet, "", Variant(INT64_MIN), 1e-300, 18446744073709551615.0}));
  const Variant decoded = DecodeTypedJson(text);
  EXPECT_EQ(EncodeTypedJson(decoded), text);
  // The library builds its own tree from the same text, so a mistake in the streaming reader
  // cannot hide behind a matching one in the encoder.
  const Variant throughTree = FromTypedJson(nlohmann::json::parse(text));
  EXPECT_EQ(decoded, throughTree);
  ExpectSameKinds(throughTree, decoded);
}

// A packet of many rows is written in slices at once: every row must still come once, in
// its place, and a value with no text must fail the whole text wherever it lies.
TEST(TypedJsonTest, APacketOfManyRowsIsWrittenWholeAndInOrder) {
  DataPacket packet({{"NR", FieldType::Integer, 0}, {"QT", FieldType::Float, 0}});
  for (int64_t r = 0; r < 100003; ++r) packet.AddRow({r, static_cast<double>(r) / 8});
  const std::string text = EncodeTypedJson(packet);
  EXPECT_EQ(DecodeTypedJson(text), Variant(packet));
  EXPECT_THAT(text, HasSubstr("[99999,12499.875],[100000,12500.0]"));
  packet.MutableRows().back()[1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(EncodeTypedJson(packet), EJsonError);
}

// The wire and the scenario files are read by others: the text itself is the contract.
TEST(TypedJsonTest, EncodesTheDocumentedText) {
  DataPacket packet({{"CDPRODUTO", FieldType::String, 10}, {"QT", FieldType::Float, 0}});
  packet.AddRow({"10", 1.5});
  const std::pair<Variant, const char*> cases[] = {
      {Variant(), "null"},
      {true, "true"},
      {42, "42"},
      {2.0, "2.0"},
      {"a", "\"a\""},
      {EncodeDate(2026, 12, 18), R"({"date":"2026-12-18"})"},
      {EncodeDateTime({2026, 12, 18, 10, 30}), R"({"date":"2026-12-18T10:30:00"})"},
      {VarArrayOf({1, "a"}), R"([1,"a"])"},
      {packet, R"({"packet":{"fields":[{"name":"CDPRODUTO","size":10,"type":"string"},)"
               R"({"name":"QT","type":"float"}],"rows":[["10",1.5]]}})"},
  };
  for (const auto& [value, json] : cases) EXPECT_EQ(EncodeTypedJson(value), json);
}

// A point or an exponent makes a Double even of a whole number, so "-3e2" is not an Integer. A
// whole number above the signed 64-bit range also becomes a Double: 18446744073709551615 is
// rounded to 2^64, as is the literal it is compared with.
TEST(TypedJsonTest, DecodesNumbersByTheirForm) {
  EXPECT_EQ(DecodeTypedJson("3").Type(), VarType::Integer);
  EXPECT_EQ(DecodeTypedJson("3.0").Type(), VarType::Double);
  EXPECT_EQ(DecodeTypedJson("-3e2").Type(), VarType::Double);
  const Variant huge = DecodeTypedJson("18446744073709551615");
  EXPECT_EQ(huge.Type(), VarType::Double);
  EXPECT_EQ(huge.ToDouble(), 18446744073709551615.0);
  // A packet may leave out its rows, and a size only means something for text fields.
  const Variant packet = DecodeTypedJson(
      R"({"packet":{"fields":[{"name":"QT","type":"FLOAT","size":8},{"name":"NM","type":"string"}]}})");
  EXPECT_EQ(packet.AsPacket().RowCount(), 0u);
  // The type name is matched without regard to case, and the size 8 given for a float column is
  // dropped. In the next check a text column without a size gets 0.
  EXPECT_EQ(packet.AsPacket().Fields()[0], (FieldDef{"QT", FieldType::Float, 0}));
  EXPECT_EQ(packet.AsPacket().Fields()[1], (FieldDef{"NM", FieldType::String, 0}));
}

// Packets are decoded as the text streams by: the order of their members, and members
// the decoder does not know, however deep, change nothing.
TEST(TypedJsonTest, PacketsDecodeWhateverTheOrderOfTheirMembers) {
  DataPacket expected({{"A", FieldType::String, 2}, {"B", FieldType::Float, 0}});
  expected.AddRow({"x", 1.5});
  expected.AddRow({Variant(), 2.0});
  // In the second text the rows arrive before the fields that give their types. In the third an
  // unknown member contains "rows" and "fields" of its own, which must not be taken for those of
  // the packet.
  const char* texts[] = {
      R"({"packet":{"fields":[{"name":"A","type":"string","size":2},{"name":"B","type":"float"}],
                    "rows":[["x",1.5],[null,2.0]]}})",
      R"({"packet":{"rows":[["x",1.5],[null,2.0]],
                    "fields":[{"size":2,"type":"string","name":"A","note":[{}]},{"type":"float","name":"B"}]}})",
      R"({"packet":{"origin":{"rows":[[[[[]]]]],"fields":5},"fields":[{"name":"A","type":"string","size":2},
                    {"name":"B","type":"float"}],"count":2,"rows":[["x",1.5],[null,2.0]]}})",
  };
  for (const char* text : texts) EXPECT_EQ(DecodeTypedJson(text), Variant(expected)) << text;
}

TEST(TypedJsonTest, DecodeErrorsNameTheJsonPath) {
  // Indexes count from 0. A row with the wrong number of cells is named as a row, a bad cell by
  // its own position, and a missing member by the path it would have had. Repeating "fields" is an
  // error. Text the parser itself refuses, such as 1e400, is reported at "$" however deep it lies.
  // That takes precedence: "[{"foo": 1}]" points to $[0], but the same fault in an unfinished
  // array reports that the text is not JSON.
  const std::pair<std::string, const char*> cases[] = {
      {R"([1, {"packet": {"fields": [{"name": "A", "type": "string", "size": 1},
                                     {"name": "B", "type": "float"}],
                          "rows": [["x"]]}}])",
       "$[1].packet.rows[0]"},
      {R"({"packet": {"fields": [{"name": "A", "type": "string"}], "rows": ["x"]}})",
       "$.packet.rows[0]"},
      {R"({"packet": {"fields": [{"name": "D", "type": "datetime"}],
                      "rows": [[{"date": "x"}]]}})",
       "$.packet.rows[0][0].date"},
      {R"({"packet": {"fields": [{"name": "A", "type": "blob"}]}})", "$.packet.fields[0].type"},
      {R"({"packet": {"fields": [{"type": "string"}]}})", "$.packet.fields[0].name"},
      {R"({"packet": {"fields": [{"name": "A", "type": "string", "size": -1}]}})",
       "$.packet.fields[0].size"},
      {R"({"packet": {"fields": [{"name": "A", "type": "string", "size": 1.5}]}})",
       "$.packet.fields[0].size"},
      {R"({"packet": {"fields": ["A"]}})", "$.packet.fields[0]"},
      {R"({"packet": {"rows": []}})", "$.packet.fields"},
      {R"({"packet": {"rows": [[1], [1, 2]], "fields": [{"name": "A", "type": "float"}]}})",
       "$.packet.rows[1]"},
      {R"({"packet": {"fields": [], "fields": []}})", "$.packet.fields"},
      {R"({"packet": {"fields": [], "rows": {}}})", "$.packet.rows"},
      {R"({"packet": []})", "$.packet"},
      {R"({"date": "2026-13-01"})", "$.date"},
      {R"({"date": "2026-12-18T10:30"})", "$.date"},
      {R"({"date": 5})", "$.date"},
      {R"({"date": "2026-12-18", "x": 1})", "$"},
      {R"([{"foo": 1}])", "$[0]"},
      {R"([0, [1e400]])", "$"},
      {"not json", "$"},
      {"", "$"},
      {"[1,", "$"},
      // A fault in a text that is not JSON anyway: the text is what is wrong.
      {R"([{"foo": 1}, )", "at $: the text is not JSON"},
      {std::string(100, '[') + std::string(100, ']'), "nested too deeply"},
  };
  for (const auto& [json, where] : cases) {
    // The added colon closes the path, so an expected "$" cannot be satisfied by a message about
    // "$[0]". Entries that do not begin with '$' are searched for as they stand.
    const std::string expected = where[0] == '$' ? "at " + std::string(where) + ":" : where;
    EXPECT_THAT([&] { DecodeTypedJson(json); },
                ::testing::ThrowsMessage<EJsonError>(HasSubstr(expected)))
        << json;
  }
}

// A fault the streaming reader meets midway is raised at the end with its code.
TEST(TypedJsonTest, AFaultFoundMidwayKeepsItsCode) {
  try {
    // The date is well formed but does not exist, and an element follows it, so the reader still
    // has text to go through after meeting the fault.
    DecodeTypedJson(R"([{"date": "2026-02-30"}, 1])");
    FAIL() << "an impossible date must raise";
  } catch (const EJsonError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::TypedJsonInvalid) << e.Message();
  }
}

// A value read apart from the document it stands in, as a large answer's elements are,
// is held to the limit on nesting where it stands: one nesting short of the limit alone
// is one too deep as an element.
TEST(TypedJsonTest, AValueReadApartIsNestedAsDeeplyAsWhereItStands) {
  const std::string nested = std::string(65, '[') + std::string(65, ']');
  const auto decode = [&](TypedJsonReader reader) {
    EXPECT_TRUE(ReadJsonEvents(nested, reader));
    return reader.Take();
  };
  EXPECT_NO_THROW(decode(TypedJsonReader("$", 0)));
  EXPECT_THAT([&] { DecodeTypedJson("[" + nested + "]"); },
              ::testing::ThrowsMessage<EJsonError>(HasSubstr("nested too deeply")));
  EXPECT_THAT([&] { decode(TypedJsonReader("$[0]", 1)); },
              ::testing::ThrowsMessage<EJsonError>(HasSubstr("nested too deeply")));
}

// The parser refuses numbers beyond the double range, but JSON built in code can hold
// an infinity.
TEST(TypedJsonTest, RefusesAnInfinityInParsedJson) {
  // The nested braces build the array [0, [infinity]], which puts the bad number at $[1][0].
  const nlohmann::json json = {0, {std::numeric_limits<double>::infinity()}};
  EXPECT_THAT([&] { FromTypedJson(json); },
              ::testing::ThrowsMessage<EJsonError>(HasSubstr("at $[1][0]:")));
}

TEST(TypedJsonTest, RefusesToEncodeWhatJsonCannotCarry) {
  // The infinity sits inside an array, so the check has to reach nested values. In the last string
  // the final byte opens a UTF-8 sequence that never continues.
  const Variant cases[] = {
      Variant::Fault("server down"), std::numeric_limits<double>::quiet_NaN(),
      VarArrayOf({1, std::numeric_limits<double>::infinity()}),
      "caf\xe9",  // Latin-1, not UTF-8
  };
  for (const Variant& value : cases) EXPECT_THROW(EncodeTypedJson(value), EJsonError);
}

// Texts are escaped as the JSON library escapes them, and refused where it refuses them.
TEST(TypedJsonTest, TextsAreEscapedAsTheJsonLibraryEscapesThem) {
  std::string controls;
  for (char c = 0; c < 0x20; ++c) controls += c;
  const std::string texts[] = {
      "",       "plain", "a\"quote\"",     "back\\slash",
      controls, "\x7f",  "SERVI\xC3\x87O", "a\xE2\x82\xAC\xF0\x9F\x98\x80z"};
  for (const std::string& text : texts)
    EXPECT_EQ(EncodeTypedJson(Variant(text)), nlohmann::json(text).dump()) << text;
  const std::string notUtf8[] = {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                 "\xE2\x82", "\x80",         "ok\xFF"};
  for (const std::string& text : notUtf8) {
    EXPECT_THROW(nlohmann::json(text).dump(), nlohmann::json::type_error) << text;
    EXPECT_THROW(EncodeTypedJson(Variant(text)), EJsonError) << text;
  }
}

}  // namespace
}  // namespace rg
