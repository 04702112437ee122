// MontaPrevReti, GetRetGeral and the parameters the withdrawal screen reads on opening.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

using OpeningTest = ServerTest;
RETGERAL_BOTH_DATABASES(OpeningTest);

// Opens the demo day once and checks each of the six answer elements, then samples rows whose
// totals were worked out beforehand. The size check is an ASSERT because the code after it indexes
// up to element 5.
TEST_P(OpeningTest, AssemblesTheDayAndAnswersEveryElementInItsLayout) {
  const VariantArray day = OpenDemoDay();
  ASSERT_EQ(day.size(), 6u);
  EXPECT_EQ(list.size(), 10u);
  // A first opening answers one key for both the list and the consumption; later calls pass the
  // two as separate arguments.
  EXPECT_EQ(consumption, list);
  // Indexed like the answer. The null entry marks element 2, which carries a status text and not a
  // packet, so the loop skips it and its own check follows.
  const char* layouts[] = {"cdsRetGeral", "cdsRetGeralAgrup", nullptr,
                           "cdsTipoReti", "cdsParametro",     "cdsRateioGeral"};
  for (size_t i = 0; i < day.size(); ++i)
    if (layouts[i]) {
      EXPECT_TRUE(HasLayout(day[i], layouts[i])) << "element " << i;
    }
  EXPECT_EQ(day[2], Variant(""));

  const DataPacket& details = day[0].AsPacket();
  const DataPacket& lines = day[1].AsPacket();
  // The 23 detail rows collapse to 13 lines because rows of one product are summed together.
  EXPECT_EQ(details.RowCount(), 23u);
  ASSERT_EQ(lines.RowCount(), 13u);
  EXPECT_EQ(day[5].AsPacket().RowCount(), 23u) << "the central kitchen proposes apportionment";

  // One line per product, in tree-code order, summed over services and dishes.
  EXPECT_EQ(Field(lines, 0, "CDARVPROD"), Variant("01.01.001"));
  EXPECT_EQ(Field(lines, 0, "NRLINHA"), Variant(1.0));
  const size_t oil = RowWhere(lines, "CDPRODUTO", "50");
  // Oil is planned in several detail rows, and 1.75 is their sum on the single line. The stock
  // balance of 54 belongs to the product and must not be multiplied by the number of rows summed.
  EXPECT_DOUBLE_EQ(Field(lines, oil, "QTPREVISRETI").ToDouble(), 1.75);
  EXPECT_DOUBLE_EQ(Field(lines, oil, "QTRETIRADA").ToDouble(), 1.75);
  EXPECT_DOUBLE_EQ(Field(lines, oil, "VRSALDOEST").ToDouble(), 54);
  EXPECT_EQ(Field(lines, oil, "NMTIPORETI"), Variant("NORMAL"));

  // Per-capita consumption takes the parameters' default dish type and dish.
  const size_t milk = RowWhere(details, "CDSERVCPLA", "00003");
  EXPECT_EQ(Field(details, milk, "CDTIPOPRAT"), Variant("08"));
  EXPECT_EQ(Field(details, milk, "NMPRATO"), Variant("DESJEJUM PER CAPITA"));
  EXPECT_DOUBLE_EQ(Field(details, RowWhere(details, "CDPRODUTO", "10"), "VRUNILANCTO").ToDouble(),
                   4.89);
}

