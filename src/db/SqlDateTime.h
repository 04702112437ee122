#pragma once
// Dates as both databases write them in text: "2026-12-18", "2026-12-18 10:30:00",
// "2026-12-18T10:30:00.250", with or without a time zone after the time.
#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace rg {

// The day alone when there is no time of day; a blank before the time, as SQLite's own
// date functions and PostgreSQL write it, so stored texts compare equal.
std::string SqlDateTimeText(TDateTime value);

// Empty when the text is no date (a time zone is read and ignored).
std::optional<TDateTime> ParseSqlDateTime(std::string_view text);

}  // namespace rg
