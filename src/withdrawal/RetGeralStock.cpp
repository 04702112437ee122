// The stock position of one product on the day, and whether the consumed quantity of
// the current line may leave stock.
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "server/Answers.h"
#include "server/RetGeralClient.h"
#include "withdrawal/Cli_pla08000.h"
#include "withdrawal/RetGeral.h"

namespace rg {
namespace {

constexpr const char* kInactiveProduct = "PROD_INATIVO";

bool IsYes(const TDataSet& set, const char* flag) {
  return set.FieldByName(flag).AsString() == "S";
}

}  // namespace

// Fills cdsPosEstDia with the server's answer for one product. Element 0 is either a data packet
// or a text that stands in place of a position; boPosEstTexto records which, and Vd_QtdeEst reads
// it afterwards.
void TfrmRetGeral::getPosEstDia(const std::string& branch, const std::string& product,
                                TDateTime day, const std::string& storeRoom,
                                const std::string& place, const std::string& lot,
                                const std::string& subLot) {
  // Reset before the call, so that a fault thrown below leaves "N" and not the value of the
  // previous product.
  Cli_pla08000::stVariosLotes = "N";
  const Variant answer =
      srv::GetPosestDia(netRetGeral, branch, product, day, storeRoom, place, lot, subLot);
  if (answer.IsFault()) throw EServerError(answer.FaultText());
  srv::ExpectArray(answer, 2, "GetPosestDia");

  boPosEstTexto = VarIsStr(answer[0]);
  stPosEstTexto = boPosEstTexto ? answer[0].ToString() : std::string();
  if (boPosEstTexto) {
    // No position: the set is left without rows, so its numbers read as 0.
    if (cdsPosEstDia.Active())
      cdsPosEstDia.EmptyDataSet();
    else
      cdsPosEstDia.CreateDataSet();
  } else {
    srv::ExpectPacketElement(answer, 0, "GetPosestDia");
    cdsPosEstDia.SetData(answer[0]);
  }
  Cli_pla08000::stVariosLotes = answer[1].ToString();
}

// An inactive product is let through here; its position set has no rows, so the later comparison
// sees a stock of 0.
void TfrmRetGeral::RejectPositionText() {
  if (boPosEstTexto && stPosEstTexto != kInactiveProduct) MensErro(stPosEstTexto, true);
}

void TfrmRetGeral::Vd_QtdeEst() {
  if (!LineInEditing()) return;
  const TDateTime day = depDataInic.GetDate();
  BusyScope busy(this, 1, msgPadrao.Msg("Verif_Prod"));
  // The position is asked for with the day after the screen's date: 18 December on the screen
  // sends 19 December.
  getPosEstDia(medCdFilial.Text, cdsRetGeralAgrup.FieldByName("CDPRODUTO").AsString(), day + 1.0,
               "", "", "", "");
  RejectPositionText();

  // A unit value already on the line is kept. A zero one is filled from the position, and this
  // comes before the negative-stock exit so that it happens under that setting too.
  TField& unitValue = cdsRetGeralAgrup.FieldByName("VRUNILANCTO");
  if (!boPosEstTexto && unitValue.AsFloat() == 0)
    unitValue.SetAsFloat(cdsPosEstDia.FieldByName("VRCUSTPROD").AsFloat());

  if (IsYes(cdsParamEstoque, "IDPERMESTNEG")) return;
  // Several lots are withdrawn lot by lot on the planning's own withdrawal screen.
  if (Cli_pla08000::stVariosLotes == "S") MensErro(msgPadrao.Msg("prod_lote"), true);

  const double stock = cdsPosEstDia.FieldByName("QTESTOQDIA").AsFloat();
  const double consumed = cdsRetGeralAgrup.FieldByName("QTRETIRADA").AsFloat();
  // Both sides are rounded to 5 decimals so that a tiny residue does not refuse a line: consumed
  // 2.000004 against stock 2 compares as equal and passes.
  if (RoundDec(consumed, 5) <= RoundDec(stock, 5)) return;

  std::string message = msgPadrao.Msg("qt_irreg_prod");
  if (IsYes(cdsParamEstoque, "IDPERMVISPOSEST") && IsYes(cdsParamEstoque, "IDESTONLINE"))
    message += " " + FormatFloat("#,#####0.00000", stock) +
               cdsPosEstDia.FieldByName("SGUNIDADE").AsString();
  MensErro(message, true);
}

}  // namespace rg
