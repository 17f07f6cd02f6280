// The administrator's windows, in Vantrel_Admin and behind Utilities >
// Admin Tools: "Vantrel Reset" with the folder it works on, and the
// "Vantrel Administrative Tool" list (customer import, satellite offices
// into orders, old orders deleted). Every action works on the folder the
// window shows.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ui/prompt.h"

class QLabel;
class QListWidget;

namespace vantrel::app {

// The customer import window of the accounting link, opened on a folder.
using CustomerImport = std::function<void(const QString& dataFolder, QWidget* parent)>;
// A folder chooser opened at a folder; nullopt when cancelled.
using AdminFolderChooser = std::function<std::optional<std::string>(const std::string& start)>;

class ResetWindow : public QDialog {
  Q_OBJECT

 public:
  ResetWindow(QString dataFolder, ui::Prompt& prompt, AdminFolderChooser folderChooser, CustomerImport import,
              QWidget* parent = nullptr);

  const QString& dataFolder() const { return m_folder; }

  // "Reset", "Folder" and "Tools".
  void reset();
  void chooseFolder();
  void openTools();

 private:
  QString m_folder;
  ui::Prompt& m_prompt;
  AdminFolderChooser m_chooseFolder;
  CustomerImport m_import;
  QLabel* m_folderLabel;
};

class AdminToolsWindow : public QDialog {
  Q_OBJECT

 public:
  AdminToolsWindow(QString dataFolder, ui::Prompt& prompt, CustomerImport import, QWidget* parent = nullptr);

  QListWidget* choices() const { return m_choices; }
  // "OK": the chosen tool.
  void runChoice();

 private:
  void populateSatelliteOffices();

  QString m_folder;
  ui::Prompt& m_prompt;
  CustomerImport m_import;
  QListWidget* m_choices;
};

inline constexpr const char* kImportCustomersChoice = "Import QuickBooks Customers";
inline constexpr const char* kSatelliteOfficesChoice = "Populate Satellite Offices";
inline constexpr const char* kDeleteOldOrdersChoice = "Delete Old Orders";
inline constexpr const char* kInvalidOptionText = "Invalid Option";
inline constexpr const char* kSatelliteOfficesDoneText =
    "Process complete. Customer Satellite office data copied to orders";

}  // namespace vantrel::app
