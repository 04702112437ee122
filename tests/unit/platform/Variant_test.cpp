/*
 * Pins down how a Variant behaves as the single carrier of null, Boolean, number, date, text,
 * array, packet and server fault values. The first tests read values out through conversions and
 * check the errors raised when the kind or text does not fit. The later ones turn to identity and
 * ownership: equality, copies, moves, writing in place and taking contents out. Each test builds
 * its own values, so nothing carries over from one to the next.
 */
#include "platform/Variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/DataPacket.h"
#include "platform/Errors.h"

namespace rg {
namespace {

using ::testing::HasSubstr;

// These read numbers and dates through the regional default: comma decimals, dd/mm/yyyy.
TEST(VariantTest, ConvertsToText) {
  // Null reads as empty text, while the number and Boolean conversions refuse it further down.
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_EQ(VarToStr(Variant(nullptr)), "");
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(42).ToString(), "42");
  EXPECT_EQ(Variant(1.5).ToString(), "1,5");
  EXPECT_EQ(Variant("abc").ToString(), "abc");
  // A date at midnight prints without a time; the next line shows the time appearing once there is
  // one.
  EXPECT_EQ(Variant(EncodeDate(2026, 12, 18)).ToString(), "18/12/2026");
  EXPECT_EQ(Variant(EncodeDateTime({2026, 12, 18, 10, 30})).ToString(), "18/12/2026 10:30:00");
}

TEST(VariantTest, ConvertsToNumbers) {
  // True counts as -1, not 1, in both integer and floating-point form.
  EXPECT_EQ(Variant(true).ToInt(), -1);
  EXPECT_EQ(Variant(false).ToInt(), 0);
  EXPECT_EQ(Variant(true).ToDouble(), -1.0);
  EXPECT_EQ(Variant("1,5").ToDouble(), 1.5);
  EXPECT_EQ(Variant(" 7 ").ToInt(), 7);
  // A half goes up to 3; rounding halves to the even neighbour would give 2.
  EXPECT_EQ(Variant(2.5).ToInt(), 3);  // rounds, does not truncate
  // Dates convert to a count of days from 30/12/1899, with the time as a fraction, so 36526.125
  // below is 03:00 on 01/01/2000.
  EXPECT_EQ(Variant(EncodeDate(2000, 1, 1)).ToDouble(), 36526.0);
  EXPECT_EQ(Variant("18/12/2026").ToDateTime(), EncodeDate(2026, 12, 18));
  EXPECT_EQ(Variant(36526.125).ToDateTime(), TDateTime(36526.125));
  EXPECT_TRUE(Variant(" TRUE ").ToBool());
  EXPECT_FALSE(Variant("0").ToBool());
}

// Text must convert as a whole: "1x" is an error, not 1. A double beyond the integer range, such
// as 1e300, is refused as well rather than clipped.
TEST(VariantTest, FailedConversionsNameTheTypesAndTheText) {
  struct Case {
    const char* what;
    std::function<void()> convert;
    // Matched as a substring of the error's detail, so a case needs to spell out only the part it
    // cares about.
    const char* detail;
  } cases[] = {
      {"text to double", [] { Variant("abc").ToDouble(); },
       "Could not convert variant of type (String) into type (Double): \"abc\""},
      {"text to integer", [] { Variant("1x").ToInt(); }, "(String) into type (Integer): \"1x\""},
      {"text to date", [] { Variant("32/13/2026").ToDateTime(); }, "\"32/13/2026\""},
      {"text to Boolean", [] { Variant("maybe").ToBool(); }, "\"maybe\""},
      {"null to double", [] { Variant().ToDouble(); }, "(Null) into type (Double)"},
      {"null to integer", [] { Variant().ToInt(); }, "(Null) into type (Integer)"},
      {"null to Boolean", [] { Variant().ToBool(); }, "(Null) into type (Boolean)"},
      {"array to text", [] { Variant(VariantArray{}).ToString(); }, "(Array) into type (String)"},
      {"number to array", [] { Variant(1).AsArray(); }, "(Integer) into type (Array)"},
      {"text to packet", [] { Variant("x").AsPacket(); }, "(String) into type (Packet)"},
      {"huge double to integer", [] { Variant(1e300).ToInt(); }, "(Double) into type (Integer)"},
  };
  // Nothing the person typed: they read that a value came in the wrong form, and the
  // kinds and the text are for support.
  for (const Case& c : cases) {
    // Only the cast error is caught. An exception of another type leaves the loop and fails the
    // test without trying the remaining cases.
    try {
      c.convert();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EVariantTypeCastError& e) {
      EXPECT_EQ(e.Code(), ErrorCode::ValueOfWrongKind) << c.what;
      EXPECT_THAT(e.Detail(), HasSubstr(c.detail)) << c.what;
    }
  }
  // The Try forms give an empty optional where the plain ones throw, for null as well as for
  // unreadable text.
  EXPECT_EQ(Variant("abc").TryToDouble(), std::nullopt);
  EXPECT_EQ(Variant().TryToInt(), std::nullopt);
}

TEST(VariantTest, ArraysAreBoundsChecked) {
  const Variant array = VarArrayOf({1, "a", Variant()});
  EXPECT_TRUE(VarIsArray(array));
  EXPECT_EQ(VarArrayLowBound(array), 0);
  EXPECT_EQ(VarArrayHighBound(array), 2);
  EXPECT_EQ(array[1].ToString(), "a");
  EXPECT_TRUE(array[2].IsNull());
  EXPECT_THROW(array[3], EVariantBadIndexError);
  // An empty array has high bound -1, one below its low bound of 0, so a loop from low to high
  // runs zero times.
  EXPECT_EQ(VarArrayHighBound(VarArrayOf({})), -1);
  // Using a non-array as an array is a cast error, distinct from the bad index error for a
  // position outside a real one.
  EXPECT_THROW(VarArrayHighBound(Variant(5)), EVariantTypeCastError);
  EXPECT_THROW(Variant("abc")[0], EVariantTypeCastError);
}

TEST(VariantTest, VarIsStrOnlyForText) {
  EXPECT_TRUE(VarIsStr(Variant("")));
  EXPECT_TRUE(VarIsStr(Variant(std::string("10"))));
  // An array holding one text and a fault carrying a text are still not strings.
  for (const Variant& v : {Variant(), Variant(10), Variant(1.5), Variant(true),
                           Variant(TDateTime(1)), VarArrayOf({"a"}), Variant::Fault("x")})
    EXPECT_FALSE(VarIsStr(v)) << VarTypeName(v.Type());
}

TEST(VariantTest, EveryConversionOfAFaultRaisesTheServerText) {
  const Variant fault = Variant::Fault("Produto inativo");
  EXPECT_TRUE(fault.IsFault());
  EXPECT_EQ(fault.FaultText(), "Produto inativo");
  // Indexing is included because it too must raise the server's error, not complain that a fault
  // is no array.
  const std::function<void()> conversions[] = {
      [&] { fault.ToString(); }, [&] { fault.ToDouble(); },   [&] { fault.ToInt(); },
      [&] { fault.ToBool(); },   [&] { fault.ToDateTime(); }, [&] { fault.AsArray(); },
      [&] { fault.AsPacket(); }, [&] { fault[0]; },
  };
  for (const auto& convert : conversions)
    EXPECT_THAT(convert,
                ::testing::ThrowsMessage<EServerError>(::testing::StrEq("Produto inativo")));
  EXPECT_THROW(Variant("x").FaultText(), EVariantTypeCastError);
}

TEST(VariantTest, EqualityComparesKindAndValue) {
  // Integers and doubles compare by value across the two kinds. Other kinds stay apart even where
  // a conversion would agree: true is not -1, and a date is not its day count.
  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_NE(Variant(1), Variant("1"));
  EXPECT_NE(Variant(true), Variant(-1));
  EXPECT_NE(Variant(), Variant(""));
  EXPECT_EQ(Variant(TDateTime(2)), Variant(TDateTime(2)));
  EXPECT_NE(Variant(TDateTime(2)), Variant(2.0));
  EXPECT_EQ(VarArrayOf({1, VarArrayOf({"a"})}), VarArrayOf({1, VarArrayOf({"a"})}));
  EXPECT_NE(VarArrayOf({1, VarArrayOf({"a"})}), VarArrayOf({1, VarArrayOf({"b"})}));
  EXPECT_EQ(Variant::Fault("x"), Variant::Fault("x"));

  DataPacket a({{"CDPRODUTO", FieldType::String, 10}});
  a.AddRow({"10"});
  // Adding a row to the copy must leave the first packet as it was, or the final comparison would
  // find them equal.
  DataPacket b = a;
  EXPECT_EQ(Variant(a), Variant(b));
  b.AddRow({"11"});
  EXPECT_NE(Variant(a), Variant(b));
}

// The last holder of an answer takes it apart; anyone else sharing it still sees it whole.
// Texts live inside the value up to 22 bytes and on the heap beyond; every kind must
// survive copies and moves whole, and a moved-from value is null.
TEST(VariantTest, EveryKindSurvivesCopiesAndMoves) {
  // These two lengths sit on either side of the inline limit, so both ways of storing text are
  // exercised.
  const std::string inlineMost(22, 'a'), heapLeast(23, 'b');
  const Variant values[] = {Variant(),
                            true,
                            Variant(INT64_MIN),
                            -0.5,
                            "",
                            std::string("nul\0in", 6),
                            inlineMost,
                            heapLeast,
                            std::string(1000, 'c'),
                            EncodeDate(2026, 12, 18),
                            VarArrayOf({"x", heapLeast}),
                            Variant(DataPacket({{"A", FieldType::String, 40}})),
                            Variant::Fault("no such list")};
  for (const Variant& value : values) {
    SCOPED_TRACE(VarTypeName(value.Type()));
    Variant copy = value;
    EXPECT_EQ(copy.Type(), value.Type());
    // A fault is compared by its text at the end of the loop instead.
    if (!value.IsFault()) {
      EXPECT_EQ(copy, value);
    }
    if (value.IsString()) {
      EXPECT_EQ(*copy.StringIf(), *value.StringIf());
      EXPECT_NE(copy.StringIf()->data(), value.StringIf()->data());  // no text is shared
    }
    Variant moved = std::move(copy);
    EXPECT_TRUE(copy.IsNull());
    // Starting from a heap text makes the assignment replace a value that owns memory.
    Variant assigned = heapLeast;
    assigned = moved;
    EXPECT_EQ(assigned.Type(), value.Type());
    assigned = std::move(moved);
    EXPECT_TRUE(moved.IsNull());
    // Assigning through this alias is a self-assignment, which must not release the contents
    // before copying them.
    const Variant& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.Type(), value.Type());
    if (value.IsFault()) {
      EXPECT_EQ(assigned.FaultText(), "no such list");
    } else {
      EXPECT_EQ(assigned, value);
    }
  }
}

