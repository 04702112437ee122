// Handing a posted line over to screen PLA08002, which distributes its consumed
// quantity over services, dish types and dishes by hand.
#include "apportionment/Cli_pla08002.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "server/Answers.h"
#include "server/RetGeralClient.h"
#include "withdrawal/RetGeral.h"
#include "withdrawal/RetGeralSets.h"

namespace rg {

void TfrmRetGeral::HandOverLine() {
  retgeral::EmptyOrCreate(cdsRatRetGeral);
  bool novoRateio = false;
  if (cdsRetGeralAgrup.State() == TDataSetState::Insert) {
    // A new line starts from nothing, whatever rows the product already has.
    novoRateio = true;
    AddHandOverRow(nullptr, false, 0);
  } else {
    const std::string filter = retgeral::ProductLocationFilter(cdsRetGeralAgrup);
    retgeral::FilterScope apportioned(cdsRateioGeral, filter);
    if (!cdsRateioGeral.IsEmpty()) {
      for (cdsRateioGeral.First(); !cdsRateioGeral.Eof(); cdsRateioGeral.Next())
        AddHandOverRow(&cdsRateioGeral, false, 0);
    } else {
      retgeral::FilterScope details(cdsRetGeral, filter);
      cdsRetGeral.First();
      if (cdsRetGeral.IsEmpty()) {
        novoRateio = true;
        AddHandOverRow(nullptr, false, 0);
      } else {
        Variant answer;
        {
          BusyScope busy(this, 1);
          answer = srv::Vd_QntJaReti(netRetGeral, medCdFilial.Text,
                                     cdsRetGeral.FieldByName("DTCONSPLAN").AsDateTime(),
                                     cdsRetGeral.FieldByName("CDPRODUTO").AsString());
          if (answer.IsFault()) throw EServerError(answer.FaultText());
          srv::ExpectPacket(answer, "Vd_QntJaReti");
          cdsVdQntReti.SetData(answer);
        }
        cdsVdQntReti.MergeChangeLog();
        const double withdrawn = cdsVdQntReti.FieldByName("QNTMOVI").AsFloat();
        for (; !cdsRetGeral.Eof(); cdsRetGeral.Next())
          AddHandOverRow(&cdsRetGeral, true, withdrawn);
      }
    }
  }

  Cli_pla08002::CriaRatRetGeral(*this, cdsRatRetGeral.Data(), novoRateio, boUsaLocalizacao);
  if (!boRateioConfirmado) Abort();
}

void TfrmRetGeral::AddHandOverRow(const TDataSet* source, bool fromDetail, double withdrawn) {
  const TDataSet& line = cdsRetGeralAgrup;
  TDataSet& row = cdsRatRetGeral;
  const auto set = [&row](const char* field, const Variant& value) {
    row.FieldByName(field).SetValue(value);
  };
  const auto lineValue = [&line](const char* field) { return line.FieldByName(field).Value(); };
  const auto lineNumber = [&line](const char* field) { return line.FieldByName(field).AsFloat(); };
  const auto sourceValue = [source](const char* field) {
    return source != nullptr ? source->FieldByName(field).Value() : Variant(std::string());
  };
  const auto sourceNumber = [source](const char* field) {
    return source->FieldByName(field).AsFloat();
  };
  const auto chosen = [this](const char* field) {
    return cdsAuxLocalizacao.Active() && !cdsAuxLocalizacao.IsEmpty()
               ? cdsAuxLocalizacao.FieldByName(field).Value()
               : Variant();
  };

  row.Append();
  set("NRRETGERAL", sourceValue("NRRETGERAL"));
  for (const char* field :
       {"CDARVPROD", "NMPRODUTO", "SGUNIDADE", "CDTIPORETI", "NMTIPORETI", "CDPRODUTO"})
    set(field, source != nullptr ? source->FieldByName(field).Value() : lineValue(field));
  set("QTPREVISRETI", Variant(source != nullptr ? RoundDec(sourceNumber("QTPREVISRETI"), 5) : 0.0));
  for (const char* field : {"QTEXTRARETI", "QTDEVOLVRETI"})
    set(field, fromDetail ? Variant(RoundDec(lineNumber(field), 5)) : lineValue(field));
  if (source == nullptr)
    set("QTRETIRADA", lineValue("QTRETIRADA"));
  else if (!fromDetail || withdrawn > 0)
    set("QTRETIRADA", source->FieldByName("QTRETIRADA").Value());
  else
    // Nothing withdrawn yet: each row starts from its own forecast.
    set("QTRETIRADA", source->FieldByName("QTPREVISRETI").Value());
  set("VRUNILANCTO", lineValue("VRUNILANCTO"));
  set("CDFILICPLA", Variant(medCdFilial.Text));
  set("DTCONSPLAN", Variant(depDataInic.GetDate()));
  for (const char* field : {"NRCONSPLAN", "CDSERVCPLA", "NMSERVICO", "CDTIPOPRAT", "NMTIPOPRAT",
                            "CDPRATO", "NMPRATO", "CDFILAUXPRAT"})
    set(field, sourceValue(field));
  set("CDNMSERVICO", source != nullptr
                         ? Variant(source->FieldByName("CDSERVCPLA").AsString() + " - " +
                                   source->FieldByName("NMSERVICO").AsString())
                         : Variant(std::string()));
  set("IDRATEIO", Variant("S"));
  set("QTPREVITOTAL", source != nullptr ? lineValue("QTPREVISRETI") : Variant(0.0));
  set("QTRETITOTAL", lineValue("QTRETIRADA"));
  set("CDFILIMOVI", chosen("CDFILIMOVI"));
  set("DTLANCMOVI", chosen("DTLANCMOVI"));
  set("CDALMOXARIFE", Variant(stCdAlmoxarife));
  set("CDLOCALESTOQ", Variant(stCdLocalEstoq));
  set("NRLOTEESTQ", Variant(stNrLoteEstq));
  set("NRSUBLOTE", Variant(stNrSubLote));
  row.Post();
}

TNetConnection& TfrmRetGeral::WithdrawalServer() {
  return netRetGeral;
}

std::string TfrmRetGeral::BranchCode() const {
  return medCdFilial.Text;
}

std::string TfrmRetGeral::BranchName() const {
  return edtNmFilial.Text;
}

TDateTime TfrmRetGeral::WithdrawalDay() const {
  return depDataInic.GetDate();
}

std::string TfrmRetGeral::ApportionmentRule() const {
  return cdsParamPlaneja.Active() ? cdsParamPlaneja.FieldByName("IDRATEIORETGER").AsString()
                                  : std::string();
}

std::string TfrmRetGeral::LineWithdrawalType() const {
  return cdsRetGeralAgrup.FieldByName("CDTIPORETI").AsString();
}

TDataSet& TfrmRetGeral::ApportionmentRows() {
  return cdsRateioGeral;
}

void TfrmRetGeral::SetApportionmentConfirmed(bool confirmed) {
  boRateioConfirmado = confirmed;
}

}  // namespace rg
