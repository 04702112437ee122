#include "http/SharedSessions.h"

#include <openssl/evp.h>

#include <map>
#include <mutex>

namespace rg {
namespace {

// The secret takes part in the key only as its digest, so a connection signing in with
// another secret does not take a session it could not open itself.
std::string Digest(const std::string& secret) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(secret.data(), secret.size(), digest, &size, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string KeyOf(const std::string& address, const Credentials& credentials) {
  constexpr char kSeparator = '\x1f';
  return address + kSeparator + credentials.operador + kSeparator + credentials.branch +
         kSeparator + Digest(credentials.secret);
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::string> tokens;  // by key, while later sign-ins may take them
  std::map<std::string, int> holders;         // by token, of the forgotten ones too
};

// Never destroyed: a transport still signed in as the program ends may let go after the
// program's statics are gone.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

void Unlist(Registry& r, const std::string& token) {
  std::erase_if(r.tokens, [&](const auto& entry) { return entry.second == token; });
}

}  // namespace

std::string SharedSessions::Join(const std::string& address, const Credentials& credentials,
                                 const std::function<std::string()>& signIn) {
  Registry& r = TheRegistry();
  const std::string key = KeyOf(address, credentials);
  {
    std::lock_guard lock(r.mutex);
    if (const auto found = r.tokens.find(key); found != r.tokens.end()) {
      ++r.holders[found->second];
      return found->second;
    }
  }
  // Signed in without the lock, so that a slow server holds up no other connection; two
  // connections signing in at the very same time each keep a session of their own.
  const std::string token = signIn();
  std::lock_guard lock(r.mutex);
  r.tokens.emplace(key, token);
  ++r.holders[token];
  return token;
}

bool SharedSessions::Leave(const std::string& token) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  const auto held = r.holders.find(token);
  if (held != r.holders.end() && --held->second > 0) return false;
  if (held != r.holders.end()) r.holders.erase(held);
  Unlist(r, token);
  return true;
}

void SharedSessions::Forget(const std::string& token) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  Unlist(r, token);
}

}  // namespace rg
