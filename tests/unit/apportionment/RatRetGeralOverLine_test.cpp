// Screen PLA08002 over a fake withdrawal line, in a program that links nothing of the
// withdrawal screen: what it reads from the line and what a confirmed close gives back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apportionment/Cli_pla08002.h"
#include "apportionment/RatRetGeral.h"
#include "platform/DataPacket.h"
#include "tests/unit/apportionment/FakeWithdrawalLine.h"
#include "tests/unit/host/ScriptedHost.h"
#include "testsupport/ScriptedTransport.h"

namespace rg::testing {
namespace {

// One distribution row of the handed packet; the place and lot come padded, as
// fixed-length fields do.
Row DistributionRow(const Layout& layout, const std::string& number, const std::string& service,
                    double withdrawn) {
  // Type "01" here differs from the line's own "03", which lets the test tell whose type is
  // written.
  const std::map<std::string, Variant> values = {{"NRRETGERAL", number},
                                                 {"CDARVPROD", "01.01.001"},
                                                 {"NMPRODUTO", "ARROZ"},
                                                 {"SGUNIDADE", "KG"},
                                                 {"CDTIPORETI", "01"},
                                                 {"CDPRODUTO", "10"},
                                                 {"QTPREVISRETI", 5.0},
                                                 {"QTEXTRARETI", 0.0},
                                                 {"QTDEVOLVRETI", 0.0},
                                                 {"QTRETIRADA", withdrawn},
                                                 {"VRUNILANCTO", 1.5},
                                                 {"CDFILICPLA", "0001"},
                                                 {"DTCONSPLAN", EncodeDate(2026, 12, 18)},
                                                 {"CDSERVCPLA", service},
                                                 {"IDRATEIO", "S"},
                                                 {"QTPREVITOTAL", 10.0},
                                                 {"QTRETITOTAL", 10.0},
                                                 {"CDALMOXARIFE", "01  "},
                                                 {"CDLOCALESTOQ", "A1   "},
                                                 {"NRLOTEESTQ", "L7 "},
                                                 {"NRSUBLOTE", "1 "}};
  Row row;
  // A packet row is positional, so the values are put in the layout's field order; a field without
  // an entry in the map becomes an empty Variant.
  for (const FieldDef& def : FieldDefsOf(layout)) {
    auto it = values.find(def.name);
    row.push_back(it != values.end() ? it->second : Variant());
  }
  return row;
}

// Runs the apportionment screen against scripted parts: ScriptedHost supplies the host, the
// transport answers in place of a server, and line stands for the caller. The transport notes the
// withdrawal type of each SetRetGeral in writtenTypes.
class RatRetGeralOverLineTest : public ScriptedHost {
 protected:
  void SetUp() override {
    ScriptedHost::SetUp();
    Host().DishLevels = 2;
    // Set before the connection opens below, since the transport comes from this factory.
    SetTransportFactory([this](const TNetConnection&) {
      return std::make_unique<ScriptedTransport>([this](const std::string&,
                                                        const std::string& method,
                                                        const std::vector<RemoteArg>& args) {
        // Any other method gets a fault, so a call the test did not foresee does not pass as a
        // success.
        if (method != "SetRetGeral") return RemoteReply{Variant::Fault("not scripted"), {}};
        // Argument 9, counted from 0, is the withdrawal type.
        writtenTypes.push_back(args[9].value.ToString());
        return RemoteReply{Variant(""), {}};
      });
    });
    line.server.Open();
    Cli_pla08002::UnitStartup();
  }
  void TearDown() override {
    Cli_pla08002::UnitShutdown();
    line.server.Close();
    // The factory's lambda holds this, so it is removed before the fixture is destroyed.
    SetTransportFactory({});
    ScriptedHost::TearDown();
  }

  Variant TwoRows() const {
    const Layout& layout = *FindLayout("PLA08002.cdsRatRetGeral");
    DataPacket packet(FieldDefsOf(layout));
    // The withdrawn 6 and 4 add up to the 10 that both rows carry in QTRETITOTAL.
    packet.AddRow(DistributionRow(layout, "0000000011", "00002", 6));
    packet.AddRow(DistributionRow(layout, "0000000012", "00001", 4));
    return Variant(std::move(packet));
  }

  FakeWithdrawalLine line;
  std::vector<std::string> writtenTypes;
};

TEST_F(RatRetGeralOverLineTest, AConfirmedCloseHandsTheRowsBackToTheLineWithTrimmedLocations) {
  // Differs from the fake's default name, so the check below proves that the screen read it from
  // the line.
  line.branchName = "FILIAL DE TESTE";
  // The driver acts as the person at the screen: it activates the form, reads its header and
  // closes it. The cast to a reference throws if another form appears.
  ui.Driver = [&](TForm& form) {
    form.UserActivate();
    auto& screen = dynamic_cast<TfrmRatRetGeral&>(form);
    EXPECT_EQ(screen.medCdFilial.Text, "0001");
    EXPECT_EQ(screen.edtNmFilial.Text, "FILIAL DE TESTE");
    EXPECT_EQ(screen.depDataInic.GetDate(), line.day);
    EXPECT_TRUE(screen.UserClose());
  };
  Cli_pla08002::CriaRatRetGeral(line, TwoRows(), false, false);

  // confirmed starts empty, so this also fails if the screen never reported back, for instance
  // because the driver did not run.
  EXPECT_EQ(line.confirmed, std::optional<bool>(true));
  EXPECT_EQ(writtenTypes, (std::vector<std::string>{"03", "03"})) << "the line's own type";
  ASSERT_EQ(line.rows.RecordCount(), 2);
  // The padding must be gone: "A1   " in the packet is "A1" in the line's set.
  for (line.rows.First(); !line.rows.Eof(); line.rows.Next()) {
    EXPECT_EQ(line.rows.FieldByName("CDALMOXARIFE").AsString(), "01");
    EXPECT_EQ(line.rows.FieldByName("CDLOCALESTOQ").AsString(), "A1");
    EXPECT_EQ(line.rows.FieldByName("NRLOTEESTQ").AsString(), "L7");
    EXPECT_EQ(line.rows.FieldByName("NRSUBLOTE").AsString(), "1");
  }
}

}  // namespace
}  // namespace rg::testing
