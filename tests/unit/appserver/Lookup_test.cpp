// The apportionment screen's lookups of services, dish types and dishes.
#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

using LookupTest = ServerTest;
RETGERAL_BOTH_DATABASES(LookupTest);

// Gathers one field from every row as text, in the answer's row order, so one comparison checks
// both the codes and their order. An answer without rows gives an empty vector, equal to Codes{}.
std::vector<std::string> Column(const Variant& answer, std::string_view field) {
  std::vector<std::string> values;
  for (size_t i = 0; i < answer.AsPacket().RowCount(); ++i)
    values.push_back(Field(answer.AsPacket(), i, field).ToString());
  return values;
}

using Codes = std::vector<std::string>;

TEST_P(LookupTest, ServicesAreListedOrCheckedOneByOne) {
  // With "T" and a blank code the whole list comes back; the calls below name one code and leave
  // the flag blank.
  const Variant all = Result("getServico", {"0001", "", "T", "OPER", DemoDay()});
  ASSERT_TRUE(HasLayout(all, "cdsServico"));
  EXPECT_EQ(Column(all, "CDSERVFILI"), (Codes{"00001", "00002", "00003"}));
  EXPECT_EQ(Column(Result("getServico", {"0001", "00003", "", "OPER", DemoDay()}), "IDUTRETIPRAT"),
            Codes{"N"});
  // An unknown service is an answer with no rows, not a fault.
  EXPECT_EQ(Result("getServico", {"0001", "00009", "", "OPER", DemoDay()}).AsPacket().RowCount(),
            0u);
  EXPECT_EQ(Column(Result("Vd_PratoPrato", {"0001", "00003"}), "IDBLOQALTPRA"), Codes{"S"});
  // Unlike getServico, this lookup still gives one row for an unknown service, and it reads as not
  // locked.
  EXPECT_EQ(Column(Result("Vd_PratoPrato", {"0001", "00009"}), "IDBLOQALTPRA"), Codes{"N"});
}

TEST_P(LookupTest, DishTypesAndDishesAreThoseThePlanningUses) {
  const double firstOfMonth = EncodeDate(2026, 12, 1).value;
  const Variant types = Result("Vd_TipoPrato", {"0001", "00002", firstOfMonth, "", "T"});
  ASSERT_TRUE(HasLayout(types, "cdsTipoPrat"));
  EXPECT_EQ(Column(types, "CDTIPOPRAT"), (Codes{"01", "02", "04"}));
  // Type 03 is missing from the list above, and asking for it by code finds nothing either.
  EXPECT_EQ(Column(Result("Vd_TipoPrato", {"0001", "00002", firstOfMonth, "03", ""}), "CDTIPOPRAT"),
            Codes{});
  // The same request a month earlier is empty even with "T", so the date limits the list.
  const double november = EncodeDate(2026, 11, 1).value;
  EXPECT_EQ(Column(Result("Vd_TipoPrato", {"0001", "00002", november, "", "T"}), "CDTIPOPRAT"),
            Codes{});

  const Variant dishes = Result("Vd_Prato", {"0001", "00001", DemoDay(), "02", "", "T"});
  ASSERT_TRUE(HasLayout(dishes, "cdsPrato"));
  EXPECT_EQ(Column(dishes, "CDPRATO"), (Codes{"0000000210", "0000000220"}));
  EXPECT_EQ(Column(Result("Vd_Prato", {"0001", "00001", DemoDay(), "03", "0000000305", ""}),
                   "CDFILAUXPRAT"),
            Codes{"0001"});
}

}  // namespace
}  // namespace rg::app
