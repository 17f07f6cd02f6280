// vantrelctl init DIR [--demo]
#include <ostream>

#include "ctl/command.h"
#include "db/data_folder_database.h"
#include "db/folder_setup.h"

namespace vantrel::ctl {

int runInit(const Args& args, std::ostream& out, std::ostream&) {
  // The folder is the first argument, and every later argument must be --demo.
  std::string folder = folderArgument(args, 0, true);
  bool demo = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--demo")
      demo = true;
    else
      throw CommandError("unknown option " + args[i]);
  }
  // Tables already in the folder are kept and only missing ones are created. The two lists in the
  // report give the counts in the summary line.
  db::SetupReport report = db::createMissingTables(folder);
  if (demo) {
    // Demo data goes in only after the tables exist. The returned pointer owns the database for
    // the rest of the block.
    auto databasePtr = db::openDataFolder(folder);
    engine::Database& database = *databasePtr;
    db::addDemoData(database);
  }
  out << "created " << report.created.size() << " tables, kept " << report.kept.size() << " existing"
      << (demo ? ", demo data added" : "") << " in " << folder << "\n";
  return kExitDone;
}

}  // namespace vantrel::ctl
