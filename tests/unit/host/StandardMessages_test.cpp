#include "host/StandardMessages.h"

#include <gtest/gtest.h>

#include "host/PadraoSortGrid.h"
#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

class StandardMessages : public testing::ScriptedHost {};

// Every key the screens and the base screen look up in msgMensagensPadroes. The fixture
// starts from a fresh session, as the desktop does: the screen must still show the
// sentence, never the bare key.
TEST_F(StandardMessages, EveryKeyTheScreensLookUpReadsAsItsSentence) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"Canc", "Confirma o cancelamento?"},
      {"Conf_Exclusao", "Confirma a exclusão do registro?"},
      {"Sem_Registros", "Não há registros para pesquisar."},
  };
  auto screen = CreateForm<TfrmPadraoSortGrid>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(StandardMessage(c.key), c.text);
    EXPECT_EQ(screen->msgMensagensPadroes.Msg(c.key), c.text);
    EXPECT_EQ(screen->StandardText(c.key), c.text);
  }
}

// A host may hand the screens a catalogue of its own; its lines win, and the base
// screen's keys it leaves out still read as sentences.
TEST_F(StandardMessages, AHostCatalogueWinsAndTheBaseScreenFallsBackOnItsOwnTexts) {
  Host().StandardMessages = {"canc|Descartar o que foi digitado?"};
  auto screen = CreateForm<TfrmPadraoSortGrid>();
  EXPECT_EQ(screen->msgMensagensPadroes.Msg("Canc"), "Descartar o que foi digitado?");
  EXPECT_EQ(screen->StandardText("Canc"), "Descartar o que foi digitado?");
  EXPECT_EQ(screen->StandardText("Conf_Exclusao"), "Confirma a exclusão do registro?");
}

}  // namespace
}  // namespace rg
