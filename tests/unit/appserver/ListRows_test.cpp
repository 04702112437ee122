// A list's rows as GetRetGeral answers them, held against the same rows read by joins,
// sums and sorts in SQL, over a day whose products' tree codes run against their codes,
// two products sharing one, lines added by hand, rows naming what is not registered, and
// lines mixing withdrawal types and rows that consume nothing.
#include "appserver/modules/Packets.h"
#include "appserver/storage/Rows.h"
#include "platform/Text.h"
#include "platform/TypedJson.h"
#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

std::string RowsQuery(const std::string& table) {
  return "SELECT T.NRRETGERAL, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE, T.CDTIPORETI,"
         " R.NMTIPORETI, T.CDPRODUTO, T.QTPREVISRETI, T.QTEXTRARETI, T.QTDEVOLVRETI,"
         " T.QTRETIRADA, T.VRUNILANCTO, T.CDFILICPLA, T.DTCONSPLAN, T.NRCONSPLAN, T.CDSERVCPLA,"
         " S.NMSERVICO, T.CDTIPOPRAT, TP.NMTIPOPRAT, T.CDPRATO, PR.NMPRATO, T.CDFILAUXPRAT,"
         " T.CDSERVCPLA || ' - ' || COALESCE(S.NMSERVICO, '') AS CDNMSERVICO, T.IDRATEIO,"
         " PT.QTPREVITOTAL, PT.QTRETITOTAL, T.CDALMOXARIFE, T.CDLOCALESTOQ, T.NRLOTEESTQ,"
         " T.NRSUBLOTE FROM " +
         table +
         " T JOIN PRODUTO P ON P.CDPRODUTO = T.CDPRODUTO"
         " LEFT JOIN TIPORETI R ON R.CDTIPORETI = T.CDTIPORETI"
         " LEFT JOIN SERVFILI S ON S.CDFILIAL = T.CDFILICPLA AND S.CDSERVFILI = T.CDSERVCPLA"
         " LEFT JOIN TIPOPRAT TP ON TP.CDTIPOPRAT = T.CDTIPOPRAT"
         " LEFT JOIN PRATO PR ON PR.CDPRATO = T.CDPRATO AND PR.CDFILAUXPRAT = T.CDFILAUXPRAT"
         " LEFT JOIN (SELECT CDPRODUTO, SUM(QTPREVISRETI) AS QTPREVITOTAL,"
         "   SUM(QTRETIRADA) AS QTRETITOTAL FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA"
         "   GROUP BY CDPRODUTO) PT ON PT.CDPRODUTO = T.CDPRODUTO"
         " WHERE T.IDLISTA = :IDLISTA ORDER BY P.CDARVPROD, T.NRRETGERAL";
}

