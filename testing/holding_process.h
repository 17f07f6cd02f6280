// HoldingProcess: another desktop in a test. A child process opens a table
// of a data folder and, when asked, holds one record in edit (its record
// lock), tells the test that it holds it, and keeps holding until the test
// releases it or the object is destroyed. Made with fork, so the child
// shares nothing with the test but the files.
#pragma once

#include <sys/types.h>

#include <string>

namespace vantrel::testing {

struct HoldRequest {
  std::string folder;
  std::string table;  // as engine::Database::open takes it: "HAWB"
  // With a key: the record found by it on this tag is put into edit and
  // held there. Without: the table is only kept open.
  std::string tag;
  std::string key;
};

class HoldingProcess {
 public:
  // Returns once the child holds what was asked, or could not (see error()).
  explicit HoldingProcess(const HoldRequest& request);
  // Releases what the child still holds.
  ~HoldingProcess();
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;

  // The child holds the table (and record). When false, error() says why.
  bool holds() const { return m_holds; }
  const std::string& error() const { return m_error; }

  // The child lets go and ends; returns once it has ended.
  void release();

 private:
  pid_t m_pid = -1;
  int m_toChild = -1;
  bool m_holds = false;
  std::string m_error;
};

}  // namespace vantrel::testing
