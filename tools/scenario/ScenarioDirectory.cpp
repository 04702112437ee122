/*
 * Plays every scenario below a directory, one child process at a time, and tallies the exit codes.
 * Each child is this same program started again with `run FILE`, its standard output and error
 * both feeding one pipe that the parent reads to the end before collecting the exit status. A
 * child's output is shown only when it fails.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "tools/scenario/ScenarioRunner.h"

namespace rg::scenario {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no specified order; sorting makes two runs over the same tree report in
// the same sequence.
std::vector<fs::path> ScenarioFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

struct ChildResult {
  // Starting from failure means a child ended by a signal, which has no exit code, still counts as
  // failed.
  int exitCode = kFailed;
  std::string output;
};

[[noreturn]] void ExecRunner(const fs::path& self, const fs::path& file, const RunOptions& options,
                             int outputFd) {
  dup2(outputFd, STDOUT_FILENO);
  dup2(outputFd, STDERR_FILENO);
  close(outputFd);
  const std::string program = self.string(), path = file.string();
  char* argv[] = {const_cast<char*>(program.c_str()),
                  const_cast<char*>("run"),
                  const_cast<char*>(path.c_str()),
                  const_cast<char*>("--database"),
                  const_cast<char*>(options.demoStore.c_str()),
                  nullptr};
  execv(program.c_str(), argv);
  // execv returns only when it fails. Standard error is the pipe by now, so this message reaches
  // the parent and is printed under the FAIL line.
  const std::string message = "cannot start " + program + ": " + std::strerror(errno) + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
  // _exit skips the exit handlers and stream buffers copied from the parent by fork, which would
  // otherwise run or be written a second time.
  _exit(kFailed);
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      // A signal may interrupt the read before any data arrives; that is not the end of the
      // output.
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

ChildResult RunChild(const fs::path& self, const fs::path& file, const RunOptions& options) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return {kFailed, std::string("cannot create a pipe: ") + std::strerror(errno)};
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return {kFailed, std::string("cannot fork: ") + std::strerror(errno)};
  }
  if (pid == 0) {
    close(pipeFds[0]);
    ExecRunner(self, file, options, pipeFds[1]);
  }
  // The parent's copy of the write end has to go first: while it is open, the read never reports
  // end of file and ReadAll would wait forever.
  close(pipeFds[1]);
  ChildResult result;
  // Reading comes before waitpid because a child that fills the pipe blocks until someone drains
  // it; waiting first would leave both processes stuck.
  result.output = ReadAll(pipeFds[0]);
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else
    result.output += "terminated by signal " + std::to_string(WTERMSIG(status)) + "\n";
  return result;
}

void PrintIndented(const std::string& text, std::ostream& out) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out << "    " << line << '\n';
}

}  // namespace

int RunScenarioDirectory(const fs::path& dir, const fs::path& self, std::ostream& out,
                         const RunOptions& options) {
  int passed = 0, failed = 0;
  for (const fs::path& file : ScenarioFiles(dir)) {
    const ChildResult result = RunChild(self, file, options);
    // A malformed scenario exits with 2 and is counted as failed like the rest.
    if (result.exitCode == kPassed) {
      ++passed;
      out << "ok   " << file.string() << '\n' << std::flush;
      continue;
    }
    ++failed;
    out << "FAIL " << file.string() << '\n';
    PrintIndented(result.output, out);
    out << std::flush;
  }
  out << passed << " passed, " << failed << " failed\n";
  // A directory without scenarios prints "0 passed, 0 failed" and answers kPassed.
  return failed == 0 ? kPassed : kFailed;
}

}  // namespace rg::scenario
