// Opening screen PLA08002: the rows and header it starts from, the toolbar in each state
// of its rows, and the activation that must not run twice.
#include "tests/unit/withdrawal/RatRetGeralFixture.h"

namespace rg::testing {
namespace {

TEST_F(RatRetGeralTest, OpensOnTheHandedRowsInServiceOrderWithTheHeaderOfTheFirst) {
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    EXPECT_EQ(Column(screen.cdsRatRetGeral, "CDSERVCPLA"),
              (std::vector<std::string>{"00001", "00002"}));
    EXPECT_EQ(screen.medCdFilial.Text, "0001");
    EXPECT_EQ(screen.edtNmFilial.Text, "COZINHA CENTRAL");
    EXPECT_EQ(screen.depDataInic.GetDate(), kDay);
    EXPECT_EQ(screen.edtProduto.Text, "01.01.001");
    EXPECT_EQ(screen.edtNmProduto.Text, "ARROZ");
    EXPECT_EQ(screen.edtTipo.Text, "Normal");
    // Numbers are shown with five decimals after a comma and dots between thousands, so 1234.5
    // reads 1.234,50000.
    EXPECT_EQ(screen.edtValUnit.Text, "1.234,50000");
    EXPECT_EQ(screen.edtPrevista.Text, "9,00000");
    EXPECT_EQ(screen.edtExtra.Text, "1,00000");
    EXPECT_EQ(screen.edtDevolvida.Text, "0,00000");
    EXPECT_EQ(screen.edtConsumida.Text, "10,00000");
    EXPECT_TRUE(Cli_pla08002::boIdCriado);
  });
}

TEST_F(RatRetGeralTest, ANewApportionmentStartsEmptyWithOnlyInsertOffered) {
  // The one row handed over has blank codes and serves the header alone: its 10 shows up as the
  // consumed quantity, yet the set behind the grid holds no row.
  Open({Distribution("", "", "", 0, 10)}, true, [&](TfrmRatRetGeral& screen) {
    EXPECT_TRUE(screen.cdsRatRetGeral.IsEmpty());
    EXPECT_EQ(screen.edtConsumida.Text, "10,00000");
    EXPECT_TRUE(screen.sbtIncluir.Enabled);
    for (TClickControl* off : std::initializer_list<TClickControl*>{
             &screen.sbtRateio, &screen.mnuRateio, &screen.sbtAlterar, &screen.sbtExcluir,
             &screen.sbtProcurar})
      EXPECT_FALSE(off->Enabled) << off->Name();
    EXPECT_FALSE(screen.UserShortcut("Ctrl+R"));
  });
}

TEST_F(RatRetGeralTest, ButtonsAndMenuFollowTheRowsState) {
  // The flags stand in the order in which the controls are paired below; the two arrays are
  // compared by index, so a new control needs the same place in both.
  struct Case {
    const char* state;
    bool incluir, alterar, excluir, procurar, confirmar, cancelar, rateio;
  };
  const Case cases[] = {
      {"browse", true, true, true, true, false, false, true},
      {"edit", false, false, false, false, true, true, true},
      {"insert", false, false, false, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Each case opens its own screen and puts the data set itself into the state, so the test
    // shows that the controls follow the set and not a click on a button.
    OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
      if (std::string(c.state) == "edit") screen.cdsRatRetGeral.Edit();
      if (std::string(c.state) == "insert") screen.cdsRatRetGeral.Append();
      const std::pair<TButtonFlat*, TMenuItem*> pairs[] = {
          {&screen.sbtIncluir, &screen.mnuIncluir},     {&screen.sbtAlterar, &screen.mnuAlterar},
          {&screen.sbtExcluir, &screen.mnuExcluir},     {&screen.sbtProcurar, &screen.mnuProcurar},
          {&screen.sbtConfirmar, &screen.mnuConfirmar}, {&screen.sbtCancelar, &screen.mnuCancelar},
          {&screen.sbtRateio, &screen.mnuRateio}};
      const bool expected[] = {c.incluir,   c.alterar,  c.excluir, c.procurar,
                               c.confirmar, c.cancelar, c.rateio};
      for (size_t i = 0; i < std::size(pairs); ++i) {
        EXPECT_EQ(pairs[i].first->Enabled, expected[i]) << pairs[i].first->Name();
        EXPECT_EQ(pairs[i].second->Enabled, expected[i]) << pairs[i].second->Name();
      }
      EXPECT_FALSE(screen.sbtVerificar.Enabled);
      EXPECT_FALSE(screen.sbtImprimir.Enabled);
      // Leaves no edited or inserted row pending when the screen closes; in the browse case there
      // is nothing to undo.
      screen.cdsRatRetGeral.Cancel();
    });
  }
}

TEST_F(RatRetGeralTest, ReturningToTheWindowDoesNotReloadTheRows) {
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    screen.cdsRatRetGeral.Edit();
    screen.cdsRatRetGeral.FieldByName("QTRETIRADA").SetAsFloat(3);
    screen.cdsRatRetGeral.Post();
    // A second activation that loaded the handed packet again would put the old quantity back in
    // place of the 3 posted above.
    screen.UserActivate();
    screen.cdsRatRetGeral.First();
    EXPECT_EQ(Number(screen.cdsRatRetGeral, "QTRETIRADA"), 3);
  });
}

TEST_F(RatRetGeralTest, TheLocationFlagChangesNothing) {
  std::vector<std::string> shown[2];
  for (bool usaLocalizacao : {false, true}) {
    // The screen is opened through CriaRatRetGeral directly to reach its last argument, so the
    // driver has to be in place before the call and has to activate the form itself.
    ui.Driver = [&](TForm& form) {
      form.UserActivate();
      auto& screen = dynamic_cast<TfrmRatRetGeral&>(form);
      // The bool is the index: false fills slot 0 and true slot 1.
      shown[usaLocalizacao] = Column(screen.cdsRatRetGeral, "NRRETGERAL");
      shown[usaLocalizacao].push_back(screen.edtConsumida.Text);
    };
    Cli_pla08002::CriaRatRetGeral(*withdrawal, Packet("cdsRatRetGeral", {RowA(), RowB()}), false,
                                  usaLocalizacao);
  }
  EXPECT_EQ(shown[0], shown[1]);
}

}  // namespace
}  // namespace rg::testing
