/*
 * Runs a program as a separate child process, with its standard output and error sent into two
 * pipes. wait() reads both pipes until each reaches end of file, then reaps the child and decodes
 * its exit status. A BackgroundProcess that was never waited for is killed with SIGKILL and reaped
 * by its destructor. builtProgram finds test programs beside the running executable or in
 * VANTREL_BIN_DIR.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vantrel::testing {
namespace {

// Polls both pipes together and reads each until end of file, so a child blocked on filling one
// pipe is not stuck while the other is read.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      // End of file or a read error closes that end, and the loop stops once both are closed.
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? out : err).append(buf, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args) {
  int out[2], err[2];
  // With O_CLOEXEC the pipe ends close at exec. The dup2 copies on descriptors 1 and 2 do not keep
  // the flag, so only they survive in the new program.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  m_pid = ::fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // argv[0] is the program path, and the list ends with a null pointer as execv requires. A
    // failed exec exits with code 127.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent closed its copies of the write ends, so the pipes reach end of file once the child
  // and its descendants close them.
  m_outFd = out[0];
  m_errFd = err[0];
}

BackgroundProcess::~BackgroundProcess() {
  if (!m_done) {
    kill();
    wait();
  }
}

ProcessResult BackgroundProcess::wait() {
  ProcessResult r;
  // A second wait returns a default result: exit code -1 and empty output.
  if (m_done) return r;
  drain(m_outFd, m_errFd, r.out, r.err);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_done = true;
  // A normal exit fills exitCode, and a signal fills `signal` while exitCode stays -1.
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

void BackgroundProcess::kill() {
  if (!m_done && m_pid > 0) ::kill(m_pid, SIGKILL);
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args) {
  BackgroundProcess p(program, args);
  return p.wait();
}

std::string builtProgram(const std::string& name) {
  // Test programs and the programs they run share the build's bin folder.
  if (const char* dir = std::getenv("VANTREL_BIN_DIR")) return std::string(dir) + "/" + name;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find the build's bin folder");
  return (self.parent_path() / name).string();
}

}  // namespace vantrel::testing
