// vantrelctl copied into an installed tree (<prefix>/bin, its report helper
// in <prefix>/lib/vantrel, the layouts in <prefix>/share/vantrel/reports)
// finds its helper, and the helper finds the layouts.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

namespace fs = std::filesystem;

TEST(InstalledTreeTest, ReportsRunFromTheInstalledPlaces) {
  // The test needs the report helper program, so it is skipped in builds that don't have it.
  if (!fs::exists(testing::builtProgram("vantrelctl-report")))
    GTEST_SKIP() << "built without the Qt programs";
  testing::TempFolder dir;
  const fs::path prefix = dir.file("usr");
  // This recreates the installed layout under a temporary prefix: programs in bin, the helper in
  // lib/vantrel and layouts in share/vantrel/reports.
  for (const char* sub : {"bin", "lib/vantrel", "share/vantrel/reports"})
    fs::create_directories(prefix / sub);
  fs::copy_file(testing::builtProgram("vantrelctl"), prefix / "bin/vantrelctl");
  fs::copy_file(testing::builtProgram("vantrelctl-report"), prefix / "lib/vantrel/vantrelctl-report");
  const std::string ctl = (prefix / "bin/vantrelctl").string();
  const std::string data = dir.file("data");
  // The folder is initialised with the installed copy, which shows that the copied program runs on
  // its own.
  ASSERT_EQ(testing::runProcess(ctl, {"init", data}).exitCode, 0);
  const std::string pdf = dir.file("out.pdf");

  // A layout beside the program is not looked at once installed.
  fs::copy_file(testing::builtProgram("B_CLIST.rpt"), prefix / "bin/B_CLIST.rpt");
  testing::ProcessResult missing = testing::runProcess(ctl, {"report", data, "CLIST", "--pdf", pdf});
  EXPECT_EQ(missing.exitCode, 2);
  // The error must name share/vantrel/reports as the place that was searched. A layout beside the
  // binary is not enough.
  EXPECT_NE(missing.err.find((prefix / "share/vantrel/reports").string()), std::string::npos) << missing.err;

  // With the layout in the shared folder, the same command succeeds and writes the one-page PDF.
  fs::copy_file(testing::builtProgram("B_CLIST.rpt"), prefix / "share/vantrel/reports/B_CLIST.rpt");
  testing::ProcessResult ok = testing::runProcess(ctl, {"report", data, "CLIST", "--pdf", pdf});
  ASSERT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.out, "wrote 1 page of B_CLIST.rpt to " + pdf + "\n");
  EXPECT_TRUE(fs::is_regular_file(pdf));

  // Once the helper is removed, the command exits 2, and the message names the exact path where
  // the helper was expected.
  fs::remove(prefix / "lib/vantrel/vantrelctl-report");
  testing::ProcessResult noHelper = testing::runProcess(ctl, {"report", data, "CLIST", "--pdf", pdf});
  EXPECT_EQ(noHelper.exitCode, 2);
  EXPECT_NE(noHelper.err.find((prefix / "lib/vantrel/vantrelctl-report").string() + " is not installed"),
            std::string::npos)
      << noHelper.err;
}

}  // namespace
}  // namespace vantrel::ctl
