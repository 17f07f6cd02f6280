// The Setup window: the company record and its option string, the lookup
// codes, the users and the rate types, on six tabs. OK writes the option
// string from the 31 option controls, posts the company record and
// reloads the settings held for the run (the report runner's waybill top
// margin among them); Cancel leaves the option string
// as it was (edits in the bound fields are still posted when the window
// releases COMPANY). Passwords are never shown: a new one is typed into a
// masked box and stored as its digest.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "app/app_context.h"
#include "db/option_string.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vantrel::ui {
class DataSource;
}

namespace vantrel::app {

class SetupWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kDebugFileFailedMessage = "Unexpected error have occured during file creation";

  explicit SetupWindow(AppContext& context, QWidget* parent = nullptr);
  ~SetupWindow() override;

  QTabWidget& tabs() const { return *m_tabs; }
  // The option control of a position 1..31.
  QComboBox& optionControl(int position) const;
  QGroupBox& mailServerBox() const { return *m_mailServer; }

  // The OK button: option string stored, company record posted, settings
  // reloaded, window closed. Stays open when the record cannot be written.
  void accept();
  // The diagnostics button: an empty debug.txt in the data folder.
  void createDebugFile();

 signals:
  // The settings held for the run were reloaded from the record (OK); the
  // main window shows the Accounting menu and the company name anew.
  void settingsReloaded();

 private:
  QWidget* buildGeneralTab();
  QWidget* buildLookupsTab();
  QWidget* buildDefaultsTab();
  QWidget* buildUsersTab();
  QWidget* buildRatesTab();
  QWidget* buildAdvancedTab();
  void optionChanged(int position, const QString& text);
  void storeCompanyPassword();
  void storeUserPassword();
  void fillRateChoices();
  void showChosenRate(const QString& description);

  AppContext& m_ctx;
  std::unique_ptr<ui::DataSource> m_company;
  std::unique_ptr<ui::DataSource> m_lookups;
  std::unique_ptr<ui::DataSource> m_users;
  std::unique_ptr<ui::DataSource> m_rates;
  std::unique_ptr<engine::Cursor> m_lookupReader;
  std::unique_ptr<engine::Cursor> m_userReader;
  std::unique_ptr<engine::Cursor> m_rateReader;
  QTabWidget* m_tabs = nullptr;
  QWidget* m_usersTab = nullptr;
  QGroupBox* m_mailServer = nullptr;
  QLineEdit* m_companyPassword = nullptr;
  QLineEdit* m_userPassword = nullptr;
  QComboBox* m_rateChoice = nullptr;
  std::array<QComboBox*, db::kOptionCount> m_options{};
  char m_hawbCounter = ' ';  // what option 7 showed before its latest change
  bool m_built = false;      // the controls show the stored values; changes are the user's
};

}  // namespace vantrel::app