// A line's detail rows, or its apportionment rows where no detail row has its place.
constexpr const char* kLinesQuery =
    "SELECT G.*, R.NMTIPORETI, E.VRSALDOEST,"
    " ROW_NUMBER() OVER (ORDER BY G.CDARVPROD, G.CDALMOXARIFE, G.CDLOCALESTOQ, G.NRLOTEESTQ,"
    "   G.NRSUBLOTE, G.CDPRODUTO, G.CDFILIAL) AS NRLINHA"
    " FROM (SELECT P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE, T.CDPRODUTO,"
    "   MIN(T.CDTIPORETI) AS CDTIPORETI, SUM(T.QTPREVISRETI) AS QTPREVISRETI,"
    "   SUM(T.QTEXTRARETI) AS QTEXTRARETI, SUM(T.QTDEVOLVRETI) AS QTDEVOLVRETI,"
    "   SUM(T.QTRETIRADA) AS QTRETIRADA,"
    "   COALESCE(MAX(CASE WHEN T.QTRETIRADA > 0 THEN T.VRUNILANCTO END), 0) AS VRUNILANCTO,"
    "   T.CDALMOXARIFE, T.CDLOCALESTOQ, T.NRLOTEESTQ, T.NRSUBLOTE, T.CDFILIAL"
    "  FROM (SELECT * FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA"
    "   UNION ALL SELECT * FROM TMPRATGERAL A WHERE A.IDLISTA = :IDLISTA AND NOT EXISTS"
    "    (SELECT 1 FROM TMPRETGERAL D WHERE D.IDLISTA = A.IDLISTA"
    "     AND D.CDPRODUTO = A.CDPRODUTO AND D.CDALMOXARIFE = A.CDALMOXARIFE"
    "     AND D.CDLOCALESTOQ = A.CDLOCALESTOQ AND D.NRLOTEESTQ = A.NRLOTEESTQ"
    "     AND D.NRSUBLOTE = A.NRSUBLOTE)) T"
    "  JOIN PRODUTO P ON P.CDPRODUTO = T.CDPRODUTO"
    "  GROUP BY P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE, T.CDPRODUTO, T.CDFILIAL,"
    "   T.CDALMOXARIFE, T.CDLOCALESTOQ, T.NRLOTEESTQ, T.NRSUBLOTE) G"
    " LEFT JOIN TIPORETI R ON R.CDTIPORETI = G.CDTIPORETI"
    " LEFT JOIN (SELECT CDFILIAL, CDPRODUTO, SUM(QTESTOQUE) AS VRSALDOEST FROM POSESTOQ"
    "   WHERE CDFILIAL = (SELECT CDFILIAL FROM LISTARETI WHERE IDLISTA = :IDLISTA)"
    "   GROUP BY CDFILIAL, CDPRODUTO) E ON E.CDFILIAL = G.CDFILIAL AND E.CDPRODUTO = G.CDPRODUTO"
    " ORDER BY NRLINHA";

// Each row as its one-row packet's text, so a difference shows the rows that differ.
std::vector<std::string> RowTexts(const DataPacket& packet) {
  std::vector<std::string> texts;
  for (const Row& row : packet.Rows()) {
    DataPacket one(packet.Fields());
    one.AddRow(row);
    texts.push_back(EncodeTypedJson(Variant(one)));
  }
  return texts;
}

class ListRowsTest : public ServerTest {
 protected:
  // A copy of one of the list's rows of `table`, changed and stored under a new number.
  void AddRowLike(const std::string& table, const Columns& changes) {
    DataPacket found = Db().Query(
        "SELECT * FROM " + table + " WHERE IDLISTA = :IDLISTA ORDER BY NRRETGERAL LIMIT 1",
        {{"IDLISTA", list}});
    ASSERT_EQ(found.RowCount(), 1u);
    Columns row;
    for (size_t c = 0; c < found.Fields().size(); ++c)
      row.emplace_back(found.Fields()[c].name, found.RowAt(0)[c]);
    for (const auto& [name, value] : changes)
      for (auto& [column, old] : row)
        if (SameText(column, name)) old = value;
    for (auto& [column, value] : row)
      if (SameText(column, "NRRETGERAL")) value = "09" + std::to_string(10000000 + ++added_);
    InsertRow(Db(), table, row);
  }

  void Twist() {
    auto sql = [&](const std::string& text) { Db().Execute(text, {{"IDLISTA", list}}); };
    // The first product sorts last, the next two share one tree code.
    const DataPacket products =
        Db().Query("SELECT DISTINCT CDPRODUTO FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA ORDER BY 1",
                   {{"IDLISTA", list}});
    ASSERT_GE(products.RowCount(), 3u);
    auto tree = [&](size_t product, const char* code) {
      Db().Execute("UPDATE PRODUTO SET CDARVPROD = :T WHERE CDPRODUTO = :P",
                   {{"T", code}, {"P", products.RowAt(product)[0]}});
    };
    tree(0, "99.LAST");
    tree(1, "00.SHARED");
    tree(2, "00.SHARED");
    // A line of another place and a line of a product the planning lacks, added by hand.
    AddRowLike("TMPRATGERAL", {{"CDALMOXARIFE", "000002"}, {"QTRETIRADA", 0.0}});
    AddRowLike("TMPRATGERAL", {{"CDALMOXARIFE", "000002"}, {"QTRETIRADA", 2.5}});
    AddRowLike("TMPRATGERAL", {{"CDPRODUTO", products.RowAt(2)[0]}, {"CDLOCALESTOQ", "X"}});
    // Rows naming no registered product, service, dish or type.
    AddRowLike("TMPRETGERAL", {{"CDPRODUTO", "NOSUCH"}});
    AddRowLike("TMPRATGERAL", {{"CDPRODUTO", "NOSUCH"}});
    AddRowLike("TMPRETGERAL", {{"CDSERVCPLA", "99999"}, {"CDPRATO", "NOSUCH"}});
    AddRowLike("TMPRATGERAL", {{"CDTIPOPRAT", "ZZ"}, {"CDTIPORETI", "00"}});
    // A line whose rows mix withdrawal types and consume nothing.
    sql("UPDATE TMPRETGERAL SET CDTIPORETI = '00' WHERE IDLISTA = :IDLISTA AND NRRETGERAL ="
        " (SELECT MAX(NRRETGERAL) FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA)");
    sql("UPDATE TMPRETGERAL SET QTRETIRADA = 0 WHERE IDLISTA = :IDLISTA AND CDPRODUTO = '50'");
  }

