/*
 * Reads a secret from standard input, hidden and asked twice at a terminal, with prompts on
 * standard error so that standard output stays free.
 */
#include "appserver/cli/SecretInput.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "platform/Errors.h"

namespace rg::app {
namespace {

// Restores the terminal's echo on every path out.
class EchoOff {
 public:
  EchoOff() {
    // If the settings cannot be read, active_ stays false and the destructor changes nothing.
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // TCSAFLUSH drops input typed but not yet read, so keys pressed before echo went off do not
    // count.
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

std::string ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line)) throw Exception(ErrorCode::NoSecretOnInput);
  // Piped text with CRLF line ends would otherwise leave a carriage return in the secret.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Ask(const char* prompt) {
  std::cerr << prompt << std::flush;
  EchoOff quiet;
  std::string answer = ReadLine();
  // The Enter key was not echoed either, so the line break is written here.
  std::cerr << "\n";
  return answer;
}

}  // namespace

std::string ReadNewSecret() {
  if (!isatty(STDIN_FILENO)) return ReadLine();
  std::string secret = Ask("Senha: ");
  if (Ask("Repita a senha: ") != secret) throw Exception(ErrorCode::SecretsDiffer);
  return secret;
}

}  // namespace rg::app
