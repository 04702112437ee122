// The automatic apportionment of a line over its detail rows, in proportion to each
// row's share of the forecast, and the write of every posted detail row.
#include "host/HostLibrary.h"
#include "server/RetGeralClient.h"
#include "withdrawal/RetGeral.h"
#include "withdrawal/RetGeralSets.h"

namespace rg {
namespace {

double Rounded(double value) {
  return RoundDec(value, 5);
}

}  // namespace

void TfrmRetGeral::Calc_Rateio() {
  // Only the line's own rows: another line of the product, at another place or lot, keeps
  // what it was posted with. A new line has none yet.
  retgeral::FilterScope rows(cdsRetGeral,
                             retgeral::OwnRowsFilter(cdsRetGeralAgrupAux, cdsRetGeralAgrup));
  const double sum = ShareLineOverDetailRows();
  SettleRoundingOnLastDetailRow(sum);
}

double TfrmRetGeral::ShareLineOverDetailRows() {
  TDataSet& line = cdsRetGeralAgrup;
  const auto lineValue = [&line](const char* field) { return line.FieldByName(field).AsFloat(); };
  const auto rowValue = [this](const char* field) {
    return cdsRetGeral.FieldByName(field).AsFloat();
  };
  const auto setRow = [this](const char* field, double value) {
    cdsRetGeral.FieldByName(field).SetAsFloat(value);
  };

  const bool ownsRows = line.State() != TDataSetState::Insert;
  double sum = 0;
  getPosEstDia(medCdFilial.Text, line.FieldByName("CDPRODUTO").AsString(),
               DataProc(FiliProc()) + 1.0, "", "", "", "");
  RejectPositionText();
  const double unitCost = cdsPosEstDia.FieldByName("VRCUSTPROD").AsFloat();

  TField& lineUnitValue = line.FieldByName("VRUNILANCTO");
  for (cdsRetGeral.First(); ownsRows && !cdsRetGeral.Eof(); cdsRetGeral.Next()) {
    const double lineForecast = lineValue("QTPREVISRETI");
    const double percentage = lineForecast > 0 ? rowValue("QTPREVISRETI") * 100 / lineForecast : 0;
    cdsRetGeral.Edit();
    // Each row takes its share of the extra and the returned quantity, also when nothing
    // is consumed: the server sums the rows back into the line.
    setRow("QTEXTRARETI", Rounded(lineValue("QTEXTRARETI") * (percentage / 100)));
    setRow("QTDEVOLVRETI", Rounded(lineValue("QTDEVOLVRETI") * (percentage / 100)));
    if (lineValue("QTRETIRADA") > 0) {
      setRow("QTRETIRADA", Rounded(rowValue("QTPREVISRETI") + rowValue("QTEXTRARETI") -
                                   rowValue("QTDEVOLVRETI")));
      sum += rowValue("QTRETIRADA");
    } else {
      setRow("QTRETIRADA", Rounded(lineValue("QTRETIRADA")));
    }
    cdsRetGeral.FieldByName("CDTIPORETI").SetAsString(line.FieldByName("CDTIPORETI").AsString());
    setRow("VRUNILANCTO", lineUnitValue.AsFloat());
    if (rowValue("QTRETIRADA") > 0) {
      setRow("VRUNILANCTO", unitCost);
      lineUnitValue.SetAsFloat(unitCost);
    } else {
      lineUnitValue.SetAsFloat(0);
    }
    cdsRetGeral.Post();
  }
  return sum;
}

void TfrmRetGeral::SettleRoundingOnLastDetailRow(double sum) {
  const double consumed = cdsRetGeralAgrup.FieldByName("QTRETIRADA").AsFloat();
  const auto rowValue = [this](const char* field) {
    return cdsRetGeral.FieldByName(field).AsFloat();
  };
  const auto setRow = [this](const char* field, double value) {
    cdsRetGeral.FieldByName(field).SetAsFloat(value);
  };
  // Rounding each share leaves the rows a few hundred-thousandths off the line; the
  // last row that consumes anything takes the difference.
  if (sum != 0 && consumed != sum && rowValue("QTRETIRADA") > 0) {
    cdsRetGeral.Edit();
    const double difference = Rounded(consumed - sum);
    if (difference != 0) {
      setRow("QTRETIRADA", Rounded(rowValue("QTRETIRADA") + difference));
      if (rowValue("QTEXTRARETI") != 0)
        setRow("QTEXTRARETI", Rounded(rowValue("QTEXTRARETI") + difference));
      if (rowValue("QTDEVOLVRETI") != 0)
        setRow("QTDEVOLVRETI", Rounded(rowValue("QTDEVOLVRETI") - difference));
    }
    cdsRetGeral.Post();
  }
}

void TfrmRetGeral::cdsRetGeralBeforePost(TDataSet&) {
  Vd_QtdeDevolv();
}

void TfrmRetGeral::cdsRetGeralAfterPost(TDataSet&) {
  // A row the server refused goes again even when this post changed nothing in it.
  const Bookmark current = cdsRetGeral.GetBookmark();
  if (current < 0) return;
  if (cdsRetGeral.ChangeCount() == 0 && unsentDetailRows_.count(current) == 0) return;
  unsentDetailRows_.insert(current);
  const auto text = [this](const char* field) { return cdsRetGeral.FieldByName(field).AsString(); };
  const auto number = [this](const char* field) {
    return Variant(cdsRetGeral.FieldByName(field).AsFloat());
  };
  srv::RetGeralWrite row{.operation = "UPD",
                         .nrRetGeral = text("NRRETGERAL"),
                         .cdFiliCpla = text("CDFILICPLA"),
                         .cdServCpla = text("CDSERVCPLA"),
                         .dtConsPlan = cdsRetGeral.FieldByName("DTCONSPLAN").Value(),
                         .cdProduto = text("CDPRODUTO"),
                         .cdTipoPrat = text("CDTIPOPRAT"),
                         .cdPrato = text("CDPRATO"),
                         .cdFilAuxPrat = text("CDFILAUXPRAT"),
                         .cdTipoReti = cdsRetGeralAgrup.FieldByName("CDTIPORETI").AsString(),
                         .qtPrevisReti = number("QTPREVISRETI"),
                         .qtExtraReti = number("QTEXTRARETI"),
                         .qtDevolvReti = number("QTDEVOLVRETI"),
                         .vrUniLancto = number("VRUNILANCTO"),
                         .qtRetirada = number("QTRETIRADA"),
                         // The withdrawal screen's own code: the server keeps its detail
                         // rows apart from the distribution the apportionment screen confirms.
                         .program = "DIH08000",
                         .cdAlmoxarife = text("CDALMOXARIFE"),
                         .cdLocalEstoq = text("CDLOCALESTOQ"),
                         .nrLoteEstq = text("NRLOTEESTQ"),
                         .nrSubLote = text("NRSUBLOTE")};
  {
    BusyScope busy(this, 1);
    CheckResultServ(srv::SetRetGeral(netRetGeral, row), true, 0);
  }
  // The merge also clears the change of a row refused before; that row stays in
  // unsentDetailRows_, so the next post of its line sends it anew.
  unsentDetailRows_.erase(current);
  cdsRetGeral.MergeChangeLog();
}

}  // namespace rg
