/*
 * Checks that TMessages finds a text by its key in "key|text" lines, and that ShowMsg shows the
 * text found and returns the button pressed.
 */
#include "host/Messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

TEST(Messages, LooksKeysUpWithoutRegardToCase) {
  TMessages msg;
  // The key ends at the first bar, so the text of "fmt" keeps its second one. Of two keys that
  // differ only in case, the first wins. "semtexto" has no bar and is no entry, whereas "vazio|"
  // is an entry with an empty text.
  msg.Lines = {"prod|Produto",
               "prod_empty|Não há produto cadastrado.",
               "fmt|Lote %s|Sublote %s",
               "dup|primeiro",
               "DUP|segundo",
               "semtexto",
               "vazio|"};
  struct Case {
    const char* key;
    const char* text;
  };
  for (const Case& c :
       {Case{"Prod", "Produto"}, Case{"PROD_EMPTY", "Não há produto cadastrado."},
        Case{"fmt", "Lote %s|Sublote %s"}, Case{"Dup", "primeiro"}, Case{"vazio", ""},
        // Keys that are not there answer themselves, prefixes included.
        Case{"pro", "pro"}, Case{"semtexto", "semtexto"}, Case{"Canc", "Canc"}})
    EXPECT_EQ(msg.Msg(c.key), c.text) << c.key;
}

class ShowMsg : public testing::ScriptedHost {};

TEST_F(ShowMsg, ShowsTheTextAndAnswersTheButtonPressed) {
  TMessages msg;
  msg.Lines = {"Canc|Confirma o cancelamento?"};
  // One answer for each ShowMsg call below: true becomes mrYes, false mrNo.
  ui.Confirmations = {true, false};
  EXPECT_EQ(msg.ShowMsg("canc", MsgDlgType::Confirmation, mbYes | mbNo, 0), mrYes);
  EXPECT_EQ(msg.ShowMsg("canc", MsgDlgType::Confirmation, mbYes | mbNo, 0), mrNo);
  EXPECT_THAT(lines, ::testing::ElementsAre("confirm \"Confirma o cancelamento?\" -> yes",
                                            "confirm \"Confirma o cancelamento?\" -> no"));
}

}  // namespace
}  // namespace rg
