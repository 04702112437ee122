/*
 * Keeps the temporary withdrawal lists in the database: who owns each list, the 10-digit row
 * numbers of a branch and day, and the queries that show a list to the screens. OpenList finds or
 * creates the LISTARETI row that the ownership checks read. The Add functions filter by the list
 * key alone, so whoever calls them has to have checked the owner first. Row numbers are worked out
 * from the stored rows and not from a count in memory, so TakeBranchTurn has to come before
 * NextRowNumber in the same transaction. Refusals are raised as EServerError.
 */
#include "appserver/modules/WithdrawalStore.h"

#include <algorithm>
#include <cstdio>

#include "appserver/modules/Packets.h"
#include "appserver/storage/Rows.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

// Also the width that RowNumber pads to with %010lld, so the two have to change together: NumberOf
// takes a text of any other length for no number.
constexpr size_t kKeyWidth = 10;

// The largest value that ten digits hold. One more would print as eleven digits, which NumberOf
// reads as 0 and which sorts as text below 9999999999.
constexpr long long kHighestNumber = 9999999999;

// Only 10-digit numbers are stored; anything else counts as none.
long long NumberOf(const std::string& text) {
  // Checking length and digits first keeps std::stoll from throwing, since ten digits always fit a
  // long long. "0000000042" gives 42, while "42" gives 0.
  if (text.size() != kKeyWidth || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoll(text);
}

// Keys come from a counter that survives the removal of the lists, so a key once given is
// never given again; one a caller chose itself is skipped.
std::string NextListKey(Database& db) {
  const SqlParams counter = {{"NMCHAVE", "LISTARETI"}};
  // Two servers may open the first list at once: neither may fail on the other's row.
  db.Execute(
      "INSERT INTO CHAVE (NMCHAVE, NRULTIMO) VALUES (:NMCHAVE, 0) ON CONFLICT (NMCHAVE) DO NOTHING",
      counter);
  // Ends at the first number that no list uses. With the counter at 7 and a list 0000000008 that a
  // caller named itself, the first turn finds 8 taken and the second returns 0000000009.
  for (;;) {
    // The increment comes before the read so that, inside a transaction, this one holds the
    // counter row and another cannot read the same value.
    db.Execute("UPDATE CHAVE SET NRULTIMO = NRULTIMO + 1 WHERE NMCHAVE = :NMCHAVE", counter);
    const DataPacket last =
        db.Query("SELECT NRULTIMO FROM CHAVE WHERE NMCHAVE = :NMCHAVE", counter);
    const std::string key = RowNumber(FieldAt(last, 0, "NRULTIMO").ToInt());
    if (db.Query("SELECT IDLISTA FROM LISTARETI WHERE IDLISTA = :IDLISTA", {{"IDLISTA", key}})
            .RowCount() == 0)
      return key;
  }
}

// A product's totals are those of its detail rows, summed once per product.
std::string RowsQuery(std::string_view table) {
  // The table name is joined into the text because a parameter cannot stand for it; callers pass
  // only the two constants of the header. A row whose product is not in PRODUTO drops out, while
  // the left joins keep rows that lack the other lookups. PT sums TMPRETGERAL whichever table is
  // listed, so apportionment rows carry the detail totals, null for a product without detail rows.
  return "SELECT T.NRRETGERAL, P.CDARVPROD, P.NMPRODUTO, P.SGUNIDADE, T.CDTIPORETI,"
         " R.NMTIPORETI, T.CDPRODUTO, T.QTPREVISRETI, T.QTEXTRARETI, T.QTDEVOLVRETI,"
         " T.QTRETIRADA, T.VRUNILANCTO, T.CDFILICPLA, T.DTCONSPLAN, T.NRCONSPLAN, T.CDSERVCPLA,"
         " S.NMSERVICO, T.CDTIPOPRAT, TP.NMTIPOPRAT, T.CDPRATO, PR.NMPRATO, T.CDFILAUXPRAT,"
         " T.CDSERVCPLA || ' - ' || COALESCE(S.NMSERVICO, '') AS CDNMSERVICO, T.IDRATEIO,"
         " PT.QTPREVITOTAL, PT.QTRETITOTAL,"
         " T.CDALMOXARIFE, T.CDLOCALESTOQ, T.NRLOTEESTQ, T.NRSUBLOTE"
         " FROM " +
         std::string(table) +
         " T JOIN PRODUTO P ON P.CDPRODUTO = T.CDPRODUTO"
         " LEFT JOIN TIPORETI R ON R.CDTIPORETI = T.CDTIPORETI"
         " LEFT JOIN SERVFILI S ON S.CDFILIAL = T.CDFILICPLA AND S.CDSERVFILI = T.CDSERVCPLA"
         " LEFT JOIN TIPOPRAT TP ON TP.CDTIPOPRAT = T.CDTIPOPRAT"
         " LEFT JOIN PRATO PR ON PR.CDPRATO = T.CDPRATO AND PR.CDFILAUXPRAT = T.CDFILAUXPRAT"
         " LEFT JOIN (SELECT CDPRODUTO, SUM(QTPREVISRETI) AS QTPREVITOTAL,"
         "   SUM(QTRETIRADA) AS QTRETITOTAL FROM TMPRETGERAL WHERE IDLISTA = :IDLISTA"
         "   GROUP BY CDPRODUTO) PT ON PT.CDPRODUTO = T.CDPRODUTO"
         " WHERE T.IDLISTA = :IDLISTA"
         " ORDER BY P.CDARVPROD, T.NRRETGERAL";
}

// One grid line per product and stock place, summed from the detail rows, which hold the
// lines as posted. A line the user added (a product the planning lacks, or another place
// or lot of one it has) has no detail rows; its apportionment rows are all there is of it,
// and it is summed from them. A line's unit value is that of its rows that consume, 0
// when none does, as the screen leaves it; its balance is the branch's whole stock of the
// product.
constexpr const char* kGroupedQuery =
    "SELECT G.*, R.NMTIPORETI, E.VRSALDOEST,"
    " ROW_NUMBER() OVER (ORDER BY G.CDARVPROD, G.CDALMOXARIFE, G.CDLOCALESTOQ, G.NRLOTEESTQ,"
    "   G.NRSUBLOTE) AS NRLINHA"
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

}  // namespace

