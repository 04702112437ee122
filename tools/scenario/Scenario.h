#pragma once
// A scenario file after validation: everything the runner needs, already decoded, so
// that playing it never meets a malformed value half-way through a transcript.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Variant.h"
#include "testsupport/ScriptedUi.h"
#include "tools/scenario/Expectations.h"
#include "tools/scenario/ScriptedServer.h"

namespace rg::scenario {

struct HostValues {
  std::string filiProc = "0001";
  std::string operador = "OPER";
  TDateTime dataProc = EncodeDate(2026, 12, 18);
  std::map<std::string, TDateTime> dataProcByBranch;
  char decimalSeparator = ',';
  char thousandSeparator = '.';
  int productLevels = 3;
  int dishLevels = 2;
  std::string productMask, dishMask;
  std::map<std::string, std::string> branches{{"0001", "COZINHA CENTRAL"}};
  std::map<std::string, std::string> messages{{"Canc", "Confirma o cancelamento?"}};
};

// Column name -> value, in the order the file gives them.
using TableRow = std::vector<std::pair<std::string, Variant>>;
using TableRows = std::map<std::string, std::vector<TableRow>>;

struct UiAnswers {
  std::vector<bool> confirmations;
  std::vector<std::optional<PickAnswer>> picks;
  std::vector<std::optional<FieldTexts>> locations;
};

enum class StepKind {
  Col,
  Row,
  Type,
  Key,
  Click,
  Shortcut,
  Button,
  DblClick,
  Title,
  Close,
  Activate,
  Launch,
  Dump,
  Show
};

struct Step {
  StepKind kind = StepKind::Col;
  std::string path;  // "$.steps[3]", for failure messages
  std::string text;  // field, characters, key name, component, shortcut, set or view
  int row = 0;
  bool replace = false, ctrl = false, shift = false, alt = false;
  Variant launch;
  std::optional<std::string> screen;
};

struct Scenario {
  std::string name;
  HostValues host;
  TableRows database;
  ServerScript server;
  bool embeddedServer = false;
  UiAnswers ui;
  std::optional<Variant> launch;
  std::vector<Step> steps;
  std::vector<Expectation> expect, expectAbsent;
};

}  // namespace rg::scenario
