/*
 * Hashes and checks secrets, and makes and digests session tokens, setting libsodium up on first
 * use.
 */
#include "appserver/auth/Secrets.h"

#include <sodium.h>

#include <mutex>

#include "platform/Errors.h"

namespace rg::app {
namespace {

void EnsureSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    // sodium_init answers 1 when already set up, so only a negative value is a failure. If this
    // throws, call_once stays unset and the next call tries again.
    if (sodium_init() < 0) throw Exception(ErrorCode::SodiumInitFailed);
  });
}

std::string Hex(const unsigned char* bytes, size_t size) {
  // sodium_bin2hex also writes a closing zero byte, hence the extra place that pop_back removes:
  // 32 bytes need 65 and leave 64 digits.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string HashSecret(std::string_view secret) {
  EnsureSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw Exception(ErrorCode::HashOutOfMemory);
  return hash;
}

bool SecretMatches(const std::string& hash, std::string_view secret) {
  EnsureSodium();
  // Cost and salt are read from the hash itself, so hashes stored under other cost settings still
  // verify.
  return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

const std::string& NoOperatorHash() {
  // The input is a random token that is not kept; the hash is made once per process.
  static const std::string hash = HashSecret(NewSessionToken());
  return hash;
}

std::string NewSessionToken() {
  EnsureSodium();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return Hex(bytes, sizeof bytes);
}

std::string TokenDigest(std::string_view token) {
  EnsureSodium();
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return Hex(digest, sizeof digest);
}

}  // namespace rg::app
