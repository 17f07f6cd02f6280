#include <filesystem>

#include "ctl/command.h"

namespace vantrel::ctl {

const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {"init", "init DIR [--demo]", runInit},
      {"verify", "verify DIR", runVerify},
      {"reindex", "reindex DIR", runReindex},
      {"repair", "repair DIR [TABLE]", runRepair},
      {"next-order-number", "next-order-number DIR", runNextOrderNumber},
      {"report", "report DIR STEM --pdf OUT [--formula NAME=VALUE ...] [--selection TEXT] [--title TEXT]",
       runReport},
      {"sql", "sql DIR STATEMENT", runSql},
      {"recalc", "recalc DIR ORDER_NUM... | --all", runRecalc},
      {"backup", "backup DIR TARGET", runBackup},
      {"restore", "restore DIR SOURCE [--partial]", runRestore},
      {"update", "update DIR [--no-backup]", runUpdate},
  };
  return all;
}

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
  if (args.size() <= index || args[index].empty() || args[index].front() == '-')
    throw CommandError("the data folder is missing");
  std::string folder = args[index];
  if (!allowMissing && !std::filesystem::is_directory(folder))
    throw CommandError("no data folder at " + folder);
  return folder;
}

}  // namespace vantrel::ctl
