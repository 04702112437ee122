// Who may call: sign-in, sessions that end or expire, branch rights and the ownership of
// a launch's list. Every refusal leaves the database exactly as it was.
#include <mutex>

#include "appserver/auth/Operators.h"
#include "appserver/auth/Sessions.h"
#include "appserver/rpc/HttpRpcServer.h"
#include "host/NetConnection.h"
#include "host/Session.h"
#include "http/HttpConnection.h"
#include "http/HttpTransport.h"
#include "rpc/RpcEnvelope.h"
#include "tests/unit/appserver/ServerFixture.h"
#include "tests/unit/support/RawHttp.h"

namespace rg::app {
namespace {

// Checks who the application server lets call it and what a refusal leaves behind, first through
// direct calls and then over HTTP. The fixture adds a second operator, OUTRO, with a right to
// branch 0001 only, and the tests act as one operator or another by assigning the shared `token`
// before a call. Tests of refused calls take a Snapshot once their data is in place, make the
// calls, and hand a second Snapshot to ExpectUnchanged. The HTTP tests start a server on a local
// port and follow sessions by counting the rows of SESSAO.
constexpr const char* kOtherSecret = "segredo-da-filial-1";

// What a refused call must not have changed, by query.
using Tables = std::map<std::string, DataPacket>;

// Each result is stored under its own SQL text, so a failed comparison can name the query. The
// ORDER BY clauses fix the row order, without which equal tables could compare as different.
// SESSAO is left out, so signing in between two snapshots does not count as a change.
Tables Snapshot(Database& db) {
  Tables tables;
  // The last two literals have no comma between them and join into one query on POSESTOQ. A comma
  // lost elsewhere in the list would likewise merge two queries into one.
  for (const char* sql :
       {"SELECT * FROM LISTARETI ORDER BY IDLISTA",
        "SELECT * FROM TMPRETGERAL ORDER BY CDFILIAL, DTRETIRADA, NRRETGERAL",
        "SELECT * FROM TMPRATGERAL ORDER BY CDFILIAL, DTRETIRADA, NRRETGERAL",
        "SELECT * FROM RETGERAL ORDER BY CDFILIAL, DTRETIRADA, NRRETGERAL",
        "SELECT * FROM MOVESTOQ ORDER BY CDFILIAL, NRRETGERAL, CDPRODUTO",
        "SELECT * FROM POSESTOQ ORDER BY CDFILIAL, CDPRODUTO, CDALMOXARIFE, CDLOCALESTOQ,"
        " NRLOTEESTQ, NRSUBLOTE"})
    tables.emplace(sql, db.Query(sql));
  return tables;
}

// Both maps must come from Snapshot: `at` throws when a query is missing from `after`. The
// expectation is non-fatal, so one run reports every table that differs.
void ExpectUnchanged(const Tables& before, const Tables& after) {
  for (const auto& [sql, rows] : before)
    EXPECT_TRUE(after.at(sql) == rows) << sql << ": " << rows.RowCount() << " rows before, "
                                       << after.at(sql).RowCount() << " after";
}

class AccessTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so without this test the
    // code below would go on to use a fixture that was never completed.
    if (IsSkipped()) return;
    // An operator of the central kitchen only.
    AddOperator(Db(), "OUTRO", kOtherSecret, {"0001"});
    operToken = token;
  }

  // Returns the new session's token; a test that wants its next calls made as OUTRO assigns it to
  // `token`.
  std::string SignInOther() { return SignIn("OUTRO", kOtherSecret, "0001"); }

  // SetRetGeral's arguments for one row of the demo day.
  std::vector<Variant> RowWrite(const char* op, const std::string& number, const char* branch,
                                const char* program = "DIH08002") {
    // The values are positional, twenty in all, and a shifted one would land in another parameter.
    // The product is fixed at 10. With DEL, an empty `number` asks for the product's rows rather
    // than for a single one.
    return {op,  number, branch, "00001", DemoDay(), "10",    "02", "0000000210", "P", "01",
            0.0, 0.0,    0.0,    4.89,    1.0,       program, "",   "",           "",  ""};
  }

