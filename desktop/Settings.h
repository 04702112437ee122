#pragma once
// What the desktop remembers between runs (QSettings under the project's name): the
// login values, where the application server is, the regional separators, the package
// to load and the launch values, each with a default that opens the demo day.
#include <QSettings>
#include <map>
#include <optional>
#include <string>

#include "platform/DateTime.h"
#include "platform/Variant.h"

namespace rg::desktop {

constexpr const char* kOrganisation = "RetGeral";
constexpr const char* kApplication = "retgeral-desktop";

// The 13 values the host hands to IniProc, in their launch order.
struct LaunchValues {
  std::string branch = "0001";
  std::string idConsPlan, idLista, param3, param4;
  TDateTime day = EncodeDate(2026, 12, 18);
  double param6 = 0;
  bool param7 = false;
  double param8 = 0;
  bool param9 = false;
  bool manualApportionment = false;
  bool param11 = false;
  bool param12 = false;

  Variant ToArray() const;
};

struct DesktopSettings {
  std::string branch = "0001";
  std::string branchName = "COZINHA CENTRAL";
  std::string operatorCode = "OPER";
  TDateTime processingDate = EncodeDate(2026, 12, 18);

  std::string serverHost = "127.0.0.1";
  int serverPort = 8211;
  int connectTimeoutMs = 5000;
  int callTimeoutMs = 60000;
  // The host's own lookups read this database in server mode: "sqlite:FILE" or
  // "postgresql:CONNINFO"; empty for none. The embedded demo uses its own.
  std::string hostDatabase;

  char decimalSeparator = ',';
  char thousandSeparator = '.';
  std::string productMask;
  std::string dishMask;
  int productLevels = 3;
  int dishLevels = 2;

  // Empty: the package built beside the desktop.
  std::string packagePath;
  LaunchValues launch;
};

DesktopSettings LoadSettings(QSettings& store);
void SaveSettings(QSettings& store, const DesktopSettings& settings);

// "2026-12-18" and back; an unreadable text gives nothing.
std::string IsoDate(TDateTime day);
std::optional<TDateTime> ParseIsoDate(const std::string& text);

}  // namespace rg::desktop
