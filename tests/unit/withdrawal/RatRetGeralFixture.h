/*
 * Wires a test so that its three sources of input can be set separately: replies by method name in
 * server, the person's steps passed to Open, and the data of the withdrawal screen. Open puts the
 * steps into the scripted driver and creates the screen; remote calls made meanwhile collect in
 * calls and messages in lines, which the helpers at the end search. A reply or setting has to be
 * in place before the step that uses it. Tests that open the screen several times clear calls and
 * lines themselves.
 */
#pragma once
// Screen PLA08002 opened as screen PLA08000 opens it: a withdrawal screen with its record
// sets loaded, a scripted server, an in-memory database for the dish lookups, and a
// scripted person whose steps run while the screen is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apportionment/Cli_pla08002.h"
#include "apportionment/RatRetGeral.h"
#include "db/SqliteDatabase.h"
#include "layouts/Layout.h"
#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "tests/unit/host/ScriptedHost.h"
#include "testsupport/ScriptedTransport.h"
#include "testsupport/Transcript.h"
#include "withdrawal/Cli_pla08000.h"
#include "withdrawal/RetGeral.h"

namespace rg::testing {

using Values = std::map<std::string, Variant>;

// A packet of the layout of that name; fields a row does not give are null.
inline Variant Packet(std::string_view layout, const std::vector<Values>& rows) {
  const Layout* found = FindLayout(layout);
  // A misspelled layout name stops the test here instead of yielding a packet without fields.
  if (found == nullptr) throw Exception("no layout " + std::string(layout));
  DataPacket packet(FieldDefsOf(*found));
  for (const Values& values : rows) {
    Row row;
    // Values are laid out in the layout's field order, not the map's. A name the layout does not
    // have is dropped without notice, so a typing error shows up only as a null.
    for (const FieldDef& def : packet.Fields()) {
      auto it = values.find(def.name);
      row.push_back(it != values.end() ? it->second : Variant());
    }
    packet.AddRow(std::move(row));
  }
  return Variant(std::move(packet));
}

// Serves both as the withdrawal screen's date and as the date of the rows, so the two agree.
inline const TDateTime kDay = EncodeDate(2026, 12, 18);

// A distribution row of the product line 10 (consumed 10, forecast 9).
inline Values Distribution(const std::string& number, const std::string& service,
                           const std::string& name, double forecast, double withdrawn,
                           const char* mark = "S") {
  // The totals repeat on each row and match RowA and RowB together: forecast 4 + 5 = 9 and
  // withdrawn 6 + 4 = 10. A test that uses other quantities must keep the sum in mind or set its
  // own total.
  return {
      {"NRRETGERAL", number},  {"CDARVPROD", "01.01.001"}, {"NMPRODUTO", "ARROZ"},
      {"SGUNIDADE", "KG"},     {"CDTIPORETI", "01"},       {"NMTIPORETI", "Normal"},
      {"CDPRODUTO", "10"},     {"QTPREVISRETI", forecast}, {"QTEXTRARETI", 1.0},
      {"QTDEVOLVRETI", 0.0},   {"QTRETIRADA", withdrawn},  {"VRUNILANCTO", 1234.5},
      {"CDFILICPLA", "0001"},  {"DTCONSPLAN", kDay},       {"NRCONSPLAN", "C1"},
      {"CDSERVCPLA", service}, {"NMSERVICO", name},        {"CDNMSERVICO", service + " - " + name},
      {"IDRATEIO", mark},      {"QTPREVITOTAL", 9.0},      {"QTRETITOTAL", 10.0},
      {"CDALMOXARIFE", "01"},  {"CDLOCALESTOQ", "A1"},     {"NRLOTEESTQ", "L7"},
      {"NRSUBLOTE", "1"}};
}

// Row A: lunch, by dish; row B: breakfast, no dish. The packet lists A first, the grid
// orders by service code.
inline Values RowA() {
  // Withdrawn exceeds the forecast by 2, while breakfast stays 1 below its own, so the pair covers
  // both an extra and a return.
  Values row = Distribution("0000000011", "00002", "ALMOCO", 4, 6);
  row["CDTIPOPRAT"] = "01";
  row["NMTIPOPRAT"] = "PRINCIPAL";
  row["CDPRATO"] = "0101";
  row["NMPRATO"] = "FEIJOADA";
  row["CDFILAUXPRAT"] = "0001";
  return row;
}
inline Values RowB() {
  return Distribution("0000000012", "00001", "CAFE", 5, 4);
}

// One remote call as the server received it. The by-reference marks are not kept, only the values.
struct Call {
  std::string method;
  std::vector<Variant> args;
};

class RatRetGeralTest : public ScriptedHost {
 protected:
  // The database, the scripted replies and the transport are ready before the withdrawal screen is
  // created, so whatever it or the unit's startup asks for finds an answer.
  void SetUp() override {
    ScriptedHost::SetUp();
    Host().FiliProc = "0001";
    Host().Operador = "OPER";
    Host().DishLevels = 2;
    // The three dishes differ in CDFILAUXPRAT: 0001 is the branch in use, P stands for any branch,
    // and 0009 is a foreign branch whose dish must be refused.
    db.ExecuteScript(
        "CREATE TABLE TIPOPRAT (CDTIPOPRAT VARCHAR(2), NMTIPOPRAT VARCHAR(15));"
        "INSERT INTO TIPOPRAT VALUES ('01', 'PRINCIPAL'), ('02', 'SOBREMESA');"
        "CREATE TABLE PRATO (CDPRATO VARCHAR(10), CDFILAUXPRAT VARCHAR(4), NMPRATO VARCHAR(40),"
        " CDNVPRATO VARCHAR(1));"
        "INSERT INTO PRATO VALUES ('0101', '0001', 'FEIJOADA', '2'),"
        " ('0102', 'P', 'ARROZ DOCE', '2'), ('0201', '0009', 'OUTRA FILIAL', '2')");
    SetDefaultDatabase(&db);
    ScriptDefaults();
    // Each connection gets a transport of its own, but they share this fixture's calls and server,
    // so the record covers them together and in order.
    SetTransportFactory([this](const TNetConnection&) {
      return std::make_unique<ScriptedTransport>([this](const std::string&,
                                                        const std::string& method,
                                                        const std::vector<RemoteArg>& args) {
        Call call{method, {}};
        for (const RemoteArg& arg : args) call.args.push_back(arg.value);
        // Recorded before the reply is looked up, so a call nobody scripted is still seen.
        calls.push_back(call);
        auto it = server.find(method);
        // A method without a reply answers with a fault, which makes a forgotten script visible
        // instead of passing as an empty result.
        if (it == server.end()) return RemoteReply{Variant::Fault("not scripted"), {}};
        return it->second(call.args);
      });
    });

    withdrawal = TfrmRetGeral::New();
    // The global only borrows the pointer; the fixture owns the screen and clears the global
    // before releasing it.
    Cli_pla08000::frmRetGeral = withdrawal.get();
    withdrawal->medCdFilial.Text = "0001";
    withdrawal->edtNmFilial.Text = "COZINHA CENTRAL";
    withdrawal->depDataInic.SetDate(kDay);
    // The current line has type 03 on purpose: the distribution rows say 01, which lets tests tell
    // where a sent type came from.
    withdrawal->cdsRetGeralAgrup.SetData(Packet("cdsRetGeralAgrup", {{{"CDARVPROD", "01.01.001"},
                                                                      {"CDPRODUTO", "10"},
                                                                      {"CDTIPORETI", "03"},
                                                                      {"QTRETIRADA", 10.0}}}));
    SetApportionmentRule("0");
    withdrawal->cdsRateioGeral.SetData(Packet("cdsRateioGeral", {}));
    Cli_pla08002::UnitStartup();
  }

