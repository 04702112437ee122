#pragma once
// Operators' secrets and session tokens, through libsodium: secrets are kept only as
// salted, memory-hard hashes; tokens are random and kept only as a hash of themselves.
#include <string>
#include <string_view>

namespace rg::app {

// A self-describing hash (algorithm, cost and salt included) of the secret. Raises
// Exception when the system cannot spare the memory the hash needs.
std::string HashSecret(std::string_view secret);
bool SecretMatches(const std::string& hash, std::string_view secret);
// A hash no secret matches, checked in place of an unknown operator's so that a refusal
// takes as long whether or not the operator exists.
const std::string& NoOperatorHash();

// 32 random bytes in hexadecimal: what a client carries to name its session.
std::string NewSessionToken();
// What the database keeps in place of a token: a fast hash suffices, since a token is
// random and as long as the hash itself.
std::string TokenDigest(std::string_view token);

}  // namespace rg::app
