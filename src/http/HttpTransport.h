#pragma once
// Remote calls as JSON-RPC 2.0 over HTTP (POST /rpc) on one kept-alive connection.
// Not thread-safe: each connection of a screen owns its transport and makes one call at
// a time.
#include <chrono>
#include <cstdint>
#include <memory>

#include "http/NetStream.h"
#include "rpc/RemoteCall.h"

namespace rg {

struct HttpTransportOptions {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds callTimeout{60000};
  // Ask GET /health on Connect, so a dead server is reported when the screen connects
  // rather than on its first call.
  bool checkOnConnect = true;
  // A busy server (503 saying the request was not processed) is asked again this many
  // times, waiting `busyBackoff`, then twice as long each time, never past the call's
  // time-out. Nothing else is sent twice: a call the server may have acted on is not
  // repeated.
  int busyRetries = 4;
  std::chrono::milliseconds busyBackoff{100};
  // Speak TLS to the server, checking its certificate against the host name or address.
  bool tls = false;
  TlsClientOptions tlsOptions;
};

class HttpTransport : public Transport {
 public:
  explicit HttpTransport(HttpTransportOptions options = {});
  ~HttpTransport() override;

  void Connect(const std::string& host, int port) override;
  // Lets go of the session, ending it when no other connection holds it, and closes the
  // connection.
  void Disconnect() override;
  // Every later call carries the token in its Authorization header. A session another
  // connection of the process opened at the same server with the same credentials is
  // taken instead of opening one (SharedSessions).
  void SignIn(const Credentials& credentials) override;
  RemoteReply Call(const std::string& serverName, const std::string& method,
                   const std::vector<RemoteArg>& args) override;

 private:
  // Ends the session the connection holds when no other connection holds it.
  void LetGoOfSession();

  struct Impl;
  HttpTransportOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rg