  // Needs OpenDemoDay first, since it looks only at rows of the current `list`. It gives the
  // lowest number there, or an empty text when the list has no rows.
  std::string FirstDetailNumber() {
    const DataPacket rows = Db().Query(
        "SELECT NRRETGERAL FROM TMPRETGERAL WHERE IDLISTA = :L ORDER BY NRRETGERAL", {{"L", list}});
    return TextOf(rows);
  }
  static std::string TextOf(const DataPacket& rows) {
    return rows.RowCount() ? rows.RowAt(0)[0].ToString() : std::string();
  }

  std::string operToken;
};
RETGERAL_BOTH_DATABASES(AccessTest);

// Tries five unusable tokens against four methods, twenty calls in all, with a demo day already
// open so that a call that got through would have rows to change.
TEST_P(AccessTest, CallsWithoutALiveSessionAreRefusedAndStoreNothing) {
  OpenDemoDay();
  const std::string ended = SignIn("OPER", std::string(kDefaultDemoSecret), "0001");
  Server().Handle(ended, std::string(kSessionModule), std::string(kSignOutMethod), {});
  // The session is opened as of 86,400 seconds ago, so the case relies on the default
  // SessionPolicy running out within a day.
  const std::string expired =
      OpenSession(Db(), "OPER", "0001", SessionPolicy{}, UnixNow() - 24 * 3600);
  // The sign-in has to come before DisableOperator: the case is a session that was good when
  // opened and stopped being so when its operator was disabled.
  const std::string disabled = SignInOther();
  DisableOperator(Db(), "OUTRO");
  const std::string number = FirstDetailNumber();
  // Only a missing token reads as NoSession. A token that was given but has no live session behind
  // it reads as SessionGone, whatever the reason.
  const struct {
    const char* what;
    std::string token;
    ErrorCode code;
  } tokens[] = {
      {"none", "", ErrorCode::NoSession},
      {"forged", std::string(64, 'a'), ErrorCode::SessionGone},
      {"ended", ended, ErrorCode::SessionGone},
      {"expired", expired, ErrorCode::SessionGone},
      {"of a disabled operator", disabled, ErrorCode::SessionGone},
  };
  const std::vector<Variant> opening = {"0001", "", DemoDay(), "FORGED", 0.0,   "",
                                        "0001", "", "",        false,    false, false};
  const auto before = Snapshot(Db());
  for (const auto& t : tokens) {
    token = t.token;
    for (const auto& [method, args] : std::vector<std::pair<std::string, std::vector<Variant>>>{
             {"MontaPrevReti", opening},
             {"SetRetGeral", RowWrite("UPD", number, "0001")},
             {"ProDelLista", {list}},
             {"GetParamEstoque", {"0001", "S", "10"}}}) {
      // A try block rather than EXPECT_THROW, because the error's code is checked too. An
      // exception of another type is not caught here and fails the test.
      try {
        Call(method, args);
        ADD_FAILURE() << method << " answered with a token " << t.what;
      } catch (const ENotSignedIn& e) {
        EXPECT_EQ(e.Code(), t.code) << method << ", token " << t.what;
      }
    }
  }
  ExpectUnchanged(before, Snapshot(Db()));
}

// A wrong secret, an unknown operator and an empty secret all give the same BadCredentials. The
// two branch errors appear only in rows whose operator and secret are right.
TEST_P(AccessTest, ASignInNeedsTheRightSecretAnActiveOperatorAndARightToTheBranch) {
  const struct {
    const char *op, *secret, *branch;
    ErrorCode code;
  } cases[] = {
      {"OUTRO", "segredo-errado", "0001", ErrorCode::BadCredentials},
      {"NINGUEM", kOtherSecret, "0001", ErrorCode::BadCredentials},
      {"OUTRO", "", "0001", ErrorCode::BadCredentials},
      {"OUTRO", kOtherSecret, "0002", ErrorCode::BranchAccessDenied},
      {"OUTRO", kOtherSecret, "", ErrorCode::BranchNotGiven},
  };
  for (const auto& c : cases) {
    try {
      SignIn(c.op, c.secret, c.branch);
      ADD_FAILURE() << c.op << " signed in with " << c.secret << " at " << c.branch;
    } catch (const ENotSignedIn& e) {
      EXPECT_EQ(e.Code(), c.code) << c.op << " " << c.secret << " " << c.branch;
    }
  }
  // The same credentials still work after the four refused attempts for OUTRO above, so those
  // attempts did not shut the operator out.
  EXPECT_FALSE(SignInOther().empty());
  ChangeSecret(Db(), "OUTRO", "um-segredo-novo");
  EXPECT_THROW(SignInOther(), ENotSignedIn);
  EXPECT_FALSE(SignIn("OUTRO", "um-segredo-novo", "0001").empty());
  // The five-letter secret is refused when the operator is created, hence EServerError and not the
  // ENotSignedIn of a failed sign-in.
  EXPECT_THROW(AddOperator(Db(), "CURTO", "curto", {"0001"}), EServerError);
  const std::string stored =
      Db().Query("SELECT DSSENHAHASH FROM OPERADOR WHERE CDOPERADOR = 'OUTRO'")
          .RowAt(0)[0]
          .ToString();
  // Searching backwards from position 0 can match only at the start, so this tests a prefix: the
  // column holds an Argon2id hash in its encoded form, not the secret.
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
}

