// Arguments and texts shared by vantrelctl's commands and the report renderer.
#include <filesystem>

#include "ctl/command.h"

namespace vantrel::ctl {

// A "\r\n" pair keeps only its "\n", and a lone "\r", including one at the end, becomes "\n". For
// example, "a\rb\r\nc" gives "a\nb\nc".
std::string terminalText(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

std::string folderArgument(const Args& args, size_t index, bool allowMissing) {
  // An argument starting with '-' is an option, so it is reported as a missing folder rather than
  // taken as one.
  if (args.size() <= index || args[index].empty() || args[index].front() == '-')
    throw CommandError("the data folder is missing");
  std::string folder = args[index];
  if (!allowMissing && !std::filesystem::is_directory(folder))
    throw CommandError("no data folder at " + folder);
  return folder;
}

}  // namespace vantrel::ctl
