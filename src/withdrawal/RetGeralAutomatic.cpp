// The automatic generation of the day's withdrawal, in one request to the server.
#include "host/HostLibrary.h"
#include "host/Session.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/ScopeGuard.h"
#include "server/Answers.h"
#include "server/RetGeralClient.h"
#include "withdrawal/RetGeral.h"
#include "withdrawal/RetGeralSets.h"

namespace rg {
// The day is checked first, then sent to the server in one request: the apportionment rows when
// boRateioManual is set, otherwise the detail rows. An exception on the way stops the animation,
// puts the apportionment rows back and leaves the screen open, because Close is reached only when
// the request went through.
void TfrmRetGeral::sbtAutomaticoClick() {
  ControlsDisabledScope suspended(cdsRetGeralAgrup);
  std::string services;
  // Runs before the copy and the animation, so a refusal here leaves nothing to undo.
  Vd_RetiradaGeral();

  // The apportionment rows as they were, should the generation not go through: the
  // rows of products without consumption leave only with a generation that does.
  const Variant apportioned = boRateioManual ? cdsRateioGeral.Data() : Variant();
  ActiveShowAvi(Host().MainForm, 1);
  {
    const ScopeFailure restore([&] {
      DeactiveShowAvi();
      if (boRateioManual) cdsRateioGeral.SetData(apportioned);
    });
    // Deleting a line leaves its product filter on this set, so the filter is lifted before the
    // generation.
    cdsRetGeral.SetFiltered(false);
    if (boRateioManual) {
      retgeral::EmptyOrCreate(cdsServIrreg);
      for (cdsRetGeralAgrup.First(); !cdsRetGeralAgrup.Eof(); cdsRetGeralAgrup.Next()) {
        // Only lines that consume nothing lose their zero rows. A product with 5 consumed keeps a
        // row of 0, while a product whose line is at 0 has its zero rows removed.
        if (cdsRetGeralAgrup.FieldByName("QTRETIRADA").AsFloat() != 0) continue;
        retgeral::FilterScope zeroRows(
            cdsRateioGeral,
            "CDPRODUTO = " +
                retgeral::QuotedStr(cdsRetGeralAgrup.FieldByName("CDPRODUTO").AsString()) +
                " AND " + "QTRETIRADA = " + retgeral::QuotedStr("0"));
        // Each deletion shortens the filtered view, so the first row is taken until none is left;
        // stepping with Next would pass over rows.
        while (!cdsRateioGeral.IsEmpty()) {
          cdsRateioGeral.First();
          cdsRateioGeral.Delete();
        }
      }
      const Variant answer = CheckResultServ(
          srv::Ins_Reti_Rat(netRetGeral, cdsRateioGeral.Data(), FiliProc(), Operador(), stIdLista,
                            medCdFilial.Text, depDataInic.GetDate()),
          true, 0);
      srv::ExpectPacket(answer, "Ins_Reti_Rat");
      cdsServIrreg.SetData(answer);
      // An empty set means full success. Otherwise its rows name services to report, but that is
      // not a failure: nothing is restored and the screen still closes.
      if (cdsServIrreg.IsEmpty()) {
        DeactiveShowAvi();
        cdsRetGeral.MergeChangeLog();
        ShowInfo(msgPadrao.Msg("RetGerSuc"));
      } else {
        for (; !cdsServIrreg.Eof(); cdsServIrreg.Next())
          services += "\r" + cdsServIrreg.FieldByName("CDSERVFILI").AsString();
        DeactiveShowAvi();
        cdsRetGeral.MergeChangeLog();
        ShowInfo(Format(msgPadrao.Msg("Serv_N_est"), {services}));
      }
    } else {
      CheckResultServ(srv::Ins_Reti(netRetGeral, cdsRetGeral.Data(), FiliProc(), Operador(),
                                    stIdLista, medCdFilial.Text, depDataInic.GetDate()),
                      true, 0);
      DeactiveShowAvi();
      cdsRetGeral.MergeChangeLog();
      ShowInfo(msgPadrao.Msg("RetGerSuc"));
    }
  }
  Close();
}

// Returns only when the generation may go on; each refusal leaves by an exception, which also ends
// the caller.
void TfrmRetGeral::Vd_RetiradaGeral() {
  double consumed = 0;
  for (cdsRetGeralAgrup.First(); !cdsRetGeralAgrup.Eof(); cdsRetGeralAgrup.Next())
    consumed += cdsRetGeralAgrup.FieldByName("QTRETIRADA").AsFloat();
  // The total is judged at five decimals, so a sum of 0.000004 rounds to 0 and is refused like an
  // empty day.
  if (!(RoundDec(consumed, 5) > 0)) MensErro(msgPadrao.Msg("NConsGer"), true);

  const Variant answer = CheckResultServ(
      srv::Vd_RetGeral(netRetGeral, stCdFilial, stIdLista, dtRetirada, vrParam6, boRateioManual),
      true, 0);
  // A bare text has no elements to index, so it is raised as an error before the answer is read as
  // a pair.
  if (VarIsStr(answer)) throw Exception(answer.ToString());
  srv::ExpectArray(answer, 2, "Vd_RetGeral");
  // The second element decides: empty lets the generation pass, SERV_RET comes with a packet of
  // services in the first element, and any other value is the name of the message to show.
  const std::string key = answer[1].ToString();
  if (EmptyString(key)) return;

  if (key == "SERV_RET") {
    srv::ExpectPacketElement(answer, 0, "Vd_RetGeral");
    cdsVdRetDia.SetData(answer[0]);
    std::string services;
    for (cdsVdRetDia.First(); !cdsVdRetDia.Eof(); cdsVdRetDia.Next())
      services += "\r" + cdsVdRetDia.FieldByName("CDSERVFILI").AsString() + " " +
                  cdsVdRetDia.FieldByName("NMSERVICO").AsString();
    ShowInfo(Format(msgPadrao.Msg("SERV_RET"), {DateTimeToStr(dtRetirada), services}));
    Abort();
  }
  MensErro(msgPadrao.Msg(key), true);
}

}  // namespace rg
