// Runs another program (vantrelctl, a test helper binary) as a real
// separate process, for tests of several desktops on one data folder.
#pragma once

#include <string>
#include <vector>

namespace vantrel::testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs program with args to completion and captures its output.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args);

// A child started in the background; stop() kills it (SIGKILL) if it still runs.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  // Waits for the child to end; returns its result.
  ProcessResult wait();
  void kill();
  int pid() const { return m_pid; }

 private:
  int m_pid = -1;
  int m_outFd = -1;
  int m_errFd = -1;
  bool m_done = false;
};

// Path of a program built into the build's bin folder (VANTREL_BIN_DIR).
std::string builtProgram(const std::string& name);

}  // namespace vantrel::testing
