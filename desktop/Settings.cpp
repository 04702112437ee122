/*
 * Moves the desktop's settings between a QSettings store and plain structs. Loading starts from a
 * struct holding its defaults and offers each default as the fallback for its key, so an empty
 * store yields the defaults. Saving writes the same keys back, so a key changed on one side has to
 * change on the other. Dates travel as ISO text and separators as one-character text, with helpers
 * that fall back when the stored text cannot be used.
 */
#include "desktop/Settings.h"

#include <QDate>

namespace rg::desktop {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The fallback applies when the key is missing; a text stored as empty is returned empty.
std::string Text(QSettings& store, const char* key, const std::string& fallback) {
  return store.value(key, Q(fallback)).toString().toStdString();
}

char Separator(QSettings& store, const char* key, char fallback) {
  const QString text = store.value(key, QString(QChar(fallback))).toString();
  // Exactly one ASCII character is accepted. An empty text, ",," or a character from 0x80 up gives
  // the fallback, since the result has to fit a plain char.
  return text.size() == 1 && text.front().unicode() < 0x80 ? text.front().toLatin1() : fallback;
}

TDateTime Date(QSettings& store, const char* key, TDateTime fallback) {
  // There are two ways to the fallback: a missing key reads back the fallback's own ISO text, and
  // a text that is no date makes ParseIsoDate return nothing.
  return ParseIsoDate(Text(store, key, IsoDate(fallback))).value_or(fallback);
}

LaunchValues LoadLaunch(QSettings& store) {
  LaunchValues launch;
  // Keys up to endGroup are stored under "launch/", so "branch" here is "launch/branch" and stays
  // apart from "login/branch". The group must be closed again, or keys used later on the same
  // store would land inside it.
  store.beginGroup("launch");
  launch.branch = Text(store, "branch", launch.branch);
  launch.idConsPlan = Text(store, "idConsPlan", launch.idConsPlan);
  launch.idLista = Text(store, "idLista", launch.idLista);
  launch.param3 = Text(store, "param3", launch.param3);
  launch.param4 = Text(store, "param4", launch.param4);
  launch.day = Date(store, "day", launch.day);
  launch.param6 = store.value("param6", launch.param6).toDouble();
  launch.param7 = store.value("param7", launch.param7).toBool();
  launch.param8 = store.value("param8", launch.param8).toDouble();
  launch.param9 = store.value("param9", launch.param9).toBool();
  launch.manualApportionment =
      store.value("manualApportionment", launch.manualApportionment).toBool();
  launch.param11 = store.value("param11", launch.param11).toBool();
  launch.param12 = store.value("param12", launch.param12).toBool();
  store.endGroup();
  return launch;
}

void SaveLaunch(QSettings& store, const LaunchValues& launch) {
  // The names below must match those in LoadLaunch, since a value saved under another name would
  // load as its default.
  store.beginGroup("launch");
  store.setValue("branch", Q(launch.branch));
  store.setValue("idConsPlan", Q(launch.idConsPlan));
  store.setValue("idLista", Q(launch.idLista));
  store.setValue("param3", Q(launch.param3));
  store.setValue("param4", Q(launch.param4));
  store.setValue("day", Q(IsoDate(launch.day)));
  store.setValue("param6", launch.param6);
  store.setValue("param7", launch.param7);
  store.setValue("param8", launch.param8);
  store.setValue("param9", launch.param9);
  store.setValue("manualApportionment", launch.manualApportionment);
  store.setValue("param11", launch.param11);
  store.setValue("param12", launch.param12);
  store.endGroup();
}

}  // namespace

Variant LaunchValues::ToArray() const {
  // The receiver gets positions and not names, so the order is part of the contract. Counting from
  // 0, branch is 0, day is 5, param6 is 6, manualApportionment is 10 and param12 is 12.
  return VarArrayOf({Variant(branch), Variant(idConsPlan), Variant(idLista), Variant(param3),
                     Variant(param4), Variant(day), Variant(param6), Variant(param7),
                     Variant(param8), Variant(param9), Variant(manualApportionment),
                     Variant(param11), Variant(param12)});
}

