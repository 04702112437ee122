/*
 * Checks RunUserAction, which runs a callback, answers true when it ends normally and answers
 * false after catching what it throws. The fixture cases read the transcript the scripted host
 * keeps in lines, while the case on error texts puts its own Ui into Host() because it also needs
 * the detail. Host() is state that outlives a test, so that case resets the session before and
 * after itself.
 */
#include "host/Dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

class Dispatcher : public testing::ScriptedHost {};

TEST_F(Dispatcher, AnActionThatEndsAnswersTrue) {
  bool ran = false;
  EXPECT_TRUE(RunUserAction([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_THAT(lines, IsEmpty());
}

TEST_F(Dispatcher, AnAbortIsSilent) {
  EXPECT_FALSE(RunUserAction([] { Abort(); }));
  EXPECT_THAT(lines, IsEmpty());
}

TEST_F(Dispatcher, AFailedCheckShowsItsMessageOnlyOnce) {
  // MensErro shows the text and then raises EAbort, which the dispatcher swallows. A second line
  // here would mean the abort had been shown as an error too.
  EXPECT_FALSE(RunUserAction([] { MensErro("Produto deve ser informado.", true); }));
  EXPECT_THAT(lines, ElementsAre("error \"Produto deve ser informado.\""));
}

// Remembers the text and the detail of every error shown, which the transcript lines of
// the scripted Ui leave out.
class ErrorsShown : public ScriptedUi {
 public:
  void ShowException(const std::string& text, const std::string& detail) override {
    shown.emplace_back(text, detail);
  }
  std::vector<std::pair<std::string, std::string>> shown;
};

TEST(DispatcherErrors, AreShownOnceWithTheUsersTextAndTheDetailApart) {
  ErrorsShown ui;
  Host() = HostSession{};
  Host().ui = &ui;
  const std::string unexpected =
      "Ocorreu um erro interno e a operação foi interrompida. Tente de novo; se o erro se "
      "repetir, informe o suporte com os detalhes desta mensagem.";
  EXPECT_FALSE(
      RunUserAction([] { CheckResultServ(Variant::Fault("Estoque bloqueado"), true, 0); }));
  EXPECT_FALSE(
      RunUserAction([] { throw EDatabaseError("A pesquisa falhou.", "no such table: PRODUTO"); }));
  EXPECT_FALSE(RunUserAction([] { throw std::runtime_error("disk full"); }));
  // A thrown int carries no text, so the user gets the general sentence with an empty detail.
  EXPECT_FALSE(RunUserAction([] { throw 42; }));
  // The session still points at the local ui, so it is replaced before ui goes out of scope.
  Host() = HostSession{};
  EXPECT_THAT(ui.shown, ElementsAre(Pair("Estoque bloqueado", ""),
                                    Pair("A pesquisa falhou.", "no such table: PRODUTO"),
                                    Pair(unexpected, "disk full"), Pair(unexpected, "")));
}

TEST_F(Dispatcher, AnInnerActionsErrorIsShownByTheInnerCallOnly) {
  bool outerWentOn = false;
  EXPECT_TRUE(RunUserAction([&] {
    // The inner call consumes the error, so the outer action goes on and itself answers true.
    EXPECT_FALSE(RunUserAction([] { throw EDatabaseError("Field 'X' not found"); }));
    outerWentOn = true;
  }));
  EXPECT_TRUE(outerWentOn);
  EXPECT_THAT(lines, ElementsAre("exception \"Field 'X' not found\""));
}

}  // namespace
}  // namespace rg
