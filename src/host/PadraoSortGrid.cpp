/*
 * Wires a grid screen's buttons, menu items, grid keys and data source to virtual handlers, and
 * keeps their enabled states in step with the record state. The constructor stores closures that
 * call the handlers later, so a derived override is reached although the base class did the
 * wiring. State changes of dtsPadrao pass through dtsPadraoStateChange to ApplyRecordState, which
 * sets the buttons and then copies their states to the menu. The click handlers look up the data
 * set again each time, because they can also be called without a click.
 */
#include "host/PadraoSortGrid.h"

#include "host/HostLibrary.h"
#include "host/Session.h"
#include "host/StandardMessages.h"

namespace rg {
namespace {

constexpr const char* kDeletionKey = "Conf_Exclusao";
constexpr const char* kNothingToSearchKey = "Sem_Registros";

bool IsEditing(TDataSetState state) {
  return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

}  // namespace

TfrmPadraoSortGrid::TfrmPadraoSortGrid(std::string name) : TForm(std::move(name)) {
  // Copies the session's lines, so a catalogue the host installs later does not reach a screen
  // already built.
  msgMensagensPadroes.Lines = Host().StandardMessages;
  // Bound here rather than in FormCreate, so a screen that replaces FormCreate still
  // has a working grid.
  dbgPadrao.SetDataSource(&dtsPadrao);
  WireToolbar();
  WireGrid();
}

TfrmPadraoSortGrid::~TfrmPadraoSortGrid() {
  dbgPadrao.SetDataSource(nullptr);
}

void TfrmPadraoSortGrid::WireToolbar() {
  sbtIncluir.OnClick = mnuIncluir.OnClick = [this] { sbtIncluirClick(); };
  sbtAlterar.OnClick = mnuAlterar.OnClick = [this] { sbtAlterarClick(); };
  sbtExcluir.OnClick = mnuExcluir.OnClick = [this] { sbtExcluirClick(); };
  sbtProcurar.OnClick = mnuProcurar.OnClick = [this] { sbtProcurarClick(); };
  sbtVerificar.OnClick = mnuVerificar.OnClick = [this] { sbtVerificarClick(); };
  sbtConfirmar.OnClick = mnuConfirmar.OnClick = [this] { sbtConfirmarClick(); };
  sbtCancelar.OnClick = mnuCancelar.OnClick = [this] { sbtCancelarClick(); };
  sbtImprimir.OnClick = mnuListagem.OnClick = [this] { sbtImprimirClick(); };
  sbtAjuda.OnClick = [this] { sbtAjudaClick(); };
  sbtFechar.OnClick = [this] { sbtFecharClick(); };
  mnuConfigImpressora.OnClick = [this] { mnuConfigImpressoraClick(); };
}

void TfrmPadraoSortGrid::WireGrid() {
  dbgPadrao.OnKeyDown = [this](TDBSortGrid&, int& key, ShiftState shift) {
    dbgPadraoKeyDown(key, shift);
  };
  dbgPadrao.OnKeyPress = [this](TDBSortGrid&, char32_t& key) { dbgPadraoKeyPress(key); };
  dbgPadrao.OnDeleteRecord = [this](TDBSortGrid&) {
    // The grid's own delete shortcut does not pass through the button, so the button's state is
    // checked here; without that, a delete could start while a record is being edited.
    if (sbtExcluir.Enabled) sbtExcluirClick();
  };
  dtsPadrao.OnStateChange = [this](TDataSource&) { dtsPadraoStateChange(); };
}

std::string TfrmPadraoSortGrid::ScreenCode() const {
  return lblCodTela.Caption.empty() ? Name() : lblCodTela.Caption;
}

void TfrmPadraoSortGrid::FormCreate() {
  const TDataSet* set = dtsPadrao.DataSet();
  // Without a data set the state counts as Inactive, which leaves Fechar enabled and the editing
  // buttons disabled.
  ApplyRecordState(set != nullptr ? set->State() : TDataSetState::Inactive,
                   set == nullptr || !set->Active() || set->IsEmpty());
}

void TfrmPadraoSortGrid::FormClose(TCloseAction& action) {
  action = TCloseAction::caHide;
}

void TfrmPadraoSortGrid::dbgPadraoKeyDown(int& key, ShiftState shift) {
  if (!shift.None()) return;
  // The key is spent even when its button is disabled, so the grid does not insert or
  // refresh behind the toolbar's back. Ctrl+Delete is left to the grid, which calls the
  // deletion only after the derived screen's own key handling had its say.
  if (key == VK_INSERT) {
    if (sbtIncluir.Enabled) sbtIncluirClick();
    key = 0;
  } else if (key == VK_F5) {
    if (sbtVerificar.Enabled) sbtVerificarClick();
    key = 0;
  }
}

void TfrmPadraoSortGrid::dbgPadraoKeyPress(char32_t& key) {
  if (key != U'\r') return;
  // A negative answer means no visible column follows, so Enter on the last one closes the cell
  // editor instead of moving.
  const int next = dbgPadrao.NextVisibleColumn(dbgPadrao.SelectedIndex(), 1);
  if (next >= 0) {
    dbgPadrao.SetSelectedIndex(next);
  } else {
    dbgPadrao.HideEditor();
  }
  key = 0;
}

void TfrmPadraoSortGrid::dtsPadraoStateChange() {
  const TDataSet* set = dtsPadrao.DataSet();
  const TDataSetState state = set != nullptr ? set->State() : TDataSetState::Inactive;
  // A missing data set counts as Inactive, so the test stops before set is dereferenced.
  ApplyRecordState(state, state == TDataSetState::Inactive || set->IsEmpty());
}

void TfrmPadraoSortGrid::ApplyRecordState(TDataSetState state, bool empty) {
  const bool editing = IsEditing(state);
  const bool browsing = state == TDataSetState::Browse;
  sbtIncluir.Enabled = browsing;
  sbtAlterar.Enabled = browsing && !empty;
  sbtProcurar.Enabled = browsing && !empty;
  sbtVerificar.Enabled = browsing;
  sbtConfirmar.Enabled = editing;
  sbtCancelar.Enabled = editing;
  sbtFechar.Enabled = !editing;
  // The flag makes the saving happen once per edit. If Delete was enabled, the first call saves
  // true and disables it; a second call while still editing skips this branch, which would
  // otherwise save the false just set. Back in Browse, the saved true is restored.
  if (editing && !deleteHeld_) {
    deleteHeld_ = true;
    deleteEnabledBefore_ = sbtExcluir.Enabled;
    sbtExcluir.Enabled = false;
  } else if (!editing && deleteHeld_) {
    deleteHeld_ = false;
    sbtExcluir.Enabled = deleteEnabledBefore_;
  }
  // Runs last because it copies the final button states, Delete included.
  MenuFollowsButtons();
}

void TfrmPadraoSortGrid::MenuFollowsButtons() {
  mnuIncluir.Enabled = sbtIncluir.Enabled;
  mnuAlterar.Enabled = sbtAlterar.Enabled;
  mnuExcluir.Enabled = sbtExcluir.Enabled;
  mnuProcurar.Enabled = sbtProcurar.Enabled;
  mnuVerificar.Enabled = sbtVerificar.Enabled;
  mnuConfirmar.Enabled = sbtConfirmar.Enabled;
  mnuCancelar.Enabled = sbtCancelar.Enabled;
}

void TfrmPadraoSortGrid::sbtIncluirClick() {
  TDataSet* set = dtsPadrao.DataSet();
  if (set == nullptr) return;
  // Flushes the cell editor while the old record is still current, before Append moves to a new
  // one.
  dbgPadrao.UpdateData();
  set->Append();
}

void TfrmPadraoSortGrid::sbtAlterarClick() {
  // Edit on an empty set inserts; ApplyRecordState keeps the button disabled in that case.
  if (TDataSet* set = dtsPadrao.DataSet()) set->Edit();
}

// A host that gives the screen a catalogue of its own may leave the base screen's keys
// out; the user then still reads a sentence rather than its key.
std::string TfrmPadraoSortGrid::StandardText(std::string_view key) const {
  std::string text = msgMensagensPadroes.Msg(key);
  // Msg answers the key itself when it has no line for it, so equality means the text is missing.
  return text == key ? StandardMessage(key) : text;
}

void TfrmPadraoSortGrid::sbtExcluirClick() {
  TDataSet* set = dtsPadrao.DataSet();
  if (set == nullptr || !set->Active() || set->IsEmpty()) return;
  if (ConfirmYesNo(StandardText(kDeletionKey))) set->Delete();
}

void TfrmPadraoSortGrid::sbtProcurarClick() {
  const TDataSet* set = dtsPadrao.DataSet();
  if (set == nullptr || !set->Active()) return;
  Pesquisar(dtsPadrao, Caption + "|" + StandardText(kNothingToSearchKey), false, true);
}

void TfrmPadraoSortGrid::sbtVerificarClick() {
  TDataSet* set = dtsPadrao.DataSet();
  if (set != nullptr && set->Active()) set->Refresh();
}

void TfrmPadraoSortGrid::sbtConfirmarClick() {
  TDataSet* set = dtsPadrao.DataSet();
  if (set == nullptr || !IsEditing(set->State())) return;
  // What is still in the cell editor belongs to the record being confirmed.
  dbgPadrao.UpdateData();
  set->Post();
}

void TfrmPadraoSortGrid::sbtCancelarClick() {
  TDataSet* set = dtsPadrao.DataSet();
  if (set == nullptr || !IsEditing(set->State())) return;
  // Drops the typed text first, so it cannot be written into the record after Cancel.
  dbgPadrao.DiscardEditor();
  set->Cancel();
}

void TfrmPadraoSortGrid::sbtFecharClick() {
  Close();
}

}  // namespace rg