std::string IsoDate(TDateTime day) {
  // Only the date parts are used, so a time of day is dropped: any moment of 18 December 2026
  // gives "2026-12-18".
  const DateParts parts = DecodeDateTime(day);
  return QDate(parts.year, parts.month, parts.day).toString(Qt::ISODate).toStdString();
}

std::optional<TDateTime> ParseIsoDate(const std::string& text) {
  const QDate date = QDate::fromString(Q(text), Qt::ISODate);
  // QDate also checks the calendar, so "2026-02-30" gives nothing, just as text that is no date
  // does.
  if (!date.isValid()) return std::nullopt;
  return EncodeDate(date.year(), date.month(), date.day());
}

DesktopSettings LoadSettings(QSettings& store) {
  // The struct's member initialisers are the defaults, and each line below reads a member as its
  // own fallback before overwriting it. A new setting needs a default there, a line here and one
  // in SaveSettings.
  DesktopSettings s;
  s.branch = Text(store, "login/branch", s.branch);
  s.branchName = Text(store, "login/branchName", s.branchName);
  s.operatorCode = Text(store, "login/operator", s.operatorCode);
  s.processingDate = Date(store, "login/processingDate", s.processingDate);
  s.serverHost = Text(store, "server/host", s.serverHost);
  s.serverPort = store.value("server/port", s.serverPort).toInt();
  s.connectTimeoutMs = store.value("server/connectTimeoutMs", s.connectTimeoutMs).toInt();
  s.callTimeoutMs = store.value("server/callTimeoutMs", s.callTimeoutMs).toInt();
  s.hostDatabase = Text(store, "server/hostDatabase", s.hostDatabase);
  s.decimalSeparator = Separator(store, "regional/decimalSeparator", s.decimalSeparator);
  s.thousandSeparator = Separator(store, "regional/thousandSeparator", s.thousandSeparator);
  s.productMask = Text(store, "codes/productMask", s.productMask);
  s.dishMask = Text(store, "codes/dishMask", s.dishMask);
  s.productLevels = store.value("codes/productLevels", s.productLevels).toInt();
  s.dishLevels = store.value("codes/dishLevels", s.dishLevels).toInt();
  s.packagePath = Text(store, "package/path", s.packagePath);
  s.launch = LoadLaunch(store);
  return s;
}

void SaveSettings(QSettings& store, const DesktopSettings& s) {
  // Every value is written, including those still at their default, so a default changed later
  // does not reach a store that has been saved once.
  store.setValue("login/branch", Q(s.branch));
  store.setValue("login/branchName", Q(s.branchName));
  store.setValue("login/operator", Q(s.operatorCode));
  store.setValue("login/processingDate", Q(IsoDate(s.processingDate)));
  store.setValue("server/host", Q(s.serverHost));
  store.setValue("server/port", s.serverPort);
  store.setValue("server/connectTimeoutMs", s.connectTimeoutMs);
  store.setValue("server/callTimeoutMs", s.callTimeoutMs);
  store.setValue("server/hostDatabase", Q(s.hostDatabase));
  // Stored as one-character text, the form that Separator accepts when loading.
  store.setValue("regional/decimalSeparator", QString(QChar(s.decimalSeparator)));
  store.setValue("regional/thousandSeparator", QString(QChar(s.thousandSeparator)));
  store.setValue("codes/productMask", Q(s.productMask));
  store.setValue("codes/dishMask", Q(s.dishMask));
  store.setValue("codes/productLevels", s.productLevels);
  store.setValue("codes/dishLevels", s.dishLevels);
  store.setValue("package/path", Q(s.packagePath));
  // SaveLaunch opens its own group, so it has to be called with no other group open; otherwise
  // LoadLaunch would look under a different path.
  SaveLaunch(store, s.launch);
}

}  // namespace rg::desktop
