// vantrelctl next-order-number DIR: draws a number exactly as the order form does.
#include <ostream>

#include "ctl/command.h"
#include "db/data_folder_database.h"
#include "engine/database.h"
#include "orders/order_counter.h"

namespace vantrel::ctl {

int runNextOrderNumber(const Args& args, std::ostream& out, std::ostream&) {
  std::string folder = folderArgument(args, 0);
  if (args.size() > 1) throw CommandError("unexpected argument " + args[1]);
  auto databasePtr = db::openDataFolder(folder);
  engine::Database& database = *databasePtr;
  auto company = database.open("COMPANY");
  orders::OrderCounter counter(*company);
  out << counter.draw() << "\n";
  return kExitDone;
}

}  // namespace vantrel::ctl