TEST_P(AccessTest, ABranchWithoutARightIsRefusedBeforeTheMethodRuns) {
  token = SignInOther();
  const auto before = Snapshot(Db());
  // The branch that counts sits at a different position in each method. Ins_Reti names 0001 second
  // and 0002 fifth, MontaPrevReti 0002 first and 0001 seventh, and both must be refused for 0002.
  // The blanks around the code passed to GetNrRetGeral must neither avoid the check nor show up in
  // the message.
  const std::pair<std::string, std::vector<Variant>> calls[] = {
      {"MontaPrevReti",
       {"0002", "", DemoDay(), "OUTRO", 0.0, "", "0001", "", "", false, false, false}},
      {"GetParamEstoque", {"0002", "S", "10"}},
      {"GetPosestDia", {"0002", "10", DemoDay() + 1.0, "", "", "", ""}},
      {"SetRetGeral", RowWrite("INS", "0000000099", "0002")},
      {"Ins_Reti", {Variant(DataPacket()), "0001", "OUTRO", "0000000001", "0002", DemoDay()}},
      {"GetNrRetGeral", {" 0002 ", DemoDay()}},
  };
  for (const auto& [method, args] : calls)
    EXPECT_EQ(FaultOf(method, args), "Acesso negado à filial 0002.") << method;
  EXPECT_EQ(FaultOf("UsaLocalizacao", {""}), "Filial não informada.");
  ExpectUnchanged(before, Snapshot(Db()));
  // The counterpart to the refusals: the same session gets an answer for the branch it has a right
  // to.
  EXPECT_EQ(Result("UsaLocalizacao", {"0001"}), Variant(false));
}

// OUTRO has a right to branch 0001, so the branch check lets these calls pass and only the
// ownership of the list can refuse them.
TEST_P(AccessTest, AnotherOperatorsListIsNeitherReadNorChanged) {
  // Opened before `token` changes hands, so `list`, `consumption` and the row number below belong
  // to OPER.
  const VariantArray day = OpenDemoDay();
  const std::string number = FirstDetailNumber();
  token = SignInOther();
  const auto before = Snapshot(Db());
  const std::string mine = "pertence a outro operador";
  const std::pair<std::string, std::vector<Variant>> calls[] = {
      {"ProDelLista", {list}},
      {"ProDelConsPlan", {list, consumption}},
      {"GetRetGeral", {"0001", consumption, list, DemoDay(), "", false}},
      {"Vd_RetGeral", {"0001", list, DemoDay(), 0.0, false}},
      {"Ins_Reti", {day[0], "0001", "OUTRO", list, "0001", DemoDay()}},
      {"MontaPrevReti",
       {"0001", list, DemoDay(), "OUTRO", 0.0, "", "0001", "", "", false, false, false}},
      {"SetRetGeral", RowWrite("UPD", number, "0001")},
      {"SetRetGeral", RowWrite("DEL", number, "0001")},
  };
  for (const auto& [method, args] : calls)
    EXPECT_NE(FaultOf(method, args).find(mine), std::string::npos) << method;
  // Deleting a product's grid line names no row: it reaches only the caller's own lists.
  Result("SetRetGeral", RowWrite("DEL", "", "0001", "DIH08000"));
  // This also covers the DEL without a number just above, which is not refused but must leave
  // OPER's rows of product 10 alone.
  ExpectUnchanged(before, Snapshot(Db()));
}