  // Undoes SetUp from the last step back. The global pointer is cleared before the screen is
  // destroyed, and the transport factory is emptied because its lambda holds this fixture.
  void TearDown() override {
    Cli_pla08002::UnitShutdown();
    Cli_pla08000::frmRetGeral = nullptr;
    withdrawal.reset();
    SetTransportFactory({});
    SetDefaultDatabase(nullptr);
    ScriptedHost::TearDown();
  }

  // Services: breakfast and dinner are one row each, lunch goes by dish.
  void ScriptDefaults() {
    Answer("Vd_PratoPratoGeral", Packet("cdsVdPratoPratoGeral", {{{"QTIDBLOQALTPRA", "0"}}}));
    Answer("GetNrRetGeral", Packet("cdsNrRetGerMax", {{{"NRRETGERAL", "0000000041"}}}));
    Answer("SetRetGeral", Variant(""));
    LockDishes("N");
    // A T in the third argument asks for the whole list, otherwise the second argument must equal
    // a service code. An unknown code yields an empty packet, not a fault.
    server["getServico"] = [](const std::vector<Variant>& args) {
      const std::vector<Values> all = {
          {{"CDSERVFILI", "00001"}, {"NMSERVICO", "CAFE"}, {"IDUTRETIPRAT", "N"}},
          {{"CDSERVFILI", "00002"}, {"NMSERVICO", "ALMOCO"}, {"IDUTRETIPRAT", "S"}},
          {{"CDSERVFILI", "00003"}, {"NMSERVICO", "JANTAR"}, {"IDUTRETIPRAT", "N"}}};
      std::vector<Values> answer;
      for (const Values& service : all)
        if (args[2].ToString() == "T" || service.at("CDSERVFILI") == args[1])
          answer.push_back(service);
      return RemoteReply{Packet("cdsServico", answer), {}};
    };
    // The server admits dish type 01 and dish 0101 for every service.
    server["Vd_TipoPrato"] = [](const std::vector<Variant>& args) {
      std::vector<Values> answer;
      if (args[4].ToString() == "T" || args[3].ToString() == "01")
        answer.push_back({{"CDTIPOPRAT", "01"}, {"NMTIPOPRAT", "PRINCIPAL"}});
      return RemoteReply{Packet("cdsTipoPrat", answer), {}};
    };
    server["Vd_Prato"] = [](const std::vector<Variant>& args) {
      std::vector<Values> answer;
      if (args[5].ToString() == "T" || args[4].ToString() == "0101")
        answer.push_back({{"CDFILAUXPRAT", "0001"}, {"CDPRATO", "0101"}, {"NMPRATO", "FEIJOADA"}});
      return RemoteReply{Packet("cdsPrato", answer), {}};
    };
  }

