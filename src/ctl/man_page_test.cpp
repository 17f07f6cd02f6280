// The manual page lists the commands exactly as `vantrelctl --help` does.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

// The text of a roff line as man shows it: font changes and escapes gone.
std::string plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(^\.(B|I|BR|IR) )"), "");
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  return line;
}

// The command lines of the help text, or of the man page's COMMANDS section.
std::set<std::string> commandLines(const std::string& text, bool roff) {
  std::set<std::string> lines;
  std::istringstream in(text);
  bool inCommands = !roff;
  for (std::string line; std::getline(in, line);) {
    if (roff && line.rfind(".SH", 0) == 0) inCommands = line == ".SH COMMANDS";
    if (!inCommands) continue;
    if (roff) line = plain(line);
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    line = line.substr(start);
    if (line.rfind("vantrelctl ", 0) == 0) lines.insert(line);
  }
  return lines;
}

TEST(ManPageTest, ListsTheCommandsAsTheHelpPrintsThem) {
  testing::ProcessResult help = testing::runProcess(testing::builtProgram("vantrelctl"), {"--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  std::set<std::string> printed = commandLines(help.out, false);
  ASSERT_TRUE(printed.count("vantrelctl init DIR [--demo]")) << help.out;
  EXPECT_EQ(commandLines(testing::readFile(VANTREL_MAN_PAGE), true), printed);
}

}  // namespace
}  // namespace vantrel::ctl