// Ins_Reti is told branch 0002 and operator FORGED, yet the rows must carry 0001 and OPER, those
// of the signed-in session.
TEST_P(AccessTest, WhatGenerationStoresAsOperatorAndBranchComesFromTheSession) {
  const VariantArray day = OpenDemoDay();
  ASSERT_FALSE(
      Call("Ins_Reti", {day[0], "0002", "FORGED", list, "0001", DemoDay()}, {4}).result.IsFault());
  // With DISTINCT, a single result row proves that all generated rows share one operator and one
  // branch.
  const DataPacket generated = Db().Query("SELECT DISTINCT CDOPERADOR, CDFILIPROC FROM RETGERAL");
  ASSERT_EQ(generated.RowCount(), 1u);
  EXPECT_EQ(generated.RowAt(0), (Row{Variant("OPER"), Variant("0001")}));
  for (const char* sql : {"SELECT CDOPERADOR FROM MOVESTOQ WHERE CDOPERADOR <> 'OPER'",
                          "SELECT CDOPERADOR FROM LISTARETI WHERE CDOPERADOR <> 'OPER'"})
    EXPECT_EQ(Db().Query(sql).RowCount(), 0u) << sql;
}

TEST_P(AccessTest, LaunchesOfSessionsThatEndedOrExpiredAreCleanedUp) {
  const auto launchRows = [this] {
    // UNION drops duplicates, so a launch present in both tables, or with many detail rows, still
    // counts as one row.
    return Db().Query("SELECT IDLISTA FROM TMPRETGERAL UNION SELECT IDLISTA FROM LISTARETI");
  };
  token = SignInOther();
  OpenDemoDay();
  // Saved now because the next OpenDemoDay replaces `list`.
  const std::string kept = list;
  token = SignIn("OPER", std::string(kDefaultDemoSecret), "0001");
  OpenDemoDay();
  // Signing out removes the launch of that session at once, with no sweep; only the one in `kept`
  // remains.
  Server().Handle(token, std::string(kSessionModule), std::string(kSignOutMethod), {});
  ASSERT_EQ(launchRows().RowCount(), 1u);
  EXPECT_EQ(launchRows().RowAt(0)[0], Variant(kept));

  // The other operator's session runs out; the next sweep takes its launch.
  Db().Execute("UPDATE SESSAO SET NREXPIRA = 1 WHERE CDOPERADOR = 'OUTRO'");
  Server().Sweep();
  EXPECT_EQ(launchRows().RowCount(), 0u);
  // The sweep takes the expired session's own row as well as its launch.
  EXPECT_EQ(Db().Query("SELECT IDSESSAO FROM SESSAO WHERE CDOPERADOR = 'OUTRO'").RowCount(), 0u);
}

TEST_P(AccessTest, ListsOfADatabaseFromBeforeSessionsAreSweptAway) {
  Db().ExecuteScript(
      "DROP TABLE LISTARETI; CREATE TABLE LISTARETI (IDLISTA VARCHAR(10) NOT NULL PRIMARY KEY,"
      " IDCONSPLAN VARCHAR(10) NOT NULL, CDFILIAL VARCHAR(4) NOT NULL,"
      " DTRETIRADA TIMESTAMP NOT NULL, CDOPERADOR VARCHAR(10) NOT NULL)");
  // The old layout has no column for a session, so this list has an operator but no session that
  // could keep it alive.
  Db().Execute("INSERT INTO LISTARETI VALUES ('0000000077', '0000000077', '0001', :DIA, 'OPER')",
               {{"DIA", DemoDay()}});
  // Built after the table was replaced, so that this server meets the old layout from its start.
  ApplicationServer upgraded(Db());
  upgraded.Sweep();
  EXPECT_EQ(Db().Query("SELECT IDLISTA FROM LISTARETI").RowCount(), 0u);
}

