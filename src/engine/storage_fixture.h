// Helpers shared by the storage tests: a small orders table with tags of
// every kind, and short ways to fill and read it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/table_definition.h"

namespace vantrel::engine::testing {

// ORDERS: a wide note field (Clipper width encoding), a compound key, a
// case-insensitive tag, a descending tag and a conditional one.
inline TableDefinition ordersDefinition() {
  TableDefinition def;
  def.name = "ORDERS";
  def.fields = parseFieldDefinitions(
      "ORDER_NUM C10; CUST_NUM C8; ORDER_DATE D; AMOUNT N10,2; PAID L; CITY C20; NOTE C300");
  def.tags = {
      {"ORDER_NUM", "ORDER_NUM"},
      {"CUST_NUM", "CUST_NUM;DTOS(ORDER_DATE)"},
      {"CITY", "CITY", true},
      {"AMOUNT", "AMOUNT", false, true},
      {"OPEN", "ORDER_NUM", false, false, false, "PAID = FALSE"},
  };
  return def;
}

struct OrderRow {
  std::string order;
  std::string customer;
  Date date;
  double amount;
  bool paid;
  std::string city;
};

inline void appendOrder(Cursor& c, const OrderRow& row) {
  c.append();
  c.setString("ORDER_NUM", row.order);
  c.setString("CUST_NUM", row.customer);
  c.setDate("ORDER_DATE", row.date);
  c.setFloat("AMOUNT", row.amount);
  c.setBool("PAID", row.paid);
  c.setString("CITY", row.city);
  c.post();
}

// The values of one field over the cursor's view, in its order.
inline std::vector<std::string> column(Cursor& c, const std::string& field) {
  std::vector<std::string> out;
  for (c.first(); !c.eof(); c.next()) out.push_back(c.asString(field));
  return out;
}

// A test body run in a forked child process: another desktop on the same
// folder. The child exits with what body returns (2 when it throws, after
// printing the error). Fork before the parent opens tables: a child
// inherits its parent's open files, and with them their locks.
class ForkedChild {
 public:
  explicit ForkedChild(std::function<int()> body) {
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      int code = 2;
      try {
        code = body();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child %d: %s\n", static_cast<int>(::getpid()), e.what());
      }
      std::fflush(nullptr);
      ::_exit(code);
    }
  }
  ~ForkedChild() {
    if (m_pid > 0 && !m_done) {
      ::kill(m_pid, SIGKILL);
      wait();
    }
  }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  // Exit code, or 128 + signal when killed.
  int wait() {
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_done = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void kill() { ::kill(m_pid, SIGKILL); }

 private:
  pid_t m_pid = -1;
  bool m_done = false;
};

// A one-way byte channel between processes: for start signals and progress.
class Channel {
 public:
  Channel() {
    if (::pipe(m_fds) != 0) throw std::runtime_error("pipe failed");
  }
  ~Channel() {
    ::close(m_fds[0]);
    ::close(m_fds[1]);
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void send(char c = '.') {
    if (::write(m_fds[1], &c, 1) != 1) throw std::runtime_error("pipe write failed");
  }
  // Waits for the next byte; returns 0 when every writer has gone.
  char receive() {
    char c = 0;
    return ::read(m_fds[0], &c, 1) == 1 ? c : 0;
  }
  // The reading end only, so receive() sees the writers go away.
  void closeWriter() {
    ::close(m_fds[1]);
    m_fds[1] = -1;
  }

 private:
  int m_fds[2];
};

}  // namespace vantrel::engine::testing
