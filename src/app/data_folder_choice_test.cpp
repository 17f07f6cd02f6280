// The data folder at the start of Vantrel: taken as the rule says, or asked
// for, set up when new, and remembered for this user.
#include "app/data_folder_choice.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QToolButton>
#include <deque>
#include <filesystem>

#include "db/folder_setup.h"
#include "engine/database.h"
#include "testing/modal_driver.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"
#include "ui/user_settings.h"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using ui::Button;

// Builds the expected message texts in the same way as the code under test.
std::string withFolder(const char* text, const std::string& folder) {
  return QString::fromUtf8(text).arg(QString::fromStdString(folder)).toStdString();
}

// A folder counts as holding tables when a COMPANY table exists, the same test the code under test
// applies.
bool holdsTables(const std::string& folder) { return engine::Database(folder).tableExists("COMPANY"); }

// Each case gets fresh folders and a cleared DataFolder setting, so whatever is remembered at the
// end comes only from that case's settleDataFolder call.
TEST(DataFolderChoiceTest, AsksForAFolderSetsItUpAndRemembersIt) {
  // Every case starts with three folders: "empty", "site" (a data folder)
  // and "other" (files, but no tables).
  struct Case {
    const char* what;
    const char* named;                               // VANTREL_DATA, as a folder name; empty: not set
    const char* remembered;                          // as a folder name; empty: none
    std::vector<std::optional<std::string>> chosen;  // what the chooser returns, in turn; nullopt: cancelled
    std::vector<Button> answers;
    std::optional<std::string> result;
    std::vector<std::string> texts;   // %1 is the folder of the case
    std::vector<std::string> starts;  // where the chooser opened
  };
  const std::string intro = kChooseDataFolderMessage;
  // The expected texts keep %1 for the temporary folder, because its path is known only inside the
  // loop, where it is filled in.
  const std::string other = withFolder(kNotADataFolderMessage, "%1/other");
  const Case cases[] = {
      {"named: nothing asked, nothing remembered", "site", "", {}, {}, "site", {}, {}},
      {"remembered and there: nothing asked", "", "site", {}, {}, "site", {}, {}},
      {"an empty folder gets every table", "", "", {"empty"}, {}, "empty", {intro}, {""}},
      {"a data folder is taken as it is", "", "", {"site"}, {}, "site", {intro}, {""}},
      {"other files, No: chosen again",
       "",
       "",
       {"other", "empty"},
       {Button::kNo},
       "empty",
       {intro, other},
       {"", "other"}},
      {"other files, Yes: the tables go there",
       "",
       "",
       {"other"},
       {Button::kYes},
       "other",
       {intro, other},
       {""}},
      {"other files, Cancel: no folder",
       "",
       "",
       {"other"},
       {Button::kCancel},
       std::nullopt,
       {intro, other},
       {""}},
      {"the chooser cancelled: no folder", "", "", {std::nullopt}, {}, std::nullopt, {intro}, {""}},
      {"the remembered folder has gone: asked again, opening above it",
       "",
       "gone/deeper",
       {"site"},
       {},
       "site",
       {withFolder(kDataFolderGoneMessage, "%1/gone/deeper")},
       {"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder dir;
    // "." stands for the temporary folder itself. The gone case expects the chooser to open there,
    // because neither gone/deeper nor gone exists.
    const auto in = [&dir](const std::string& name) { return name == "." ? dir.path() : dir.file(name); };
    fs::create_directory(in("empty"));
    db::createMissingTables(in("site"));
    fs::create_directory(in("other"));
    testing::writeFile(in("other/notes.txt"), "not a table");
    ui::userSettings().remove("DataFolder");

    db::DataFolderFacts facts;
    if (*c.named) facts.named = in(c.named);
    facts.programFolder = "/usr/bin";
    if (*c.remembered) facts.remembered = in(c.remembered);
    // rememberedExists is worked out here from the disk, so the gone case gets false.
    facts.rememberedExists = fs::is_directory(facts.remembered);

    ui::ScriptedPrompt prompt;
    // Answers are queued in order, and each question in the case takes the next one.
    for (Button b : c.answers) prompt.answer(b);
    std::deque<std::optional<std::string>> chosen(c.chosen.begin(), c.chosen.end());
    std::vector<std::string> starts;
    auto chooser = [&](const std::string& start) -> std::optional<std::string> {
      starts.push_back(start);
      if (chosen.empty()) {
        ADD_FAILURE() << "the chooser was not expected again";
        return std::nullopt;
      }
      auto next = chosen.front();
      chosen.pop_front();
      // Each chosen folder gets a trailing "/", so the test also checks that settleDataFolder
      // strips it before judging and returning the folder.
      return next ? std::optional(in(*next) + "/") : std::nullopt;  // a trailing separator is dropped
    };

    std::optional<std::string> result = settleDataFolder(facts, prompt, chooser);
    EXPECT_EQ(result, c.result ? std::optional(in(*c.result)) : std::nullopt);
    std::vector<std::string> texts;
    for (const std::string& t : c.texts)
      texts.push_back(
          QString::fromStdString(t).replace("%1", QString::fromStdString(dir.path())).toStdString());
    // The texts must match in both order and count, so an extra or missing message fails the case.
    EXPECT_EQ(prompt.texts(), texts);
    // The streamed message is built only when the check fails, so front() is reached only when
    // there is at least one fault.
    EXPECT_TRUE(prompt.faults().empty()) << prompt.faults().front();
    std::vector<std::string> expectedStarts;
    for (const std::string& s : c.starts) expectedStarts.push_back(s.empty() ? "" : in(s));
    EXPECT_EQ(starts, expectedStarts);
    // Every scripted choice must be used up; one left over means the loop ended sooner than the
    // case expects.
    EXPECT_TRUE(chosen.empty());
    if (result) {
      EXPECT_TRUE(holdsTables(*result));
    }
    // An empty folder must stay without tables unless it is the one returned, so tables go only
    // into the chosen folder.
    EXPECT_FALSE(holdsTables(in("empty")) && result != in("empty"));
    const bool asked = !c.starts.empty();
    // The setting holds a folder only when the chooser was opened and a folder came back; folders
    // taken by the rules leave it empty.
    EXPECT_EQ(rememberedDataFolder(), asked && result ? *result : "");
  }
}

TEST(DataFolderChoiceTest, TheDialogOffersANewFolderAndReturnsTheChosenOne) {
  testing::TempFolder dir;
  fs::create_directory(dir.file("site"));
  bool offersNewFolder = false;
  // The callback handles only the file dialog, and the check at the end expects it to have
  // answered exactly once.
  testing::ModalDriver driver([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return false;
    // The New Folder button is looked up by object name among the dialog's children; when none is
    // found, offersNewFolder stays false.
    auto* newFolder = dialog->findChild<QToolButton*>("newFolderButton");
    offersNewFolder = newFolder && newFolder->isVisible() && newFolder->isEnabled();
    // Into the folder, then Choose, as a user does.
    dialog->setDirectory(QString::fromStdString(dir.file("site")));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept() checks the choice
    return true;
  });
  // The dialog opens at the temporary folder and returns the folder set in the callback, with no
  // trailing separator.
  EXPECT_EQ(chooseFolderInDialog(dir.path()), dir.file("site"));
  EXPECT_EQ(driver.answered(), 1);
  EXPECT_TRUE(offersNewFolder);
}

}  // namespace
}  // namespace vantrel::app