// A reader writes values in place over the ones a row held, and may hand a value a text
// that value itself holds.
TEST(VariantTest, AValueTakesInPlaceATextItHolds) {
  const std::string inlineText = "0001 - ALMOCO", heapText(40, 'h');
  Variant shortOwn = inlineText;
  // Dropping the seven characters of "0001 - " leaves "ALMOCO", with source and result both inside
  // the value.
  shortOwn.SetText(shortOwn.StringIf()->substr(7));
  EXPECT_EQ(shortOwn, Variant("ALMOCO"));
  Variant longOwn = heapText;
  // 39 characters still exceed the inline limit, so old and new text both live on the heap.
  longOwn.SetText(longOwn.StringIf()->substr(1));
  EXPECT_EQ(longOwn, Variant(std::string(39, 'h')));
  Variant array = VarArrayOf({heapText});
  // The text belongs to an element of the array being replaced, so it must be copied before the
  // array goes.
  array.SetText(*array.AsArray()[0].StringIf());
  EXPECT_EQ(array, Variant(heapText));
  Variant number = 2.5;
  number.SetText(inlineText);
  EXPECT_EQ(number, Variant(inlineText));
  number.SetInteger(7);
  EXPECT_EQ(number, Variant(int64_t{7}));
}

TEST(VariantTest, ReleasingMovesOnlyWhatNobodyElseHolds) {
  DataPacket packet({{"A", FieldType::String, 0}});
  packet.AddRow({"a text long enough to live on the heap"});
  Variant alone = VarArrayOf({Variant(packet), 1});
  // With a single holder the element is moved out, which leaves null in its place.
  EXPECT_EQ(alone.ReleaseElement(0), Variant(packet));
  EXPECT_TRUE(alone[0].IsNull());

  Variant shared = VarArrayOf({Variant(packet), 1});
  // A second holder of the same array: releasing must now copy, and both holders keep their
  // element.
  const Variant other = shared;
  EXPECT_EQ(shared.ReleaseElement(0), Variant(packet));
  EXPECT_EQ(other[0], Variant(packet));
  EXPECT_EQ(shared[0], Variant(packet));

  Variant single(packet);
  // The same rule for a whole packet: a sole holder becomes null, while a shared packet stays
  // readable through the other holder.
  EXPECT_EQ(single.ReleasePacket(), packet);
  EXPECT_TRUE(single.IsNull());
  Variant held(packet);
  const Variant holder = held;
  EXPECT_EQ(held.ReleasePacket(), packet);
  EXPECT_EQ(holder.AsPacket(), packet);
  EXPECT_THROW(Variant(1).ReleasePacket(), EVariantTypeCastError);
}

}  // namespace
}  // namespace rg