// Passes the keys of the first opening back in, where a first opening leaves them blank, so the
// server has to find the stored launch and not assemble another.
TEST_P(OpeningTest, ASecondOpeningOfTheSameLaunchReadsTheSameRows) {
  const VariantArray first = OpenDemoDay();
  const std::string firstList = list;
  RemoteReply again =
      Call("MontaPrevReti",
           {"0001", list, DemoDay(), "OPER", 0.0, "", "0001", consumption, "", false, false, false},
           {2});
  // References are keyed by argument position counted from one, so 2 is the list key, the second
  // argument of the call.
  EXPECT_EQ(again.refs.at(2), Variant(firstList));
  EXPECT_EQ(again.result.AsArray()[0], first[0]);
  const Variant reread = Result("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false});
  EXPECT_EQ(reread.AsArray()[1], first[1]);
  // GetRetGeral answers three elements, details, lines and apportionment, so its element 2
  // corresponds to element 5 of the opening's answer.
  EXPECT_EQ(reread.AsArray()[2], first[5]);
}

// A launch's rows are numbered by the planning's product, service, dish type and dish,
// whatever order its rows were stored in: the day opened again, its planning stored the
// other way round, numbers every row as before.
TEST_P(OpeningTest, DetailRowsAreNumberedAlikeWhateverOrderThePlanningWasStoredIn) {
  // Each call opens the day anew, which changes `list`, and returns the rows as
  // product/service/dish type/dish in number order. The keys carry no row number or list key, so
  // two launches can be compared directly.
  const auto numbering = [&] {
    OpenDemoDay();
    const DataPacket rows = Db().Query(
        "SELECT CDPRODUTO, CDSERVCPLA, CDTIPOPRAT, CDPRATO FROM TMPRETGERAL"
        " WHERE IDLISTA = :IDLISTA ORDER BY NRRETGERAL",
        {{"IDLISTA", list}});
    std::vector<std::string> order;
    for (const Row& row : rows.Rows())
      order.push_back(row[0].ToString() + "/" + row[1].ToString() + "/" + row[2].ToString() + "/" +
                      row[3].ToString());
    return order;
  };
  const std::vector<std::string> first = numbering();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end(), [](const auto& a, const auto& b) {
    // Cuts each key at its second slash, so "10/00001/02/0000000210" is compared as "10/00001".
    // Dish type and dish are left out of this check; the comparison of the two numberings covers
    // them.
    return a.substr(0, a.find('/', a.find('/') + 1)) < b.substr(0, b.find('/', b.find('/') + 1));
  })) << "products and services in order";

  const SqlParams day = {{"CDFILIAL", "0001"}, {"DIA", DemoDay()}};
  // Read in full before the delete below, since this packet is then the only copy of the day's
  // planning. The descending sort is the reverse of the numbering order.
  const DataPacket planned = Db().Query(
      "SELECT * FROM CONSPLAN WHERE CDFILIAL = :CDFILIAL AND DTCONSPLAN = :DIA"
      " ORDER BY CDPRODUTO DESC, CDSERVFILI DESC, CDTIPOPRAT DESC, CDPRATO DESC",
      day);
  Db().Execute("DELETE FROM CONSPLAN WHERE CDFILIAL = :CDFILIAL AND DTCONSPLAN = :DIA", day);
  std::vector<std::string> columns;
  for (const FieldDef& field : planned.Fields()) columns.push_back(field.name);
  Db().InsertRows("CONSPLAN", columns, planned.Rows());
  EXPECT_EQ(numbering(), first);
}

