/*
 * Drives a small derived form through simulated clicks, keys and typing, and checks how the base
 * form's toolbar, menu and grid react to the state of its record set. Each test builds the form
 * through the fixture, which also supplies a fresh host session and the transcript that dialogs
 * write to. The buttons follow the set through its data source, so tests change the set directly
 * and then read the Enabled flags. The message catalogue and the scripted answers are put in place
 * before the form is created.
 */
#include "host/PadraoSortGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

// A derived screen as the real ones are built: its own record set on dtsPadrao, its
// columns, and the base's FormCreate run last.
class TfrmTeste : public TfrmPadraoSortGrid {
 public:
  explicit TfrmTeste(int rows = 2) : TfrmPadraoSortGrid("frmTeste"), rows_(rows) {
    lblCodTela.Caption = "TST0001";
    Caption = "Teste";
  }

  void FormCreate() override {
    cdsTeste.AddStringField("CODE", 5);
    cdsTeste.AddFloatField("QTY");
    cdsTeste.AddStringField("FLAG", 1);
    cdsTeste.CreateDataSet();
    // Rows get only a one-letter code, A, B and so on, while QTY and FLAG stay null. With rows at
    // 0 the set is open but empty, which the "browse, empty" case needs.
    for (int i = 0; i < rows_; ++i) {
      cdsTeste.Append();
      cdsTeste.FieldByName("CODE").SetAsString(std::string(1, char('A' + i)));
      cdsTeste.Post();
    }
    // Appending leaves the cursor on the last row; without this the tests would start on B instead
    // of A.
    cdsTeste.First();
    dtsPadrao.SetDataSet(&cdsTeste);
    for (const char* field : {"CODE", "QTY", "FLAG"}) dbgPadrao.Columns().Add(field);
    TfrmPadraoSortGrid::FormCreate();
  }

  // Public so that tests can change the set directly. A member of the derived class is destroyed
  // before those of the base, so dtsPadrao has to cope with a set that dies first.
  TClientDataSet cdsTeste{"cdsTeste"};

 private:
  int rows_;
};

class PadraoTest : public testing::ScriptedHost {
 protected:
  std::unique_ptr<TfrmTeste> Screen(int rows = 2) { return CreateForm<TfrmTeste>(rows); }
};

