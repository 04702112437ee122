/*
 * Opens and checks the lists that own withdrawal rows, and gives out the 10-digit numbers of lists
 * and rows. A list key not yet stored gets a new row; one already stored must match the operator,
 * branch and day. Row numbers come from the highest one stored for a branch and day, so a caller
 * takes the branch's turn first and reads numbers in the same transaction. Nothing here begins or
 * commits that transaction.
 */
#include "appserver/modules/WithdrawalStore.h"

#include <algorithm>
#include <cstdio>

#include "appserver/modules/Packets.h"
#include "appserver/storage/Rows.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

// RowNumber's format spells this width out again and kHighestNumber is its largest value, so the
// three change together.
constexpr size_t kKeyWidth = 10;

constexpr long long kHighestNumber = 9999999999;

// Only 10-digit numbers are stored; anything else counts as none.
long long NumberOf(const std::string& text) {
  // The test also keeps stoll from raising, as ten digits fit a long long: "0000000042" gives 42,
  // while "42" and an empty text give 0.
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
  // With the counter at 7 and 0000000008 already chosen by a caller, the first pass finds 8 taken
  // and the second returns 0000000009.
  for (;;) {
    // Raised before it is read: inside a transaction the updated row stays locked, so the number
    // read next belongs to this caller alone.
    db.Execute("UPDATE CHAVE SET NRULTIMO = NRULTIMO + 1 WHERE NMCHAVE = :NMCHAVE", counter);
    const DataPacket last =
        db.Query("SELECT NRULTIMO FROM CHAVE WHERE NMCHAVE = :NMCHAVE", counter);
    const std::string key = RowNumber(FieldAt(last, 0, "NRULTIMO").ToInt());
    if (db.Query("SELECT IDLISTA FROM LISTARETI WHERE IDLISTA = :IDLISTA", {{"IDLISTA", key}})
            .RowCount() == 0)
      return key;
  }
}

}  // namespace

void RequireBranch(Database& db, const std::string& branch) {
  if (branch.empty()) throw EServerError(ErrorCode::BranchNotGiven);
  if (db.Query("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}})
          .RowCount() == 0)
    throw EServerError(ErrorText(ErrorCode::UnknownBranch, {branch}));
}

std::string RowNumber(long long value) {
  // The format pads but never cuts: 10000000000 would come out 11 characters long and NumberOf
  // would count it as none.
  if (value > kHighestNumber) throw EServerError(ErrorCode::RowNumbersExhausted);
  char text[32];
  std::snprintf(text, sizeof text, "%010lld", value);
  return text;
}

bool OpenList(Database& db, const std::string& branch, TDateTime day, const CallSession& session,
              ListKeys& keys) {
  // Checked before NextListKey, so a refused call uses up no number. Only the upper length counts;
  // a shorter key is taken as it stands.
  if (keys.list.size() > kKeyWidth || keys.consumption.size() > kKeyWidth)
    throw EServerError(ErrorCode::KeyTooLong);
  if (keys.list.empty()) keys.list = NextListKey(db);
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
  // The checks come before the update, so a refused call leaves the list with the session it had.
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
  if (TextAt(found, 0, "CDOPERADOR") != op)
    throw EServerError(ErrorText(ErrorCode::ListOfOtherOperator, {list}));
  // Only the stored date loses its time of day, so `day` must be a whole date or no list would
  // match.
  if (TextAt(found, 0, "CDFILIAL") != branch ||
      DateOf(FieldAt(found, 0, "DTRETIRADA").ToDateTime()) != day)
    throw EServerError(ErrorText(ErrorCode::ListOfOtherBranchOrDay, {list}));
}

void TakeBranchTurn(Database& db, const std::string& branch) {
  const SqlParams key = {{"CDFILIAL", branch}};
  // An update that finds no row locks nothing, so the branch's row has to exist first.
  db.Execute(
      "INSERT INTO CTRLGERACAO (CDFILIAL, NRGERACOES) VALUES (:CDFILIAL, 0)"
      " ON CONFLICT (CDFILIAL) DO NOTHING",
      key);
  db.Execute("UPDATE CTRLGERACAO SET NRGERACOES = NRGERACOES + 1 WHERE CDFILIAL = :CDFILIAL", key);
}

long long NextRowNumber(Database& db, const std::string& branch, TDateTime day) {
  const std::string highest = HighestRowNumber(db, branch, day);
  // A highest of 0000000041 gives 42, and a day without numbers starts at 1.
  return highest.empty() ? 1 : NumberOf(highest) + 1;
}

void RequireNoOtherOwner(Database& db, const std::string& list, const std::string& op) {
  const DataPacket found =
      db.Query("SELECT CDOPERADOR FROM LISTARETI WHERE IDLISTA = :IDLISTA", {{"IDLISTA", list}});
  // Unlike RequireList, a list that does not exist passes.
  if (found.RowCount() > 0 && TextAt(found, 0, "CDOPERADOR") != op)
    throw EServerError(ErrorText(ErrorCode::ListOfOtherOperator, {list}));
}

// The statement that takes this text must bind OP itself; `column` goes into the SQL unquoted.
std::string OwnListsOnly(std::string_view column) {
  return std::string(column) + " IN (SELECT L.IDLISTA FROM LISTARETI L WHERE L.CDOPERADOR = :OP)";
}

std::string HighestRowNumber(Database& db, const std::string& branch, TDateTime day) {
  long long highest = 0;
  for (const char* table : {"TMPRETGERAL", "TMPRATGERAL", "RETGERAL"}) {
    const DataPacket found = db.Query(std::string("SELECT MAX(NRRETGERAL) AS NR FROM ") + table +
                                          " WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DIA",
                                      {{"CDFILIAL", branch}, {"DIA", day}});
    // MAX compares texts, which agrees with the numeric order only because the numbers are
    // zero-padded to one width.
    highest = std::max(highest, NumberOf(TextAt(found, 0, "NR")));
  }
  return highest == 0 ? std::string() : RowNumber(highest);
}

}  // namespace rg::app
