#pragma once
// The text forms of transcript lines: one event a line, read by tests outside the
// project, so every form here is kept exactly as it is.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/NetConnection.h"
#include "host/Ui.h"
#include "platform/Variant.h"

namespace rg {

// Double quotes around the text; only the quote, the backslash and control characters
// are escaped (\" \\ \n \r \t, others \u00XX). Other bytes, UTF-8 included, stay.
std::string QuoteText(std::string_view utf8);

// A value on one line: typed JSON, except a date-time `@2026-12-18` (with
// `T10:30:00` when it has a time of day), a packet `<packet N rows>`, numbers in their
// shortest round-trip form (`6.6`, `11`), arrays `[1, "a"]`, a fault `<fault "text">`.
std::string TranscriptValue(const Variant& value);

// The arguments of a call, separated by ", ", by-reference ones preceded by `&`.
std::string TranscriptArgs(const std::vector<RemoteArg>& args);

// `call PLA08000.rdmRetGeral.MontaPrevReti(&"0001", 5)`.
std::string CallLine(std::string_view serverName, std::string_view method,
                     const std::vector<RemoteArg>& args);
// `query qryPesqProduto P_A="1" P_B=""`, parameters in order of name.
std::string QueryLine(std::string_view queryName, const std::map<std::string, std::string>& params);

// Dialogs. `scripted` false marks an answer the script did not give, which the line
// says so a scenario's author sees the queue ran out.
std::string MessageLine(MsgDlgType type, std::string_view text);  // error "..." / info "..."
std::string ConfirmLine(std::string_view text, bool yes, bool scripted = true);
std::string PickLine(std::string_view titleAndEmpty, std::optional<int> row, bool scripted = true);
std::string LocationLine(bool chosen, bool scripted = true);
std::string ExceptionLine(std::string_view text);
std::string BusyOnLine(std::string_view text);
std::string BusyOffLine();
std::string CursorLine(TCursor cursor);

}  // namespace rg
