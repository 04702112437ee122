// Which buttons and menu items screen PLA08000 offers in each state of its grid lines.
#include "withdrawal/RetGeral.h"

namespace rg {

void TfrmRetGeral::dtsPadraoStateChange() {
  TfrmPadraoSortGrid::dtsPadraoStateChange();
  const TDataSetState state = cdsRetGeralAgrup.State();
  const bool editing = state == TDataSetState::Edit || state == TDataSetState::Insert;
  const bool browsingLines = !editing && !cdsRetGeralAgrup.IsEmpty();

  sbtIncluir.Enabled = !editing && boRateioManual;
  sbtAlterar.Enabled = browsingLines;
  sbtProcurar.Enabled = browsingLines;
  sbtVerificar.Enabled = !editing;
  sbtConfirmar.Enabled = editing;
  sbtCancelar.Enabled = editing;
  sbtAutomatico.Enabled = sbtAlterar.Enabled;
  // Not the state the button had before the edit: the line may be another one by now.
  sbtExcluir.Enabled = DeleteAllowed();
  sbtImprimir.Enabled = false;
  mnuListagem.Enabled = false;
  mnuConfigImpressora.Enabled = false;

  MenuFollowsButtons();
  mnuAutomatico.Enabled = sbtAutomatico.Enabled;
}

}  // namespace rg
