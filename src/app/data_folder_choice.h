// The data folder of a run of Vantrel: db/data_folder.h decides; when it
// says to ask (an installed program at its first start for this user, or
// after the chosen folder has gone), the user chooses a folder or makes a
// new one, and the choice is remembered in this user's settings.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "db/data_folder.h"
#include "ui/prompt.h"

namespace vantrel::app {

// Shows a folder chooser opened at `start` (empty: the home folder); the
// chosen folder, or nullopt when cancelled.
using FolderChooser = std::function<std::optional<std::string>(const std::string& start)>;

// The chooser of the program: Qt's folder dialog, with its New Folder button.
std::optional<std::string> chooseFolderInDialog(const std::string& start);

// This user's remembered choice; empty when none.
std::string rememberedDataFolder();

// The data folder for the run, or nullopt when the user chose none (the
// program ends). A chosen empty folder gets every table, as `vantrelctl
// init` makes them; a folder with other files but no tables only when the
// user agrees.
std::optional<std::string> settleDataFolder(const db::DataFolderFacts& facts, ui::Prompt& prompt,
                                            const FolderChooser& chooser);

inline constexpr const char* kChooseDataFolderMessage =
    "Vantrel keeps its tables in a data folder that every desktop of the site shares. Choose that "
    "folder, or make a new, empty folder to start a new one.";
inline constexpr const char* kDataFolderGoneMessage =
    "The data folder %1 is not there any more. Choose the data folder.";
inline constexpr const char* kNotADataFolderMessage =
    "The folder %1 holds other files but no Vantrel tables. Create the tables in it?";
inline constexpr const char* kDataFolderTitle = "Data Folder";

}  // namespace vantrel::app
