#pragma once
// A fresh host session with a scripted Ui whose transcript lines the test can read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Session.h"
#include "testsupport/ScriptedUi.h"

namespace rg::testing {

class ScriptedHost : public ::testing::Test {
 protected:
  void SetUp() override {
    Host() = HostSession{};
    Host().ui = &ui;
  }
  void TearDown() override { Host() = HostSession{}; }

  std::vector<std::string> lines;
  ScriptedUi ui{[this](const std::string& line) { lines.push_back(line); }};
};

}  // namespace rg::testing
