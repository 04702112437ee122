// Opening screen PLA08002: the header of the product line, the rows it starts from, and
// which buttons and menu items it offers in each state of its rows.
#include "apportionment/RatRetGeral.h"
#include "host/HostLibrary.h"
#include "platform/Format.h"

namespace rg {
namespace {

constexpr std::string_view kQuantityFormat = "#,##0.00000";

// Five decimals with grouped thousands: 1234.5 shows as "1,234.50000" where the point is the
// decimal separator.
std::string Quantity(const TDataSet& row, const char* field) {
  return FormatFloat(kQuantityFormat, row.FieldByName(field).AsFloat());
}

// An empty mask shows the code as it is.
std::string Masked(const std::string& mask, const std::string& value) {
  return mask.empty() ? value : FormatMaskText(mask, value);
}

}  // namespace

void TfrmRatRetGeral::FormShow() {
  // Lets the next FormActivate run its opening step once more, so a screen shown again starts from
  // the line it was handed last.
  activatedThisShowing_ = false;
}

void TfrmRatRetGeral::FormActivate() {
  // Returning from a message or a lookup activates the window again; the close step
  // relies on the rows and flags as the person left them.
  if (activatedThisShowing_) return;
  activatedThisShowing_ = true;

  // A screen shown before still has its set open and only needs it emptied; the first time the set
  // must be created. Either way no rows of an earlier line remain.
  if (cdsRatRetGeral.Active())
    cdsRatRetGeral.EmptyDataSet();
  else
    cdsRatRetGeral.CreateDataSet();
  // A new apportionment starts with an empty grid and uses the packet only for the header.
  // Otherwise the packet's rows become the grid's rows.
  if (!boNovoRateio) cdsRatRetGeral.AssignData(cdsRatRetGeralAux);

  const WithdrawalLine& origin = Line();
  medCdFilial.Text = origin.BranchCode();
  edtNmFilial.Text = origin.BranchName();
  depDataInic.SetDate(origin.WithdrawalDay());

  FillHeader();
  // The values are kept in members because cdsRatRetGeralAux is overwritten at the next insert.
  KeepHeaderValues();

  const std::string dishMask = DBPict(1);
  // The same mask goes on the rows and on both dish lookups, the server's and the database's, so a
  // code looks alike in all three.
  cdsRatRetGeral.FieldByName("CDPRATO").EditMask = dishMask;
  cdsPrato.FieldByName("CDPRATO").EditMask = dishMask;
  qryPrato.FieldByName("CDPRATO").EditMask = dishMask;

  // Runs after the rows are loaded, since the buttons depend on whether there are any.
  HabilitaBotoes();
  // Stays false until Vd_Servico accepts a service that works by dish.
  boUsaPrato = false;
  boFechando = false;
}

void TfrmRatRetGeral::FillHeader() {
  // Reads the current record, which has to be the header row that comes first in the packet.
  const TDataSet& header = cdsRatRetGeralAux;
  edtProduto.Text = Masked(DBPict(0), header.FieldByName("CDARVPROD").AsString());
  edtNmProduto.Text = header.FieldByName("NMPRODUTO").AsString();
  edtUnidade.Text = header.FieldByName("SGUNIDADE").AsString();
  edtTipo.Text = header.FieldByName("NMTIPORETI").AsString();
  edtValUnit.Text = Quantity(header, "VRUNILANCTO");
  edtPrevista.Text = Quantity(header, "QTPREVITOTAL");
  edtExtra.Text = Quantity(header, "QTEXTRARETI");
  edtDevolvida.Text = Quantity(header, "QTDEVOLVRETI");
  edtConsumida.Text = Quantity(header, "QTRETITOTAL");
}

void TfrmRatRetGeral::KeepHeaderValues() {
  const TDataSet& header = cdsRatRetGeralAux;
  auto text = [&header](const char* field) { return header.FieldByName(field).AsString(); };
  auto number = [&header](const char* field) { return header.FieldByName(field).AsFloat(); };
  stCdArvProd = text("CDARVPROD");
  stNmProduto = text("NMPRODUTO");
  stSgUnidade = text("SGUNIDADE");
  stCdTipoReti = text("CDTIPORETI");
  stNmTipoReti = text("NMTIPORETI");
  stCdProduto = text("CDPRODUTO");
  vrUniLancto = number("VRUNILANCTO");
  stCdFiliCpla = text("CDFILICPLA");
  dtConsPlan = header.FieldByName("DTCONSPLAN").AsDateTime();
  vrQtPreviTotal = number("QTPREVITOTAL");
  vrQtRetiTotal = number("QTRETITOTAL");
  stCdAlmoxarife = text("CDALMOXARIFE");
  stCdLocalEstoq = text("CDLOCALESTOQ");
  stNrLoteEstq = text("NRLOTEESTQ");
  stNrSubLote = text("NRSUBLOTE");
  // The same QTRETITOTAL as in vrQtRetiTotal, held a second time under its own member.
  vrQtConsumida = number("QTRETITOTAL");
}

// Derives every button from two facts: whether the rows are in browse state and whether there are
// any. While browsing rows, insert, change, delete and search are on and confirm and cancel are
// off; during an edit this is reversed, and sbtRateio stays on in both.
void TfrmRatRetGeral::HabilitaBotoes() {
  const bool browsing = Browsing();
  // Active is tested first because a state change can arrive while the set is closed; a closed set
  // counts as empty.
  const bool empty = !cdsRatRetGeral.Active() || cdsRatRetGeral.IsEmpty();

  sbtIncluir.Enabled = browsing || empty;
  sbtAlterar.Enabled = browsing && !empty;
  sbtExcluir.Enabled = browsing && !empty;
  sbtProcurar.Enabled = browsing && !empty;
  sbtVerificar.Enabled = false;
  sbtCancelar.Enabled = !browsing && !empty;
  sbtConfirmar.Enabled = !browsing && !empty;
  sbtRateio.Enabled = !empty;
  sbtImprimir.Enabled = false;

  // Must come after the buttons are set, since the menu takes its state from them. The item for
  // sbtRateio is set separately on the next line.
  MenuFollowsButtons();
  mnuRateio.Enabled = sbtRateio.Enabled;
}

void TfrmRatRetGeral::dtsPadraoStateChange() {
  HabilitaBotoes();
}

}  // namespace rg