TEST_P(AccessTest, OverHttpTheConnectionSignsInAndACallWithoutASessionAnswers401) {
  std::mutex logged;
  std::string accessLog;
  HttpRpcServerOptions options;
  // The lock is there because the server may call this from its own threads. The log and the mutex
  // are declared before `http`, so they outlive it.
  options.accessLog = [&](const std::string& line) {
    std::lock_guard lock(logged);
    accessLog += line + "\n";
  };
  HttpRpcServer http(Server(), options);
  const int port = http.Start();
  HttpConnection bare("127.0.0.1", port, std::chrono::seconds(2));
  const std::string call =
      EncodeRequest(1, std::string(srv::kRetGeralModule), "UsaLocalizacao", {{Variant("0001")}});
  const HttpReply refused = bare.Post("/rpc", call, std::chrono::seconds(5));
  EXPECT_EQ(refused.status, 401);
  EXPECT_NE(std::string(refused.body).find("Sessão não iniciada"), std::string::npos);
  // HTTP asks every 401 to name the scheme a client authenticates by.
  EXPECT_NE(test::RawExchange(port, call).find("\r\nWWW-Authenticate: Bearer\r\n"),
            std::string::npos);

  // The factory and Host() are shared by the whole process. Both are reset at the end of the test,
  // or later tests would inherit the HTTP transport and these credentials.
  SetTransportFactory([](const TNetConnection&) { return std::make_unique<HttpTransport>(); });
  Host().Operador = "OPER";
  Host().FiliProc = "0001";
  Host().Secret = "não é esta";
  TNetConnection net("netRetGeral");
  net.ServerName = srv::kRetGeralModule;
  net.Host = "127.0.0.1";
  net.Port = port;
  EXPECT_THROW(net.Open(), ENotSignedIn);
  Host().Secret = kDefaultDemoSecret;
  const auto sessions = [this] { return Db().Query("SELECT IDSESSAO FROM SESSAO").RowCount(); };
  // Counted after the refused Open, so the difference below measures the successful one alone.
  const size_t before = sessions();
  net.Open();
  EXPECT_EQ(sessions(), before + 1);
  EXPECT_EQ(net.AppServer().Call("UsaLocalizacao", {"0002"}), Variant(true));
  net.Close();
  EXPECT_EQ(sessions(), before);
  // Stopped before the log is examined, because the checks below read it without taking the lock.
  http.Stop();
  // The log names who called, and never a secret or a token.
  EXPECT_NE(accessLog.find(" - PLA08000.rdmRetGeral.UsaLocalizacao "), std::string::npos)
      << accessLog;
  // A call made in a session is logged under its operator, where the refused one above shows a
  // dash.
  EXPECT_NE(accessLog.find(" OPER PLA08000.rdmRetGeral.UsaLocalizacao "), std::string::npos)
      << accessLog;
  EXPECT_EQ(accessLog.find(kDefaultDemoSecret), std::string::npos) << accessLog;
  EXPECT_EQ(accessLog.find("Bearer"), std::string::npos) << accessLog;
  SetTransportFactory({});
  Host() = HostSession{};
}

// A client that has not signed in cannot make the server take a large body: it is
// refused on the head alone, before a byte of the body has come; from a live session
// the same request is read and answered.
TEST_P(AccessTest, OverHttpALargeRequestIsReadOnlyFromALiveSession) {
  HttpRpcServer http(Server());
  const int port = http.Start();
  // 2u << 20 adds 2,097,152 blanks after the encoded request, making it large without changing
  // what it asks.
  const std::string call =
      EncodeRequest(1, std::string(srv::kRetGeralModule), "UsaLocalizacao", {{Variant("0002")}}) +
      std::string(2u << 20, ' ');
  const std::string head =
      "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(call.size()) + "\r\n";
  // Only the head is sent, though it announces the full length. An answer therefore shows that the
  // server did not wait for the body.
  for (const std::string& authorization : {std::string(), BearerValue(std::string(64, 'a'))}) {
    const std::string refused =
        test::RawSend(port, head + "Authorization: " + authorization + "\r\n\r\n");
    EXPECT_EQ(refused.rfind("HTTP/1.1 401 ", 0), 0u) << refused;
    EXPECT_NE(refused.find("\r\nWWW-Authenticate: Bearer\r\n"), std::string::npos);
  }
  const std::string answered =
      test::RawExchange(port, call, "Authorization: " + BearerValue(token) + "\r\n");
  EXPECT_EQ(answered.rfind("HTTP/1.1 200 ", 0), 0u) << answered.substr(0, 200);

  // The client asks before it sends such a body, so a session gone meanwhile reads as
  // that, not as a connection that dropped in the middle of the request.
  HttpTransport client;
  client.Connect("127.0.0.1", port);
  client.SignIn({"OPER", std::string(kDefaultDemoSecret), "0001"});
  // 24u << 20 is 25,165,824 characters, passed as a branch code. The fault expected next is the
  // method's own answer, which shows that the whole body was read.
  const std::vector<RemoteArg> large = {{Variant(std::string(24u << 20, 'x'))}};
  EXPECT_TRUE(
      client.Call(std::string(srv::kRetGeralModule), "UsaLocalizacao", large).result.IsFault())
      << "read and answered: no such branch";
  Db().Execute("DELETE FROM SESSAO");
  EXPECT_THROW(client.Call(std::string(srv::kRetGeralModule), "UsaLocalizacao", large),
               ENotSignedIn);
}

