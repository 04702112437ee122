#include "host/Dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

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
  EXPECT_FALSE(RunUserAction([] { MensErro("Produto deve ser informado.", true); }));
  EXPECT_THAT(lines, ElementsAre("error \"Produto deve ser informado.\""));
}

TEST_F(Dispatcher, OtherErrorsAreShownOnceWithTheirText) {
  EXPECT_FALSE(
      RunUserAction([] { CheckResultServ(Variant::Fault("Estoque bloqueado"), true, 0); }));
  EXPECT_FALSE(RunUserAction([] { throw std::runtime_error("disk full"); }));
  EXPECT_FALSE(RunUserAction([] { throw 42; }));
  EXPECT_THAT(lines, ElementsAre("exception \"Estoque bloqueado\"", "exception \"disk full\"",
                                 "exception \"Unknown error\""));
}

TEST_F(Dispatcher, AnInnerActionsErrorIsShownByTheInnerCallOnly) {
  bool outerWentOn = false;
  EXPECT_TRUE(RunUserAction([&] {
    EXPECT_FALSE(RunUserAction([] { throw EDatabaseError("Field 'X' not found"); }));
    outerWentOn = true;
  }));
  EXPECT_TRUE(outerWentOn);
  EXPECT_THAT(lines, ElementsAre("exception \"Field 'X' not found\""));
}

}  // namespace
}  // namespace rg
