/*
 * Keeps operators, their secret hashes and their branch rights in OPERADOR and OPERFILI. The
 * functions that change them validate before they write, and write inside a Transaction, so a
 * refused request leaves the rows as they were. Changing a secret or disabling an operator also
 * deletes its rows in SESSAO. ActiveSecretHash and HoldsBranch only read, and serve the sign-in
 * and the branch check of calls.
 */
#include "appserver/auth/Operators.h"

#include "appserver/auth/Secrets.h"
#include "appserver/storage/Rows.h"
#include "platform/Errors.h"

namespace rg::app {
namespace {

void RequireSecret(std::string_view secret) {
  // Counts bytes, not characters: an accented letter in UTF-8 counts as more than one.
  if (secret.size() < kMinSecretLength)
    throw EServerError(ErrorText(ErrorCode::SecretTooShort, {std::to_string(kMinSecretLength)}));
}

void RequireKnown(Database& db, const std::string& code) {
  if (db.Query("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = :OP", {{"OP", code}})
          .RowCount() == 0)
    throw EServerError(ErrorText(ErrorCode::UnknownOperator, {code}));
}

void RequireBranches(Database& db, const std::vector<std::string>& branches) {
  for (const std::string& branch : branches)
    if (db.Query("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = :CDFILIAL", {{"CDFILIAL", branch}})
            .RowCount() == 0)
      throw EServerError(ErrorText(ErrorCode::UnknownBranch, {branch}));
}

void WriteBranches(Database& db, const std::string& code,
                   const std::vector<std::string>& branches) {
  // Replacing starts by deleting, so callers hold a transaction; without it a failure halfway
  // would leave the operator with only part of its branches.
  db.Execute("DELETE FROM OPERFILI WHERE CDOPERADOR = :OP", {{"OP", code}});
  // HoldsBranch sees the rows just inserted, so a repeated branch is stored once: 01, 02, 01 gives
  // two rows.
  for (const std::string& branch : branches)
    if (!HoldsBranch(db, code, branch))
      InsertRow(db, "OPERFILI", {{"CDOPERADOR", code}, {"CDFILIAL", branch}});
}

void EndSessionsOf(Database& db, const std::string& code) {
  db.Execute("DELETE FROM SESSAO WHERE CDOPERADOR = :OP", {{"OP", code}});
}

}  // namespace

void AddOperator(Database& db, const std::string& code, std::string_view secret,
                 const std::vector<std::string>& branches) {
  // Length is in bytes: 1 to 10 pass, 11 is refused.
  if (code.empty() || code.size() > 10) throw EServerError(ErrorCode::OperatorCodeLength);
  RequireSecret(secret);
  RequireBranches(db, branches);
  Transaction transaction(db);
  // Asked inside the transaction that inserts, and before the hash, so a taken code costs no
  // hashing.
  if (db.Query("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = :OP", {{"OP", code}})
          .RowCount() > 0)
    throw EServerError(ErrorText(ErrorCode::OperatorExists, {code}));
  InsertRow(db, "OPERADOR",
            {{"CDOPERADOR", code}, {"DSSENHAHASH", HashSecret(secret)}, {"IDATIVO", "S"}});
  WriteBranches(db, code, branches);
  transaction.Commit();
}

void ChangeSecret(Database& db, const std::string& code, std::string_view secret) {
  RequireSecret(secret);
  RequireKnown(db, code);
  // Hashing is slow on purpose, so it is done before the transaction opens and does not hold it
  // open.
  const std::string hash = HashSecret(secret);
  Transaction transaction(db);
  // IDATIVO goes back to S, so a new secret also re-enables a disabled operator.
  db.Execute("UPDATE OPERADOR SET DSSENHAHASH = :HASH, IDATIVO = 'S' WHERE CDOPERADOR = :OP",
             {{"HASH", hash}, {"OP", code}});
  // In the same transaction, so the new secret and the end of the old sessions take effect
  // together.
  EndSessionsOf(db, code);
  transaction.Commit();
}

void SetBranches(Database& db, const std::string& code, const std::vector<std::string>& branches) {
  RequireKnown(db, code);
  RequireBranches(db, branches);
  Transaction transaction(db);
  WriteBranches(db, code, branches);
  transaction.Commit();
}

void DisableOperator(Database& db, const std::string& code) {
  RequireKnown(db, code);
  Transaction transaction(db);
  // Only the flag changes; the hash and the branches stay. ActiveSecretHash and FindSession both
  // ask for IDATIVO = 'S' and so stop seeing the operator.
  db.Execute("UPDATE OPERADOR SET IDATIVO = 'N' WHERE CDOPERADOR = :OP", {{"OP", code}});
  EndSessionsOf(db, code);
  transaction.Commit();
}

std::optional<std::string> ActiveSecretHash(Database& db, const std::string& code) {
  const DataPacket found = db.Query(
      "SELECT DSSENHAHASH FROM OPERADOR WHERE CDOPERADOR = :OP AND IDATIVO = 'S'", {{"OP", code}});
  if (found.RowCount() == 0) return std::nullopt;
  return TextAt(found, 0, "DSSENHAHASH");
}

bool HoldsBranch(Database& db, const std::string& op, const std::string& branch) {
  // Looks at the rights alone, not at whether the operator is active; SignIn and Call establish
  // that first.
  return db.Query("SELECT CDFILIAL FROM OPERFILI WHERE CDOPERADOR = :OP AND CDFILIAL = :CDFILIAL",
                  {{"OP", op}, {"CDFILIAL", branch}})
             .RowCount() > 0;
}

}  // namespace rg::app
