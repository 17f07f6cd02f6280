/*
 * Settles which folder the run uses for its tables. settleDataFolder takes db::chooseDataFolder's
 * answer unless that answer says to ask. In that case it shows an intro or a folder-gone message,
 * opens the chooser near the old folder, and loops until takeFolder accepts a folder or the user
 * gives up. takeFolder uses an existing data folder, builds tables in an empty one, and asks
 * before building them in a folder of other files. Only a folder picked in this loop is stored
 * under the DataFolder setting, which rememberedDataFolder reads back.
 */
#include "app/data_folder_choice.h"

#include <QDir>
#include <QFileDialog>
#include <QString>
#include <filesystem>

#include "db/folder_setup.h"
#include "engine/database.h"
#include "engine/error.h"
#include "ui/user_settings.h"

namespace vantrel::app {
namespace {

constexpr const char* kSettingsKey = "DataFolder";

std::string withFolder(const char* text, const std::string& folder) {
  // Puts the folder where %1 stands in one of the message texts.
  return QString::fromUtf8(text).arg(QString::fromStdString(folder)).toStdString();
}

// The nearest folder that exists, for the chooser to open at.
std::string existingFolderAbove(std::filesystem::path folder) {
  // The error_code keeps is_directory from throwing; an unreadable path counts as not a directory,
  // and the walk moves up.
  std::error_code ec;
  while (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    // At a root, parent_path returns the same path, so the loop would not end. An empty result
    // opens the chooser at the home folder. E.g. /a/b/gone, with only /a existing, gives /a.
    if (folder == folder.parent_path()) return {};
    folder = folder.parent_path();
  }
  return folder.string();
}

// A folder counts as a data folder when it has a COMPANY table.
bool holdsTables(const std::string& folder) { return engine::Database(folder).tableExists("COMPANY"); }

enum class Verdict { kUse, kChooseAgain, kEnd };

// Makes `folder` a data folder when it is not one yet and the user agrees.
Verdict takeFolder(const std::string& folder, ui::Prompt& prompt) {
  std::error_code ec;
  // On an error is_empty gives false, so an unreadable folder is handled as one holding files.
  bool empty = std::filesystem::is_empty(folder, ec);
  try {
    if (!empty && holdsTables(folder)) return Verdict::kUse;
    if (!empty) {
      ui::Button b = prompt.ask({withFolder(kNotADataFolderMessage, folder),
                                 {ui::Button::kYes, ui::Button::kNo, ui::Button::kCancel},
                                 ui::Button::kNo,
                                 ui::Icon::kQuestion,
                                 kDataFolderTitle});
      if (b == ui::Button::kCancel) return Verdict::kEnd;
      if (b != ui::Button::kYes) return Verdict::kChooseAgain;
    }
    db::createMissingTables(folder);
    return Verdict::kUse;
  } catch (const engine::Error& e) {
    prompt.error(e.what(), kDataFolderTitle);
    return Verdict::kChooseAgain;
  }
}

}  // namespace

std::optional<std::string> chooseFolderInDialog(const std::string& start) {
  QFileDialog dialog(nullptr, QObject::tr("Vantrel Data Folder"),
                     start.empty() ? QDir::homePath() : QString::fromStdString(start));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::string rememberedDataFolder() { return ui::userSettings().value(kSettingsKey).toString().toStdString(); }

std::optional<std::string> settleDataFolder(const db::DataFolderFacts& facts, ui::Prompt& prompt,
                                            const FolderChooser& chooser) {
  db::DataFolderChoice choice = db::chooseDataFolder(facts);
  // Any answer other than ask is returned as it is, with nothing shown and nothing stored.
  if (choice.source != db::DataFolderSource::kAsk) return choice.folder;

  if (choice.folder.empty())
    prompt.info(kChooseDataFolderMessage, kDataFolderTitle);
  else
    prompt.info(withFolder(kDataFolderGoneMessage, choice.folder), kDataFolderTitle);
  std::string start = existingFolderAbove(choice.folder);
  for (;;) {
    std::optional<std::string> folder = chooser(start);
    if (!folder) return std::nullopt;
    while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
    switch (takeFolder(*folder, prompt)) {
      case Verdict::kUse:
        ui::userSettings().setValue(kSettingsKey, QString::fromStdString(*folder));
        return folder;
      case Verdict::kEnd:
        return std::nullopt;
      case Verdict::kChooseAgain:
        // The next chooser opens at the folder just refused.
        start = *folder;
        break;
    }
  }
}

}  // namespace vantrel::app