  // The same result is given for each call, and a later Answer for that method replaces it.
  void Answer(const std::string& method, Variant result) {
    server[method] = [result](const std::vector<Variant>&) { return RemoteReply{result, {}}; };
  }
  // S locks changes of dish type and dish, N leaves them open. Call it before opening the screen.
  void LockDishes(const char* flag) {
    Answer("Vd_PratoPrato", Packet("cdsVdPratoPrato", {{{"IDBLOQALTPRA", flag}}}));
  }
  void SetApportionmentRule(const char* rule) {
    withdrawal->cdsParamPlaneja.SetData(Packet("cdsParamPlaneja", {{{"IDRATEIORETGER", rule}}}));
  }

  // Opens the screen on `rows` (header row first) and runs `play` while it is shown.
  void Open(std::vector<Values> rows, bool novoRateio,
            std::function<void(TfrmRatRetGeral&)> play = {}) {
    // The driver stays in ui after Open returns, so play is captured by value. The form is
    // activated before the person's first step.
    ui.Driver = [play](TForm& form) {
      form.UserActivate();
      // Casting to a reference throws if some other form is shown modally, instead of running the
      // steps on it.
      if (play) play(dynamic_cast<TfrmRatRetGeral&>(form));
    };
    Cli_pla08002::CriaRatRetGeral(*withdrawal, Packet("cdsRatRetGeral", rows), novoRateio, false);
  }
  void OpenOnTwoRows(std::function<void(TfrmRatRetGeral&)> play = {}) {
    Open({RowA(), RowB()}, false, std::move(play));
  }

  // Returns copies in the order sent, so the result stays valid when calls is cleared.
  std::vector<Call> CallsOf(const std::string& method) const {
    std::vector<Call> found;
    for (const Call& call : calls)
      if (call.method == method) found.push_back(call);
    return found;
  }
  bool ShowedError(const std::string& text) const {
    // Compares the whole line, built by the same formatter the messages go through, so a partly
    // matching text does not count.
    return std::find(lines.begin(), lines.end(), MessageLine(MsgDlgType::Error, text)) !=
           lines.end();
  }
  int ErrorCount() const {
    // Counts since lines was last cleared, whatever the texts were.
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.starts_with("error "); }));
  }

  static std::string Text(const TDataSet& set, const char* field) {
    return set.FieldByName(field).AsString();
  }
  static double Number(const TDataSet& set, const char* field) {
    return set.FieldByName(field).AsFloat();
  }
  // Each row's value of `field`, in the set's order.
  static std::vector<std::string> Column(TDataSet& set, const char* field) {
    std::vector<std::string> values;
    // Walks the set itself and leaves its cursor at the end, so select a row again before acting
    // on one.
    for (set.First(); !set.Eof(); set.Next()) values.push_back(set.FieldByName(field).AsString());
    return values;
  }

  // Lives in memory, so each test gets a fresh database that vanishes with the fixture.
  SqliteDatabase db{":memory:"};
  std::map<std::string, std::function<RemoteReply(const std::vector<Variant>&)>> server;
  std::vector<Call> calls;
  std::unique_ptr<TfrmRetGeral> withdrawal;
};

}  // namespace rg::testing
