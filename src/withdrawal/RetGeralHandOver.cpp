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
namespace {

// The product of a hand-over row, from the line or from the row it is made from.
constexpr const char* kHandOverProductFields[] = {"CDARVPROD",  "NMPRODUTO",  "SGUNIDADE",
                                                  "CDTIPORETI", "NMTIPORETI", "CDPRODUTO"};
// Its consumption plan, service and dish, blank on a new line's row.
constexpr const char* kHandOverServiceFields[] = {"NRCONSPLAN", "CDSERVCPLA",  "NMSERVICO",
                                                  "CDTIPOPRAT", "NMTIPOPRAT",  "CDPRATO",
                                                  "NMPRATO",    "CDFILAUXPRAT"};

void Put(TDataSet& row, const char* field, const Variant& value) {
  row.FieldByName(field).SetValue(value);
}

// `into` of `row` takes the value of `field` of `from` (by default the same field).
void Copy(TDataSet& row, const TDataSet& from, const char* field, const char* into = nullptr) {
  Put(row, into != nullptr ? into : field, from.FieldByName(field).Value());
}

}  // namespace

// Fills cdsRatRetGeral from the first source that has rows: the stored apportionment, then the
// detail rows, then one blank row. novoRateio is true just when the blank row was used. It must
// run after TakeWorkingLocation, whose values CompleteHandOverRow writes into each row, and before
// KeepChosenLocation.
void TfrmRetGeral::HandOverLine() {
  retgeral::EmptyOrCreate(cdsRatRetGeral);
  bool novoRateio = false;
  if (cdsRetGeralAgrup.State() == TDataSetState::Insert) {
    // A new line starts from nothing, whatever rows the product already has.
    novoRateio = true;
    AddBlankHandOverRow();
  } else {
    // When another place or lot was picked, the line still holds the earlier one here, because
    // KeepChosenLocation writes the new one afterwards. The filter therefore finds the rows saved
    // under the earlier place.
    const std::string filter = retgeral::ProductLocationFilter(cdsRetGeralAgrup);
    retgeral::FilterScope apportioned(cdsRateioGeral, filter);
    if (!cdsRateioGeral.IsEmpty()) {
      for (cdsRateioGeral.First(); !cdsRateioGeral.Eof(); cdsRateioGeral.Next())
        AddHandOverRowFromApportionment(cdsRateioGeral);
    } else {
      retgeral::FilterScope details(cdsRetGeral, filter);
      cdsRetGeral.First();
      if (cdsRetGeral.IsEmpty()) {
        novoRateio = true;
        AddBlankHandOverRow();
      } else {
        Variant answer;
        {
          BusyScope busy(this, 1);
          // The first detail row supplies the date and product. A fault is raised with the
          // server's own text before the answer is checked for being a packet.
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
          AddHandOverRowFromDetail(cdsRetGeral, withdrawn);
      }
    }
  }

  // Both filter scopes have closed by now, so ApportionmentRows gives the whole of cdsRateioGeral
  // and not just this product's rows.
  Cli_pla08002::CriaRatRetGeral(*this, cdsRatRetGeral.Data(), novoRateio, boUsaLocalizacao);
  // cdsRetGeralAgrupBeforePost lowered the flag and SetApportionmentConfirmed raises it. If it is
  // still down, the abort stops the post before KeepChosenLocation can move the line or its detail
  // rows.
  if (!boRateioConfirmado) Abort();
}

// The single row carries the line's whole consumption, with a zero forecast and no NRRETGERAL. For
// a line with 12 consumed, QTRETIRADA is 12 here and CompleteHandOverRow sets QTRETITOTAL to 12 as
// well.
void TfrmRetGeral::AddBlankHandOverRow() {
  const TDataSet& line = cdsRetGeralAgrup;
  TDataSet& row = cdsRatRetGeral;
  row.Append();
  Put(row, "NRRETGERAL", Variant(std::string()));
  for (const char* field : kHandOverProductFields) Copy(row, line, field);
  Put(row, "QTPREVISRETI", Variant(0.0));
  for (const char* field : {"QTEXTRARETI", "QTDEVOLVRETI", "QTRETIRADA"}) Copy(row, line, field);
  for (const char* field : kHandOverServiceFields) Put(row, field, Variant(std::string()));
  Put(row, "CDNMSERVICO", Variant(std::string()));
  Put(row, "QTPREVITOTAL", Variant(0.0));
  CompleteHandOverRow();
}

// QTRETIRADA is the stored row's own share, while QTEXTRARETI and QTDEVOLVRETI repeat the line's
// figures on each row, so those two must not be summed over the rows.
void TfrmRetGeral::AddHandOverRowFromApportionment(const TDataSet& stored) {
  const TDataSet& line = cdsRetGeralAgrup;
  TDataSet& row = cdsRatRetGeral;
  row.Append();
  CopyHandOverRowFrom(stored);
  for (const char* field : {"QTEXTRARETI", "QTDEVOLVRETI"}) Copy(row, line, field);
  Copy(row, stored, "QTRETIRADA");
  CompleteHandOverRow();
}

// One withdrawn figure serves all the rows of a hand-over. With forecasts 3 and 5 and withdrawn 0,
// the rows start at 3 and 5; with withdrawn 2, each takes its own QTRETIRADA, even where that is
// zero.
void TfrmRetGeral::AddHandOverRowFromDetail(const TDataSet& detail, double withdrawn) {
  const TDataSet& line = cdsRetGeralAgrup;
  TDataSet& row = cdsRatRetGeral;
  row.Append();
  CopyHandOverRowFrom(detail);
  for (const char* field : {"QTEXTRARETI", "QTDEVOLVRETI"})
    Put(row, field, Variant(RoundDec(line.FieldByName(field).AsFloat(), 5)));
  // Nothing withdrawn yet: each row starts from its own forecast.
  Copy(row, detail, withdrawn > 0 ? "QTRETIRADA" : "QTPREVISRETI", "QTRETIRADA");
  CompleteHandOverRow();
}

// The caller must have appended the row first. QTPREVISRETI is the source row's own forecast,
// rounded to five decimals, whereas QTPREVITOTAL is the forecast of the whole line.
void TfrmRetGeral::CopyHandOverRowFrom(const TDataSet& source) {
  TDataSet& row = cdsRatRetGeral;
  Copy(row, source, "NRRETGERAL");
  for (const char* field : kHandOverProductFields) Copy(row, source, field);
  Put(row, "QTPREVISRETI", Variant(RoundDec(source.FieldByName("QTPREVISRETI").AsFloat(), 5)));
  for (const char* field : kHandOverServiceFields) Copy(row, source, field);
  Put(row, "CDNMSERVICO",
      Variant(source.FieldByName("CDSERVCPLA").AsString() + " - " +
              source.FieldByName("NMSERVICO").AsString()));
  Copy(row, cdsRetGeralAgrup, "QTPREVISRETI", "QTPREVITOTAL");
}

// Must come last in building a row, since its Post ends the append.
void TfrmRetGeral::CompleteHandOverRow() {
  const TDataSet& line = cdsRetGeralAgrup;
  TDataSet& row = cdsRatRetGeral;
  // Without a location record the two fields get an empty Variant, which avoids reading a closed
  // or empty set.
  const auto chosen = [this](const char* field) {
    return cdsAuxLocalizacao.Active() && !cdsAuxLocalizacao.IsEmpty()
               ? cdsAuxLocalizacao.FieldByName(field).Value()
               : Variant();
  };
  Copy(row, line, "VRUNILANCTO");
  Put(row, "CDFILICPLA", Variant(medCdFilial.Text));
  Put(row, "DTCONSPLAN", Variant(depDataInic.GetDate()));
  Put(row, "IDRATEIO", Variant("S"));
  Copy(row, line, "QTRETIRADA", "QTRETITOTAL");
  Put(row, "CDFILIMOVI", chosen("CDFILIMOVI"));
  Put(row, "DTLANCMOVI", chosen("DTLANCMOVI"));
  // These four come from TakeWorkingLocation and not from the line, which may still hold another
  // place. A part without a code is a single blank.
  Put(row, "CDALMOXARIFE", Variant(stCdAlmoxarife));
  Put(row, "CDLOCALESTOQ", Variant(stCdLocalEstoq));
  Put(row, "NRLOTEESTQ", Variant(stNrLoteEstq));
  Put(row, "NRSUBLOTE", Variant(stNrSubLote));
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