// A screen's three connections sign in alike: the first opens the session, the others
// take it, and it ends with the last of them. Other credentials sign in on their own.
TEST_P(AccessTest, OverHttpConnectionsSigningInAlikeShareOneSessionUntilTheLastCloses) {
  HttpRpcServer http(Server());
  const int port = http.Start();
  const auto sessions = [this] { return Db().Query("SELECT IDSESSAO FROM SESSAO").RowCount(); };
  const size_t before = sessions();
  const Credentials oper{"OPER", std::string(kDefaultDemoSecret), "0001"};
  const auto call = [](HttpTransport& t) {
    return t.Call(std::string(srv::kRetGeralModule), "UsaLocalizacao", {{Variant("0002")}}).result;
  };
  HttpTransport first, second, other;
  for (HttpTransport* t : {&first, &second, &other}) t->Connect("127.0.0.1", port);
  first.SignIn(oper);
  second.SignIn(oper);
  EXPECT_EQ(sessions(), before + 1);
  EXPECT_THROW(other.SignIn({"OPER", "não é esta", "0001"}), ENotSignedIn);
  other.SignIn({"OPER", std::string(kDefaultDemoSecret), "0002"});
  // Two sessions and not three: the sign-in with the wrong secret neither opened one nor borrowed
  // the one that `first` and `second` share.
  EXPECT_EQ(sessions(), before + 2);

  first.Disconnect();
  EXPECT_EQ(sessions(), before + 2) << "the second connection still holds the session";
  EXPECT_EQ(call(second), Variant(true));
  second.Disconnect();
  EXPECT_EQ(sessions(), before + 1);
  // A second sign-in replaces the connection's session: refused, it leaves none behind.
  EXPECT_THROW(other.SignIn({"OPER", "não é esta", "0002"}), ENotSignedIn);
  // The count falls from before + 1 to before, so the connection's earlier session ended even
  // though the new sign-in was refused.
  EXPECT_EQ(sessions(), before);
  other.Disconnect();
}

// Once the server has let a session go, a connection signing in opens a new one rather
// than take the token the others still hold.
TEST_P(AccessTest, OverHttpASessionTheServerLetGoIsNotLentToTheNextConnection) {
  HttpRpcServer http(Server());
  const int port = http.Start();
  const Credentials oper{"OPER", std::string(kDefaultDemoSecret), "0001"};
  const auto call = [](HttpTransport& t) {
    return t.Call(std::string(srv::kRetGeralModule), "UsaLocalizacao", {{Variant("0002")}}).result;
  };
  HttpTransport holder, later;
  holder.Connect("127.0.0.1", port);
  holder.SignIn(oper);
  // Removes the session on the server only; `holder` still keeps its token and learns of the loss
  // from the refused call that follows.
  Db().Execute("DELETE FROM SESSAO");
  EXPECT_THROW(call(holder), ENotSignedIn);
  later.Connect("127.0.0.1", port);
  later.SignIn(oper);
  EXPECT_EQ(call(later), Variant(true));
  holder.Disconnect();
  EXPECT_EQ(call(later), Variant(true)) << "the old token's last holder ends no other session";
  later.Disconnect();
}

}  // namespace
}  // namespace rg::app
