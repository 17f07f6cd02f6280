/*
 * Forks a child that opens a table in its own database and, given a key, puts that record into
 * edit to hold its lock. The child reports over the "up" pipe with one byte: 'H' when it holds, or
 * 'F' followed by the reason. It then blocks reading the "down" pipe. The constructor waits for
 * that first byte, so holds() is settled when it returns. release() writes to the child, closes
 * the pipe and reaps the child, and the destructor calls it.
 */
#include "testing/holding_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/error.h"

namespace vantrel::testing {
namespace {

// The child's first byte: it holds, or what follows says why it does not.
constexpr char kHeld = 'H';
constexpr char kFailed = 'F';

// Repeats partial writes until all of the text is sent, and gives up at the first error.
void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The child's whole life: hold, report, wait for the word to let go (or
// for the test to end, which closes the pipe), release and end.
[[noreturn]] void holdInChild(const HoldRequest& request, int toParent, int fromParent) {
  // Any exception from opening the table or finding the record becomes an 'F' report followed by
  // its message.
  try {
    engine::Database db(request.folder);
    std::unique_ptr<engine::Cursor> cursor = db.open(request.table);
    if (!request.key.empty()) {
      cursor->setIndex(request.tag);
      if (!cursor->findKey({engine::Value(request.key)})) {
        writeAll(toParent, kFailed + ("no record " + request.key + " in " + request.table));
        ::_exit(1);
      }
      // tryEdit fails when another holder already has the record in edit.
      if (!cursor->tryEdit()) {
        writeAll(toParent,
                 kFailed + ("record " + request.key + " of " + request.table + " is locked already"));
        ::_exit(1);
      }
    }
    // Only the one byte 'H' goes up when the child holds, so the parent's single-byte read sees
    // it.
    writeAll(toParent, std::string(1, kHeld));
    ::close(toParent);
    char c;
    (void)!::read(fromParent, &c, 1);
    // Cancelling the edit gives the record lock back before the child exits.
    if (cursor->state() != engine::CursorState::kBrowse) cursor->cancel();
  } catch (const std::exception& e) {
    writeAll(toParent, kFailed + std::string(e.what()));
    ::_exit(1);
  }
  ::_exit(0);
}

}  // namespace

HoldingProcess::HoldingProcess(const HoldRequest& request) {
  int up[2], down[2];
  if (::pipe2(up, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The first pipe is closed before throwing, so a failed second pipe leaves no descriptors open.
  if (::pipe2(down, O_CLOEXEC) != 0) {
    ::close(up[0]);
    ::close(up[1]);
    throw std::runtime_error("pipe failed");
  }
  m_pid = ::fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    ::close(up[0]);
    ::close(down[1]);
    // holdInChild never returns, so the child never runs the parent's code below.
    holdInChild(request, up[1], down[0]);
  }
  ::close(up[1]);
  ::close(down[0]);
  m_toChild = down[1];

  char first = 0;
  // A child that ends before writing gives a read of 0, which counts as not holding, like an 'F'
  // does.
  m_holds = ::read(up[0], &first, 1) == 1 && first == kHeld;
  if (!m_holds) {
    char buf[256];
    ssize_t n;
    while ((n = ::read(up[0], buf, sizeof buf)) > 0) m_error.append(buf, static_cast<size_t>(n));
    if (m_error.empty()) m_error = "the holding process ended before it held " + request.table;
  }
  ::close(up[0]);
  if (!m_holds) release();
}

HoldingProcess::~HoldingProcess() { release(); }

void HoldingProcess::release() {
  // m_pid is reset below, so release() runs at most once per child and the destructor after an
  // explicit release does nothing.
  if (m_pid <= 0) return;
  writeAll(m_toChild, "R");
  ::close(m_toChild);
  m_toChild = -1;
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
  m_holds = false;
}

}  // namespace vantrel::testing