void RequireBranch(Database& db, const std::string& branch) {
  // An empty code is refused without a query and with its own error, apart from that of a code
  // which is not registered.
  if (branch.empty()) throw EServerError(ErrorCode::BranchNotGiven);
  if (db.Query("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}})
          .RowCount() == 0)
    throw EServerError(ErrorText(ErrorCode::UnknownBranch, {branch}));
}

// The leading zeros make text order the same as number order, which MAX(NRRETGERAL) in
// HighestRowNumber relies on: unpadded, "9" would sort above "10". 42 becomes 0000000042.
std::string RowNumber(long long value) {
  if (value > kHighestNumber) throw EServerError(ErrorCode::RowNumbersExhausted);
  char text[32];
  std::snprintf(text, sizeof text, "%010lld", value);
  return text;
}

// Completes `keys` in place, so the caller has to read the final keys from there afterwards.
bool OpenList(Database& db, const std::string& branch, TDateTime day, const CallSession& session,
              ListKeys& keys) {
  // Checked before NextListKey, so a refused key does not use up a number.
  if (keys.list.size() > kKeyWidth || keys.consumption.size() > kKeyWidth)
    throw EServerError(ErrorCode::KeyTooLong);
  if (keys.list.empty()) keys.list = NextListKey(db);
  // Has to follow the line above; earlier it could copy a list key that is still empty.
  if (keys.consumption.empty()) keys.consumption = keys.list;
  const DataPacket found =
      db.Query("SELECT CDFILIAL, DTRETIRADA, IDCONSPLAN FROM LISTARETI WHERE IDLISTA = :IDLISTA",
               {{"IDLISTA", keys.list}});
  if (found.RowCount() == 0) {
    InsertRow(db, "LISTARETI",
              {{"IDLISTA", keys.list},
               {"IDCONSPLAN", keys.consumption},
               {"CDFILIAL", branch},
               {"DTRETIRADA", day},
               {"CDOPERADOR", session.op},
               {"IDSESSAO", session.id}});
    return true;
  }
  // Raises on any mismatch, so the session below is replaced only on a list that is this
  // operator's, for this branch and day.
  RequireList(db, keys.list, branch, day, session.op);
  db.Execute("UPDATE LISTARETI SET IDSESSAO = :IDSESSAO WHERE IDLISTA = :IDLISTA",
             {{"IDSESSAO", session.id}, {"IDLISTA", keys.list}});
  return false;
}

void RequireList(Database& db, const std::string& list, const std::string& branch, TDateTime day,
                 const std::string& op) {
  if (list.empty()) throw EServerError(ErrorCode::ListNotGiven);
  const DataPacket found =
      db.Query("SELECT CDFILIAL, DTRETIRADA, CDOPERADOR FROM LISTARETI WHERE IDLISTA = :IDLISTA",
               {{"IDLISTA", list}});
  if (found.RowCount() == 0) throw EServerError(ErrorText(ErrorCode::ListNotFound, {list}));
  // Compared before branch and day, so another operator's list is reported as such even when those
  // differ too.
  if (TextAt(found, 0, "CDOPERADOR") != op)
    throw EServerError(ErrorText(ErrorCode::ListOfOtherOperator, {list}));
  // DateOf drops the time from the stored value only; `day` is compared as given and so has to be
  // a whole date.
  if (TextAt(found, 0, "CDFILIAL") != branch ||
      DateOf(FieldAt(found, 0, "DTRETIRADA").ToDateTime()) != day)
    throw EServerError(ErrorText(ErrorCode::ListOfOtherBranchOrDay, {list}));
}

void TakeBranchTurn(Database& db, const std::string& branch) {
  const SqlParams key = {{"CDFILIAL", branch}};
  // Makes sure there is a row to lock: for a branch met for the first time, the update alone would
  // match nothing and hold nobody back.
  db.Execute(
      "INSERT INTO CTRLGERACAO (CDFILIAL, NRGERACOES) VALUES (:CDFILIAL, 0)"
      " ON CONFLICT (CDFILIAL) DO NOTHING",
      key);
  db.Execute("UPDATE CTRLGERACAO SET NRGERACOES = NRGERACOES + 1 WHERE CDFILIAL = :CDFILIAL", key);
}

long long NextRowNumber(Database& db, const std::string& branch, TDateTime day) {
  const std::string highest = HighestRowNumber(db, branch, day);
  // Starts at 1 on a day without numbers; after 0000000041 comes 42. Nothing is reserved, so a
  // caller adding several rows has to count on from the answer itself.
  return highest.empty() ? 1 : NumberOf(highest) + 1;
}

void RequireNoOtherOwner(Database& db, const std::string& list, const std::string& op) {
  const DataPacket found =
      db.Query("SELECT CDOPERADOR FROM LISTARETI WHERE IDLISTA = :IDLISTA", {{"IDLISTA", list}});
  // A list that does not exist passes here, whereas RequireList refuses it.
  if (found.RowCount() > 0 && TextAt(found, 0, "CDOPERADOR") != op)
    throw EServerError(ErrorText(ErrorCode::ListOfOtherOperator, {list}));
}

// Builds text only: the statement that uses it has to bind :OP, and `column` has to be a column
// name fixed in the code.
std::string OwnListsOnly(std::string_view column) {
  return std::string(column) + " IN (SELECT L.IDLISTA FROM LISTARETI L WHERE L.CDOPERADOR = :OP)";
}

std::string HighestRowNumber(Database& db, const std::string& branch, TDateTime day) {
  long long highest = 0;
  for (const char* table : {"TMPRETGERAL", "TMPRATGERAL", "RETGERAL"}) {
    const DataPacket found = db.Query(std::string("SELECT MAX(NRRETGERAL) AS NR FROM ") + table +
                                          " WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DIA",
                                      {{"CDFILIAL", branch}, {"DIA", day}});
    // A table whose answer is not a 10-digit text counts as 0, so 7, nothing and 12 give 12.
    highest = std::max(highest, NumberOf(TextAt(found, 0, "NR")));
  }
  return highest == 0 ? std::string() : RowNumber(highest);
}

void AddDetailRows(ResultText& answer, Database& db, const std::string& list) {
  answer.AddLayoutRows(db, "cdsRetGeral", RowsQuery(kDetailTable), {{"IDLISTA", list}});
}

// NRLINHA is numbered afresh by each query, so it orders the lines of one answer but does not
// identify a line in a later one.
void AddGroupedLines(ResultText& answer, Database& db, const std::string& list) {
  answer.AddLayoutRows(db, "cdsRetGeralAgrup", kGroupedQuery, {{"IDLISTA", list}});
}

void AddApportionmentRows(ResultText& answer, Database& db, const std::string& list) {
  answer.AddLayoutRows(db, "cdsRateioGeral", RowsQuery(kApportionmentTable), {{"IDLISTA", list}});
}

}  // namespace rg::app
