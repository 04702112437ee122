// Stock control, stock positions and availability.
#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

using StockTest = ServerTest;
// Runs each test of the suite twice, once per database; the PostgreSQL run is skipped when its
// connection string is not set.
RETGERAL_BOTH_DATABASES(StockTest);

TEST_P(StockTest, APositionSumsItsLotsAndSaysWhenThereAreSeveral) {
  const Variant all = Result("GetPosestDia", {"0002", "10", DemoDay() + 1.0, "", " ", "", ""});
  ASSERT_TRUE(HasLayout(all.AsArray()[0], "cdsPosEstDia"));
  const DataPacket& position = all.AsArray()[0].AsPacket();
  EXPECT_DOUBLE_EQ(Field(position, 0, "QTESTOQDIA").ToDouble(), 50);
  EXPECT_DOUBLE_EQ(Field(position, 0, "VRCUSTPROD").ToDouble(), 4.87);
  EXPECT_EQ(Field(position, 0, "IDCNTRESTOQ"), Variant("S"));
  EXPECT_EQ(all.AsArray()[1], Variant("S"));

  // Naming one lot narrows the same product and day from 50 to 30, and the second element turns
  // from S to N because a single lot is left.
  const Variant lot =
      Result("GetPosestDia", {"0002", "10", DemoDay() + 1.0, "000002", "SECO01", "L2612B", " "});
  EXPECT_DOUBLE_EQ(Field(lot.AsArray()[0].AsPacket(), 0, "QTESTOQDIA").ToDouble(), 30);
  EXPECT_EQ(lot.AsArray()[1], Variant("N"));

  // An inactive product answers a text where the packet would be, so callers have to check the
  // first element before reading it as a packet.
  EXPECT_EQ(Result("GetPosestDia", {"0001", "99", DemoDay() + 1.0, "", "", "", ""}),
            Variant(VarArrayOf({"PROD_INATIVO", "N"})));
}

TEST_P(StockTest, AvailabilityComparesAtFiveDecimals) {
  struct Case {
    const char* product;
    double quantity;
    const char* answer;
  };
  // Product 10 has 250 available. At five decimals 250.000004 rounds to 250.00000 and still fits,
  // while 250.00001 stays above the limit and is refused. An unknown product answers a text of its
  // own rather than N.
  const Case cases[] = {{"10", 250, "S"},
                        {"10", 250.000004, "S"},
                        {"10", 250.00001, "N"},
                        {"53", 1000, "S"},
                        {"99", 1, "Prod_n_cad"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.quantity));
    EXPECT_EQ(Result("Vd_Quantidade", {"0001", " ", " ", " ", " ", "0001", "", 0, c.product,
                                       c.product, (DemoDay() + 1.0).value, c.quantity, c.quantity}),
              Variant(c.answer));
  }
}

TEST_P(StockTest, OnlyProductsKeptInStockControlIt) {
  EXPECT_EQ(Result("getProdFili", {"0001", "01.01.001", true}), Variant("S"));
  EXPECT_EQ(Result("getProdFili", {"0001", "05.01.002", true}), Variant("N"));
  EXPECT_EQ(Result("getProdFili", {"0001", "09.99.999", false}), Variant("N"));
}

}  // namespace
}  // namespace rg::app