  // Doubles the list's rows of `table` `times` times, the copies under numbers of their own.
  void Double(const std::string& table, int times) {
    std::string columns, copied;
    const DataPacket none = Db().Query("SELECT * FROM " + table + " WHERE 1 = 0");
    for (const FieldDef& field : none.Fields()) {
      const bool number = SameText(field.name, "NRRETGERAL");
      columns += (columns.empty() ? "" : ", ") + field.name;
      copied += (copied.empty() ? "" : ", ") +
                (number ? "SUBSTR(CAST(CAST(NRRETGERAL AS INTEGER) + :STEP + 10000000000"
                          " AS VARCHAR(11)), 2)"
                        : field.name);
    }
    for (int64_t step = 100000; times-- > 0; step *= 2)
      Db().Execute("INSERT INTO " + table + " (" + columns + ") SELECT " + copied + " FROM " +
                       table + " WHERE IDLISTA = :IDLISTA",
                   {{"IDLISTA", list}, {"STEP", step}});
  }

  DataPacket Expected(std::string_view layout, const std::string& query) {
    return LayoutPacket(layout, Db().Query(query, {{"IDLISTA", list}}));
  }

  int added_ = 0;
};
RETGERAL_BOTH_DATABASES(ListRowsTest);

TEST_P(ListRowsTest, AnswersWhatTheJoinsOfTheDatabaseGive) {
  OpenDemoDay();
  Twist();
  const Variant answer = Result("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false});
  ASSERT_EQ(answer.ArrayLength(), 3u);
  EXPECT_EQ(RowTexts(answer[0].AsPacket()),
            RowTexts(Expected("cdsRetGeral", RowsQuery("TMPRETGERAL"))));
  EXPECT_EQ(RowTexts(answer[1].AsPacket()), RowTexts(Expected("cdsRetGeralAgrup", kLinesQuery)));
  EXPECT_EQ(RowTexts(answer[2].AsPacket()),
            RowTexts(Expected("cdsRateioGeral", RowsQuery("TMPRATGERAL"))));
  EXPECT_EQ(answer[1].AsPacket().RowCount(), 15u) << "13 planned lines and 2 added by hand";
}

// A list whose rows' text runs to megabytes is put in the answer's order in slices.
TEST_P(ListRowsTest, AnswersABigListInOrder) {
  OpenDemoDay();
  Twist();
  Double("TMPRETGERAL", 9);
  Double("TMPRATGERAL", 9);
  const Variant answer = Result("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false});
  ASSERT_EQ(answer.ArrayLength(), 3u);
  ASSERT_GT(answer[0].AsPacket().RowCount(), 10000u);
  EXPECT_EQ(RowTexts(answer[0].AsPacket()),
            RowTexts(Expected("cdsRetGeral", RowsQuery("TMPRETGERAL"))));
  EXPECT_EQ(RowTexts(answer[2].AsPacket()),
            RowTexts(Expected("cdsRateioGeral", RowsQuery("TMPRATGERAL"))));
}

}  // namespace
}  // namespace rg::app
