#pragma once
// The launch's temporary withdrawal as the methods share it: the list that owns it and
// its row numbers.
#include <string>
#include <string_view>

#include "appserver/auth/CallSession.h"
#include "platform/DataPacket.h"
#include "sql/Database.h"

namespace rg::app {

// Temporary detail rows and temporary apportionment rows share one set of columns.
inline constexpr std::string_view kDetailTable = "TMPRETGERAL";
inline constexpr std::string_view kApportionmentTable = "TMPRATGERAL";
inline constexpr std::string_view kGeneratedTable = "RETGERAL";

// Raises EServerError unless the branch is registered.
void RequireBranch(Database& db, const std::string& branch);

struct ListKeys {
  std::string list;
  std::string consumption;
};

// Opens the launch's list for branch and day: an empty list key gets a new number, an
// empty consumption key takes the list's. A key already used for another branch or day,
// or by another operator, is refused. The list belongs to the session's operator and
// lasts as long as the session that last opened it. Answers whether the list was new.
bool OpenList(Database& db, const std::string& branch, TDateTime day, const CallSession& session,
              ListKeys& keys);
// Raises EServerError unless the list exists and belongs to branch, day and operator.
void RequireList(Database& db, const std::string& list, const std::string& branch, TDateTime day,
                 const std::string& op);
// Raises EServerError when the list exists and belongs to another operator.
void RequireNoOtherOwner(Database& db, const std::string& list, const std::string& op);
// The condition that keeps a statement to the rows whose list key `column` is one of
// operator :OP's lists.
std::string OwnListsOnly(std::string_view column);

// The day's numbering and the branch's stock change one writer at a time: the branch's
// row in CTRLGERACAO stays locked until the transaction ends, so an assembly or a
// generation in this process or another waits for the one before it and then sees what
// that one stored. Call it inside the transaction, before reading numbers or stock.
void TakeBranchTurn(Database& db, const std::string& branch);

// Row numbers are 10-digit texts per branch and day, shared by the temporary and the
// generated rows so that one number never means two rows.
std::string HighestRowNumber(Database& db, const std::string& branch, TDateTime day);
// The number after the highest in use for the day; RowNumber refuses one past 10 digits.
long long NextRowNumber(Database& db, const std::string& branch, TDateTime day);
std::string RowNumber(long long value);

}  // namespace rg::app
