// Which folder a run takes its data from: the named one, the program's
// own, this user's earlier choice, or none yet (ask).
#include "db/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "db/program_files.h"

namespace vantrel::db {
namespace {

TEST(DataFolderTest, TheRuleTakesTheNamedThenTheProgramsThenTheRememberedFolder) {
  using S = DataFolderSource;
  struct Case {
    const char* what;
    DataFolderFacts facts;
    S source;
    std::string folder;
  };
  // Each facts entry follows the field order of DataFolderFacts: named, programFolder,
  // programFolderWritable, remembered, rememberedExists. In the case "remembered but gone", no
  // name is set, the program folder cannot be written to and the remembered folder does not exist,
  // so the result is kAsk offering "/mnt/d".
  const Case cases[] = {
      {"named wins over everything",
       {"/srv/data/", "/opt/v", true, "/home/a/d", true},
       S::kNamed,
       "/srv/data"},
      {"named, program folder not writable",
       {"/srv/data", "/usr/bin", false, "", false},
       S::kNamed,
       "/srv/data"},
      {"program folder writable", {"", "/opt/v", true, "/home/a/d", true}, S::kProgramFolder, "/opt/v"},
      {"remembered", {"", "/usr/bin", false, "/home/a/d/", true}, S::kRemembered, "/home/a/d"},
      {"remembered but gone: ask, offering it", {"", "/usr/bin", false, "/mnt/d", false}, S::kAsk, "/mnt/d"},
      {"nothing: ask", {"", "/usr/bin", false, "", false}, S::kAsk, ""},
      {"the root folder keeps its separator", {"/", "/usr/bin", false, "", false}, S::kNamed, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolderChoice choice = chooseDataFolder(c.facts);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.folder, c.folder);
  }
}

TEST(DataFolderTest, ARunFromTheBuildTreeUsesItsOwnFolderAndTheEnvironment) {
  ::unsetenv("VANTREL_DATA");
  DataFolderFacts facts = currentDataFolderFacts("/no/such/folder");
  EXPECT_EQ(facts.named, "");
  EXPECT_EQ(facts.programFolder, programFolder());
  // This expects the test binary to run from a build folder that it can write to, not from an
  // installed program.
  EXPECT_TRUE(facts.programFolderWritable);
  EXPECT_FALSE(facts.rememberedExists);

  ::setenv("VANTREL_DATA", "/srv/data", 1);
  // Any non-empty value is taken as it stands; trimming happens only later, in chooseDataFolder.
  EXPECT_EQ(currentDataFolderFacts("").named, "/srv/data");
  ::unsetenv("VANTREL_DATA");

  // Built programs find their layouts and helpers beside them.
  EXPECT_FALSE(runsInstalled());
  EXPECT_EQ(shippedReportsFolder(), programFolder());
  // A helper's path is the program folder joined to the helper's name with a single '/'.
  EXPECT_EQ(helperProgram("vantrelctl-report"), programFolder() + "/vantrelctl-report");
}

}  // namespace
}  // namespace vantrel::db
