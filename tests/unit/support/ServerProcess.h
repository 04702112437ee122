#pragma once
// `retgeral-server` as a child process on a free port, stopped as a person stops it. The
// build names the binary in RETGERAL_SERVER_BINARY; Port() is 0 when the server did not
// start.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace rg {

class ServerProcess {
 public:
  explicit ServerProcess(const std::string& database) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string binary = RETGERAL_SERVER_BINARY, option = "--database", port = "--port", any = "0";
    std::string db = database;
    char* argv[] = {binary.data(), option.data(), db.data(), port.data(), any.data(), nullptr};
    const bool started = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = ::fdopen(out[0], "r");
    if (!started) return;
    // "listening on http://127.0.0.1:PORT/rpc (postgresql)"
    char line[256];
    if (std::fgets(line, sizeof line, out_)) {
      const std::string text = line;
      const size_t at = text.find("127.0.0.1:");
      if (at != std::string::npos) port_ = std::atoi(text.c_str() + at + 10);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (out_) std::fclose(out_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  int port_ = 0;
};

}  // namespace rg