// Amounts reach the screen rounded to 5 decimals, half away from zero on the digits
// shown; those that already have 5 or fewer go out as they are.
TEST_P(OpeningTest, AmountsAreAnsweredRoundedToFiveDecimals) {
  // Covers an exact tie (123.456785 goes up to 123.45679), a carry through all digits
  // (99999.999996 becomes 100000), values too small to keep, a negative zero, and 1e22, which has
  // no decimals to round.
  const struct {
    double stored, answered;
  } cases[] = {{2.675, 2.675},  {1.123456789, 1.12346}, {123.456785, 123.45679},  {-0.0, 0.0},
               {0.000001, 0.0}, {0.000005, 0.00001},    {99999.999996, 100000.0}, {-7.000004, -7.0},
               {1e22, 1e22}};
  const DataPacket details = OpenDemoDay()[0].AsPacket();
  // Each case overwrites a detail row of its own, so the day must have at least as many rows as
  // there are cases.
  ASSERT_GE(details.RowCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    Db().Execute(
        "UPDATE TMPRETGERAL SET VRUNILANCTO = :VR WHERE IDLISTA = :IDLISTA AND NRRETGERAL = :NR",
        {{"VR", cases[i].stored}, {"IDLISTA", list}, {"NR", Field(details, i, "NRRETGERAL")}});
  const DataPacket refreshed =
      Result("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false})
          .AsArray()[0]
          .AsPacket();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Rows are matched by number, so the check does not depend on the order of the refreshed
    // answer.
    const double answered =
        Field(refreshed, RowWhere(refreshed, "NRRETGERAL", Field(details, i, "NRRETGERAL")),
              "VRUNILANCTO")
            .ToDouble();
    // Compared exactly and not within a tolerance: the answer must be the very double that the
    // rounded decimal denotes.
    EXPECT_EQ(answered, cases[i].answered) << cases[i].stored;
    // Negative zero equals zero under ==, so only the sign bit shows that -0.0 was answered as
    // 0.0.
    EXPECT_EQ(std::signbit(answered), std::signbit(cases[i].answered)) << cases[i].stored;
  }
}

struct MissingParameter {
  const char* column;
  const char* status;
  // 0 when the missing parameter stops the assembly, 23 when the whole day is still assembled.
  size_t detailRows;
};

// The four default-dish keys stop the assembly; a missing withdrawal type does not.
TEST_P(OpeningTest, AMissingParameterAnswersItsStatusKey) {
  const MissingParameter cases[] = {{"CDTPRCONSFIX", "TP_CONSFIXO", 0},
                                    {"CDPRACONSFIX", "PRATO_CONSFIXO", 0},
                                    {"CDTPRCONSPER", "TP_CONSPER", 0},
                                    {"CDPRACONSPER", "PRATO_CONSPER", 0},
                                    {"CDTPRETIPADR", "TIPORETI_NCAD", 23}};
  for (const MissingParameter& c : cases) {
    SCOPED_TRACE(c.column);
    // The value is read before it is blanked and put back at the end of the pass, so each case
    // runs with the other parameters filled in and its status can come only from its own column.
    // The checks in between are EXPECTs, which let the restore run even when they fail.
    const SqlParams restore = {{"V", Db().Query(std::string("SELECT ") + c.column +
                                                " AS V FROM PARAMPLANEJA WHERE CDFILIAL = '0001'")
                                         .RowAt(0)[0]}};
    Db().Execute(std::string("UPDATE PARAMPLANEJA SET ") + c.column + " = ''");
    const VariantArray day = OpenDemoDay();
    EXPECT_EQ(day[2], Variant(c.status));
    EXPECT_EQ(day[0].AsPacket().RowCount(), c.detailRows);
    Db().Execute(std::string("UPDATE PARAMPLANEJA SET ") + c.column + " = :V", restore);
  }
}

// The list belongs to branch 0001 on the demo day. The first call changes only the branch and the
// second only the day, so each mismatch must be refused by itself.
TEST_P(OpeningTest, KeysOfAnotherBranchOrDayAreRefused) {
  OpenDemoDay();
  EXPECT_NE(FaultOf("GetRetGeral", {"0002", list, list, DemoDay(), "", false})
                .find("outra filial ou a outro dia"),
            std::string::npos);
  EXPECT_NE(FaultOf("GetRetGeral", {"0001", list, list, DemoDay() + 1.0, "", false})
                .find("outra filial ou a outro dia"),
            std::string::npos);
  EXPECT_EQ(FaultOf("MontaPrevReti",
                    {"0009", "", DemoDay(), "OPER", 0.0, "", "0001", "", "", false, false, false}),
            "Acesso negado à filial 0009.");
  // A day sent as text is refused by an error naming the argument's position, counted from one.
  EXPECT_NE(FaultOf("MontaPrevReti",
                    {"0001", "", "amanhã", "OPER", 0.0, "", "0001", "", "", false, false, false})
                .find("argument 3 (day) must be a date"),
            std::string::npos);
}

TEST_P(OpeningTest, BranchParametersComeInTheirLayouts) {
  EXPECT_EQ(Result("UsaLocalizacao", {"0001"}), Variant(false));
  EXPECT_EQ(Result("UsaLocalizacao", {"0002"}), Variant(true));
  const Variant planning = Result("GetParamPlaneja", {"0001"});
  // An ASSERT, because the next line reads the answer as a packet with that layout's fields.
  ASSERT_TRUE(HasLayout(planning, "cdsParamPlaneja"));
  EXPECT_EQ(Field(planning.AsPacket(), 0, "IDEXIBESALDOESTRETI"), Variant("S"));
  const Variant stock = Result("GetParamEstoque", {"0001", "S", "10"});
  ASSERT_TRUE(HasLayout(stock, "cdsParamEstoque"));
  EXPECT_EQ(Field(stock.AsPacket(), 0, "DTPROCESSA"), Variant(DemoDay()));
}

// Breakfast may not change its menu, so its products count one lock each.
TEST_P(OpeningTest, ProductsOfALockedServiceCountTheirLocks) {
  // Returns the count from row 0, so a product without locks must still answer a row, holding "0".
  // The count is compared as text. The layout check is an EXPECT because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  const auto locks = [&](const char* product) {
    const Variant answer = Result("Vd_PratoPratoGeral", {"0001", product, DemoDay()});
    EXPECT_TRUE(HasLayout(answer, "cdsVdPratoPratoGeral"));
    return Field(answer.AsPacket(), 0, "QTIDBLOQALTPRA");
  };
  EXPECT_EQ(locks("40"), Variant("1"));
  EXPECT_EQ(locks("10"), Variant("0"));
}

}  // namespace
}  // namespace rg::app
