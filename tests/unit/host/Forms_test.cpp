/*
 * Drives a small form through the calls that stand for a person's actions (UserClick,
 * UserShortcut, UserClose) and through the direct ones (Create, Close, ShowModal). The form's
 * handlers append a word to events, so a test reads there which handlers ran and in what order,
 * while lines holds what the user was shown. The User calls report an error on screen and answer
 * false; Close lets it reach the caller. A table of shortcut texts and numbers is checked apart,
 * without a form.
 */
#include "host/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Keys.h"
#include "platform/Errors.h"
#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

class TfrmSample : public TForm {
 public:
  TfrmSample() : TForm("frmSample") {
    // The constructor body runs after the member controls below are built, so their handlers can
    // be set here. Button and menu item share one handler, and both therefore log "gravar".
    sbtGravar.OnClick = mnuGravar.OnClick = [this] { events.push_back("gravar"); };
    mnuAutomatico.OnClick = [this] { events.push_back("automatico"); };
    mnuOutro.OnClick = [this] { events.push_back("outro"); };
  }

  void FormCreate() override { events.push_back("create"); }
  void FormShow() override { events.push_back("show"); }
  void FormActivate() override { events.push_back("activate"); }
  void FormClose(TCloseAction& action) override {
    events.push_back("close");
    // Left alone, action keeps the value the form passed in, which the close test later reads back
    // as caHide.
    if (refuseClose) action = TCloseAction::caNone;
    if (failClose) throw EDatabaseError("cannot close now");
  }

  std::vector<std::string> events;
  bool refuseClose = false;
  bool failClose = false;

  TButtonFlat sbtGravar{this, "sbtGravar", "Gravar"};
  TMenuItem mnuOutro{this, "mnuOutro", "&Outro", "&Manutenção", scCtrl | 'A'};
  TMenuItem mnuAutomatico{this, "mnuAutomatico", "R&etirada Automática", "&Manutenção",
                          scCtrl | 'A'};
  TMenuItem mnuGravar{this, "mnuGravar", "&Gravar"};
  TEdit edtNome{this, "edtNome"};
  TDateEditPlus depData{this, "depData"};
};

class FormTest : public testing::ScriptedHost {
 protected:
  // CreateForm already runs FormCreate, so every event list in these tests starts with "create".
  std::unique_ptr<TfrmSample> form = CreateForm<TfrmSample>();
};

