#pragma once
// Open sessions, kept in the database so that any server instance can answer any call:
// the token's digest, the operator and branch it was opened for, and when it expires.
// A session expires after a spell without calls; each call moves its expiry on.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "appserver/auth/CallSession.h"
#include "sql/Database.h"

namespace rg::app {

struct SessionPolicy {
  std::chrono::seconds idleLifetime{std::chrono::hours(8)};
};

// Seconds since 1970: the clock sessions expire by.
int64_t UnixNow();

// Answers the new session's token; only its digest is stored.
std::string OpenSession(Database& db, const std::string& op, const std::string& branch,
                        const SessionPolicy& policy, int64_t now);
// The live session the token names, its expiry moved on; nothing for a token that names
// none, an expired session or a disabled operator.
std::optional<CallSession> FindSession(Database& db, std::string_view token,
                                       const SessionPolicy& policy, int64_t now);
void EndSession(Database& db, const std::string& id);

// Removes the expired sessions, then every launch whose session is gone (ended,
// expired, or its operator's sessions ended), temporary rows included.
void SweepSessions(Database& db, int64_t now);

}  // namespace rg::app
