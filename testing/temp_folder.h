// TempFolder: a fresh, empty folder per test, removed when the test ends
// (kept when VANTREL_KEEP_TEST_FOLDERS is set, for looking at a failure).
#pragma once

#include <string>

namespace vantrel::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Reads and writes whole files (for corrupting tables in tests).
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

}  // namespace vantrel::testing