TEST(ShortCutTest, TextsAndNumbersMatchThePlatform) {
  struct Case {
    const char* text;
    int shortCut;
  };
  // The number is the modifier bits plus the key code: Ctrl is 16384 and 'A' is 65, which gives
  // 16449.
  const Case cases[] = {
      {"Ctrl+A", 16449},
      {"Ctrl+R", scCtrl | 'R'},
      {"Shift+Ctrl+Del", scShift | scCtrl | VK_DELETE},
      {"F5", VK_F5},
      {"Alt+F12", scAlt | VK_F12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
    // The round trip compares numbers, so the text may come back spelled differently as long as it
    // parses to the same shortcut.
    EXPECT_EQ(TextToShortCut(ShortCutToText(c.shortCut)), c.shortCut);
  }
  EXPECT_EQ(TextToShortCut("ctrl+a"), 16449);
  EXPECT_EQ(TextToShortCut("Hyper+A"), std::nullopt);
  EXPECT_EQ(TextToShortCut("Ctrl+"), std::nullopt);
}

TEST_F(FormTest, CreateFormRunsTheDerivedCreateHandlerOnce) {
  // CreateForm has run the handler already; this second Create must not add another "create".
  form->Create();
  EXPECT_EQ(form->events, std::vector<std::string>{"create"});
}

// A name the form does not have comes from a slip of the caller; it is shown, never
// raised past the dispatcher into whatever delivered the click.
const char* const kInternalErrorLine =
    "exception \"Ocorreu um erro interno e a operação foi interrompida. Tente de novo; se o erro "
    "se repetir, informe o suporte com os detalhes desta mensagem.\"";

TEST_F(FormTest, ClickingRunsEnabledControlsOnly) {
  EXPECT_TRUE(form->UserClick("sbtGravar"));
  form->sbtGravar.Enabled = false;
  EXPECT_FALSE(form->UserClick("sbtGravar"));
  // The menu item has its own Enabled flag, so it still runs the shared handler while the button
  // is disabled.
  EXPECT_TRUE(form->UserClick("mnuGravar"));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(form->UserClick("sbtNenhum"));
  EXPECT_EQ(lines, std::vector<std::string>{kInternalErrorLine});
  EXPECT_EQ(form->events, (std::vector<std::string>{"create", "gravar", "gravar"}));
}

TEST_F(FormTest, AShortcutRunsTheFirstEnabledItemThatCarriesIt) {
  // Two items carry Ctrl+A. With this one disabled the search must go on to mnuAutomatico rather
  // than stop.
  form->mnuOutro.Enabled = false;
  EXPECT_TRUE(form->UserShortcut("Ctrl+A"));
  form->mnuAutomatico.Enabled = false;
  EXPECT_FALSE(form->UserShortcut("Ctrl+A"));
  EXPECT_FALSE(form->UserShortcut("Ctrl+Q"));
  EXPECT_TRUE(lines.empty());
  // Ctrl+Q is a valid shortcut that no item carries, so it only answers false. "Ctrl+Nada" cannot
  // be parsed and is shown as an internal error.
  EXPECT_FALSE(form->UserShortcut("Ctrl+Nada"));
  EXPECT_EQ(lines, std::vector<std::string>{kInternalErrorLine});
  EXPECT_EQ(form->events, (std::vector<std::string>{"create", "automatico"}));
}

TEST_F(FormTest, CloseRespectsTheHandlersAnswerAndPassesItsErrorsOn) {
  form->refuseClose = true;
  form->Close();
  EXPECT_FALSE(form->IsClosed());

  form->refuseClose = false;
  form->failClose = true;
  EXPECT_THROW(form->Close(), EDatabaseError);
  // The same failing handler runs through both ways of closing, and only UserClose adds a line, so
  // exactly one is expected below.
  EXPECT_FALSE(form->UserClose());
  EXPECT_FALSE(form->IsClosed());
  EXPECT_EQ(lines, std::vector<std::string>{"exception \"cannot close now\""});

  form->failClose = false;
  EXPECT_TRUE(form->UserClose());
  EXPECT_TRUE(form->IsClosed());
  EXPECT_EQ(form->LastCloseAction(), TCloseAction::caHide);
  EXPECT_EQ(form->ModalResult, mrCancel);
}

TEST_F(FormTest, ShowModalShowsThenHandsTheFormToTheUisModalLoop) {
  // ShowModal calls the Driver in place of a modal loop, while the form is showing. Closing the
  // form in here is what yields mrCancel below.
  ui.Driver = [this](TForm& shown) {
    EXPECT_EQ(&shown, form.get());
    EXPECT_TRUE(shown.IsShowing());
    shown.UserActivate();
    shown.UserClose();
  };
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_FALSE(form->IsShowing());
  EXPECT_EQ(form->events, (std::vector<std::string>{"create", "show", "activate", "close"}));
}

TEST_F(FormTest, ListingsNameEveryButtonMenuItemAndEditBox) {
  std::vector<std::string> targets;
  for (const TClickControl* control : form->ClickTargets()) targets.push_back(control->Name());
  // Click targets come back in name order: sbtGravar is declared first and listed last.
  EXPECT_EQ(targets,
            (std::vector<std::string>{"mnuAutomatico", "mnuGravar", "mnuOutro", "sbtGravar"}));

  form->edtNome.Text = "ARROZ";
  form->depData.SetDate(EncodeDate(2026, 12, 18));
  std::vector<std::string> edits;
  for (const TCustomEdit* edit : form->Edits())
    edits.push_back(edit->Name() + "=" + edit->DisplayText());
  // Here edtNome precedes depData, as declared, although name order would put depData first. The
  // date edit shows its value as day/month/year.
  EXPECT_EQ(edits, (std::vector<std::string>{"edtNome=ARROZ", "depData=18/12/2026"}));
}

}  // namespace
}  // namespace rg
