// vantrelctl: scripted maintenance of a data folder.
#include <iostream>
#include <string>

#include "ctl/command.h"
#include "engine/error.h"

namespace vantrel::ctl {
namespace {

// Prints one usage line per entry of commands(), in the order that list gives them, so the help
// text follows the command table.
void printUsage(std::ostream& out) {
  out << "usage: vantrelctl COMMAND ARGS...\n\ncommands:\n";
  for (const Command& c : commands()) out << "  vantrelctl " << c.usage << "\n";
  out << "\nexit codes: 0 done, 1 check failed, 2 error\n";
}

}  // namespace
}  // namespace vantrel::ctl

int main(int argc, char** argv) {
  using namespace vantrel::ctl;
  // With no command at all, the usage goes to stderr and the run ends with the error code; an
  // explicit --help or help sends it to stdout and ends with the done code.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
    printUsage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? kExitError : kExitDone;
  }
  std::string name = argv[1];
  Args args(argv + 2, argv + argc);
  // The first command whose name matches runs, and its return value becomes the process exit code.
  for (const Command& c : commands()) {
    if (name != c.name) continue;
    try {
      return c.run(args, std::cout, std::cerr);
    } catch (const CommandError& e) {
      std::cerr << "vantrelctl " << name << ": " << e.what() << "\nusage: vantrelctl " << c.usage << "\n";
    } catch (const vantrel::engine::Error& e) {
      std::cerr << "vantrelctl " << name << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
      std::cerr << "vantrelctl " << name << ": " << e.what() << "\n";
    }
    return kExitError;
  }
  std::cerr << "vantrelctl: unknown command '" << name << "'\n";
  printUsage(std::cerr);
  return kExitError;
}