TEST_F(PadraoTest, ToolbarAndMenuFollowTheRecordState) {
  struct Case {
    const char* name;
    int rows;
    std::function<void(TDataSet&)> act;
    // Together these give each expectation: some buttons need only browse state, others need a row
    // as well, and confirm and cancel need the opposite of browse.
    bool browsing, hasRows;
  };
  const Case cases[] = {
      {"browse", 2, [](TDataSet&) {}, true, true},
      {"browse, empty", 0, [](TDataSet&) {}, true, false},
      {"edit", 2, [](TDataSet& set) { set.Edit(); }, false, true},
      {"insert", 2, [](TDataSet& set) { set.Append(); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = Screen(c.rows);
    c.act(screen->cdsTeste);
    EXPECT_EQ(screen->sbtIncluir.Enabled, c.browsing);
    EXPECT_EQ(screen->sbtAlterar.Enabled, c.browsing && c.hasRows);
    EXPECT_EQ(screen->sbtProcurar.Enabled, c.browsing && c.hasRows);
    EXPECT_EQ(screen->sbtVerificar.Enabled, c.browsing);
    EXPECT_EQ(screen->sbtFechar.Enabled, c.browsing);
    EXPECT_EQ(screen->sbtConfirmar.Enabled, !c.browsing);
    EXPECT_EQ(screen->sbtCancelar.Enabled, !c.browsing);
    // Button and menu item are paired by name, sbt or mnu plus the suffix. Excluir is compared
    // only here, because its own value also depends on the rule of the screen.
    for (const char* name :
         {"Incluir", "Alterar", "Excluir", "Procurar", "Verificar", "Confirmar", "Cancelar"}) {
      const auto* button =
          dynamic_cast<TButtonFlat*>(screen->FindComponent(std::string("sbt") + name));
      const auto* item = dynamic_cast<TMenuItem*>(screen->FindComponent(std::string("mnu") + name));
      ASSERT_TRUE(button && item) << name;
      EXPECT_EQ(item->Enabled, button->Enabled) << name;
    }
  }
}

TEST_F(PadraoTest, TheDeleteButtonIsHeldDuringAnEditAndGivenBackAfterwards) {
  for (const bool screenRule : {true, false}) {
    SCOPED_TRACE(screenRule ? "deletable row" : "row the screen protects");
    auto screen = Screen();
    // Set while browsing, as a screen would for a protected row. The value must be remembered when
    // the edit starts: simply enabling the button on return to browse would fail the pass with
    // false.
    screen->sbtExcluir.Enabled = screenRule;
    screen->cdsTeste.Edit();
    EXPECT_FALSE(screen->sbtExcluir.Enabled);
    screen->cdsTeste.Cancel();
    EXPECT_EQ(screen->sbtExcluir.Enabled, screenRule);
  }
}

TEST_F(PadraoTest, TheStandardDeletionAsksAndDeletesOnlyOnYes) {
  struct Case {
    // Lines have the form key|text. An empty catalogue leaves the built-in sentence, and the last
    // case replaces it.
    std::vector<std::string> catalogue;
    bool yes;
    std::string question;
    int rowsLeft;
  };
  const Case cases[] = {
      {{}, true, "confirm \"Confirma a exclusão do registro?\" -> yes", 1},
      {{}, false, "confirm \"Confirma a exclusão do registro?\" -> no", 2},
      {{"conf_exclusao|Excluir o registro?"}, true, "confirm \"Excluir o registro?\" -> yes", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    Host().StandardMessages = c.catalogue;
    ui.Confirmations = {c.yes};
    // The transcript belongs to the fixture and keeps growing, so the comparison with a single
    // line needs it emptied for each case.
    lines.clear();
    auto screen = Screen();
    // True even when the answer is no: the result tells that the button took the click, not that a
    // row was deleted.
    EXPECT_TRUE(screen->UserClick("sbtExcluir"));
    EXPECT_EQ(lines, std::vector<std::string>{c.question});
    EXPECT_EQ(screen->cdsTeste.RecordCount(), c.rowsLeft);
  }
}

class TfrmExclusaoPropria : public TfrmTeste {
 public:
  // Does not call the base, so no question is asked and no row goes; the counter alone shows that
  // the call arrived.
  void sbtExcluirClick() override { ++deletions; }
  int deletions = 0;
};

TEST_F(PadraoTest, ADerivedDeletionServesTheButtonTheMenuAndCtrlDelete) {
  auto screen = CreateForm<TfrmExclusaoPropria>();
  screen->UserClick("sbtExcluir");
  screen->UserClick("mnuExcluir");
  screen->dbgPadrao.UserKey(VK_DELETE, {.ctrl = true});
  EXPECT_EQ(screen->deletions, 3);

  // The shortcut obeys the button's Enabled flag, so the count stays at 3.
  screen->sbtExcluir.Enabled = false;
  screen->dbgPadrao.UserKey(VK_DELETE, {.ctrl = true});
  EXPECT_EQ(screen->deletions, 3);
  EXPECT_EQ(screen->cdsTeste.RecordCount(), 2);
}

TEST_F(PadraoTest, EnterWritesTheCellAndMovesToTheNextVisibleColumn) {
  auto screen = Screen();
  TDBSortGrid& grid = screen->dbgPadrao;
  // With QTY hidden, Enter on CODE has to go straight to FLAG.
  grid.Columns()[1].SetVisible(false);

  grid.UserType("Z", true);
  grid.UserKey(VK_RETURN, {});
  EXPECT_EQ(grid.SelectedColumn()->FieldName(), "FLAG");
  EXPECT_EQ(screen->cdsTeste.FieldByName("CODE").AsString(), "Z");

  grid.UserType("S", true);
  grid.UserKey(VK_RETURN, {});  // the last column: the cell is written, the column stays
  EXPECT_EQ(grid.SelectedColumn()->FieldName(), "FLAG");
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(screen->cdsTeste.FieldByName("FLAG").AsString(), "S");
}

TEST_F(PadraoTest, InsertKeyAddsARecordThatConfirmPostsWithTheTextInTheCell) {
  auto screen = Screen();
  TDBSortGrid& grid = screen->dbgPadrao;
  grid.UserKey(VK_INSERT, {});
  EXPECT_EQ(screen->cdsTeste.State(), TDataSetState::Insert);
  grid.UserKey(VK_INSERT, {});  // the insert button is disabled while inserting
  EXPECT_EQ(screen->cdsTeste.RecordCount(), 3);

  // No Enter follows, so the text is still in the cell editor when confirm is clicked and must
  // reach CODE before the post.
  grid.UserType("C", false);
  EXPECT_TRUE(screen->UserClick("sbtConfirmar"));
  EXPECT_EQ(screen->cdsTeste.State(), TDataSetState::Browse);
  EXPECT_EQ(screen->cdsTeste.FieldByName("CODE").AsString(), "C");
  // Back in browse state the button is disabled, so a second click is not taken.
  EXPECT_FALSE(screen->UserClick("sbtConfirmar"));
}

TEST_F(PadraoTest, TheCloseButtonHidesTheScreen) {
  auto screen = Screen();
  EXPECT_EQ(screen->ScreenCode(), "TST0001");
  screen->UserClick("sbtFechar");
  EXPECT_TRUE(screen->IsClosed());
  EXPECT_EQ(screen->LastCloseAction(), TCloseAction::caHide);
}

}  // namespace
}  // namespace rg
