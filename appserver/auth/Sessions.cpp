/*
 * Keeps sessions as rows of SESSAO keyed by the token's digest, with times in Unix seconds.
 * OpenSession hands the token out once; FindSession digests what a call brings, looks for a live
 * row and moves its expiry on. EndSession removes one row, while SweepSessions removes the expired
 * ones and then the launches left without a session. The time is passed in, so the steps of one
 * sign-in share one instant.
 */
#include "appserver/auth/Sessions.h"

#include "appserver/auth/Secrets.h"
#include "appserver/storage/Rows.h"

namespace rg::app {
namespace {

// A session's expiry is written at most this often, so that a busy client does not
// turn every read into a write.
constexpr int64_t kTouchEverySeconds = 60;

constexpr const char* kOrphanLists =
    "SELECT L.IDLISTA FROM LISTARETI L WHERE NOT EXISTS"
    " (SELECT 1 FROM SESSAO S WHERE S.IDSESSAO = L.IDSESSAO)";

}  // namespace

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string OpenSession(Database& db, const std::string& op, const std::string& branch,
                        const SessionPolicy& policy, int64_t now) {
  const std::string token = NewSessionToken();
  InsertRow(db, "SESSAO",
            {{"IDSESSAO", TokenDigest(token)},
             {"CDOPERADOR", op},
             {"CDFILIPROC", branch},
             {"NRINICIO", now},
             {"NREXPIRA", now + policy.idleLifetime.count()}});
  return token;
}

std::optional<CallSession> FindSession(Database& db, std::string_view token,
                                       const SessionPolicy& policy, int64_t now) {
  if (token.empty()) return std::nullopt;
  const std::string id = TokenDigest(token);
  // Expiry and the operator's state are tested in the one query. A row whose NREXPIRA equals now
  // is already dead, which agrees with the <= in SweepSessions.
  const DataPacket found = db.Query(
      "SELECT S.CDOPERADOR, S.CDFILIPROC, S.NREXPIRA FROM SESSAO S"
      " JOIN OPERADOR O ON O.CDOPERADOR = S.CDOPERADOR"
      " WHERE S.IDSESSAO = :IDSESSAO AND S.NREXPIRA > :AGORA AND O.IDATIVO = 'S'",
      {{"IDSESSAO", id}, {"AGORA", now}});
  if (found.RowCount() == 0) return std::nullopt;
  const int64_t expiry = now + policy.idleLifetime.count();
  // The difference is the time since the expiry was last written. With 28800 seconds of idle
  // lifetime, a call 59 seconds later writes nothing and one at 60 does, so a session may lapse up
  // to 59 seconds short of its full idle time.
  if (expiry - FieldAt(found, 0, "NREXPIRA").ToInt() >= kTouchEverySeconds)
    db.Execute("UPDATE SESSAO SET NREXPIRA = :NREXPIRA WHERE IDSESSAO = :IDSESSAO",
               {{"NREXPIRA", expiry}, {"IDSESSAO", id}});
  return CallSession{id, TextAt(found, 0, "CDOPERADOR"), TextAt(found, 0, "CDFILIPROC")};
}

void EndSession(Database& db, const std::string& id) {
  db.Execute("DELETE FROM SESSAO WHERE IDSESSAO = :IDSESSAO", {{"IDSESSAO", id}});
}

void SweepSessions(Database& db, int64_t now) {
  Transaction transaction(db);
  // The order matters: expired sessions go first, which orphans their launches. Temporary rows go
  // before LISTARETI, because the subquery finds orphans through LISTARETI and would miss them
  // once those rows were gone.
  db.Execute("DELETE FROM SESSAO WHERE NREXPIRA <= :AGORA", {{"AGORA", now}});
  for (const char* table : {"TMPRATGERAL", "TMPRETGERAL"})
    db.Execute(std::string("DELETE FROM ") + table + " WHERE IDLISTA IN (" + kOrphanLists + ")");
  db.Execute(std::string("DELETE FROM LISTARETI WHERE IDLISTA IN (") + kOrphanLists + ")");
  transaction.Commit();
}

}  // namespace rg::app
