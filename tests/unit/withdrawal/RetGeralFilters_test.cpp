// The withdrawal screen's filters on product codes select whole codes.
#include "layouts/Layout.h"
#include "tests/unit/withdrawal/RatRetGeralFixture.h"
#include "withdrawal/RetGeralSets.h"

namespace rg::testing {
namespace {

TEST(RetGeralFiltersTest, ACodeEndingInAStarIsMatchedWhole) {
  TClientDataSet line("cdsRetGeralAgrup"), details("cdsRetGeral"), apportioned("cdsRateioGeral");
  for (TDataSet* set : {&line, &details, &apportioned}) ApplyLayout(*set);
  line.SetData(Packet("cdsRetGeralAgrup", {{{"CDPRODUTO", "10*"}}}));
  // In a data set filter a star at the end of a text can stand for any ending, so 10* read that
  // way would take in 100 and 10 too and count 3 rows instead of 1.
  const std::vector<Values> rows = {
      {{"CDPRODUTO", "10*"}}, {{"CDPRODUTO", "100"}}, {{"CDPRODUTO", "10"}}};
  for (TDataSet* set : {&details, &apportioned}) {
    set->SetData(Packet(set->Name(), rows));
    // The filter holds for the life of this object, so both checks run inside its scope.
    retgeral::FilterScope product(*set, retgeral::ProductFilter(line));
    EXPECT_EQ(set->RecordCount(), 1) << set->Name();
    EXPECT_EQ(set->FieldByName("CDPRODUTO").AsString(), "10*") << set->Name();
  }
}

}  // namespace
}  // namespace rg::testing
