#pragma once
// The operators who may sign in: a code, the hash of their secret, whether they are
// active, and the branches they hold rights to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/Database.h"

namespace rg::app {

// Secrets shorter than this are refused when an operator is added or changes secret.
inline constexpr size_t kMinSecretLength = 8;

// Raises EServerError for a code already taken, an invalid code or secret, or a branch
// that is not registered. Stores only the secret's hash.
void AddOperator(Database& db, const std::string& code, std::string_view secret,
                 const std::vector<std::string>& branches);
// Raises EServerError for an unknown operator or an invalid secret. Ends the operator's
// sessions, since whoever holds them may have held the old secret.
void ChangeSecret(Database& db, const std::string& code, std::string_view secret);
// Replaces the operator's branches; raises as AddOperator does.
void SetBranches(Database& db, const std::string& code, const std::vector<std::string>& branches);
// The operator can no longer sign in, and its open sessions end now.
void DisableOperator(Database& db, const std::string& code);

// The hash of an active operator's secret; nothing for an unknown or disabled one.
std::optional<std::string> ActiveSecretHash(Database& db, const std::string& code);
bool HoldsBranch(Database& db, const std::string& op, const std::string& branch);

}  // namespace rg::app
