// The "Customer Input" window: every field of a customer on four pages
// (general information, tariffs, special requests, remarks), a navigator
// whose Post runs the save step (a "SAME" billing name takes the customer's
// address), the tariff copy from another customer, the search and the
// remark codes help, the default agent chosen through the agent search,
// the text message to the customer's SMS_NUM and the ZIP fill of both
// addresses. The customer number can be typed only after Insert; a new
// customer is saved only with a number. A name with "&" is refused on
// leaving the name box and by the save step. Closing saves; a new customer
// the user typed into is saved or dropped as the user answers, one nobody
// typed into is dropped.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cursor.h"

class QLineEdit;
class QTabWidget;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::ui {
class BoundControl;
class BoundForm;
class CursorLease;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::parties {

// Asked when the window closes on a new customer the user typed into.
inline constexpr const char* kSaveNewCustomerQuestion = "Save the new customer?";

class CustomerInputWindow : public QWidget {
  Q_OBJECT

 public:
  // Acquires the Customer cursor for the window's life and goes to `key`
  // (left where it is when blank or not found). `option18` starts the
  // window's own searches.
  CustomerInputWindow(db::DataModule& data, const std::string& key, char option18, QWidget* parent = nullptr);
  ~CustomerInputWindow() override;

  // Navigator Post and leaving the billing name. False when the name was
  // refused: nothing is posted and the name box has the focus.
  bool save();
  // "&Execute Copy" with the number in the "Copy Tariffs From:" box.
  void copyTariffsFromBox();
  // "&Search": positions on the customer the search returned.
  void search();
  void showCodesHelp();
  // Leaving ZIP (or BILL_ZIP): city, state and country from the ZIP table,
  // then the focus where the fill leaves it.
  void fillZip(bool billing);
  // "Send Text Message": on OK the window's To box goes into SMS_NUM.
  void sendTextMessage();
  // The Default Agent button: DFLT_AGENT from the agent search, also for
  // a new agent once the agent window has completed it.
  void chooseDefaultAgent();

  engine::Cursor& customer() const;
  ui::RecordNavigator* navigator() const { return m_navigator; }
  QLineEdit* numberBox() const { return m_number; }
  QLineEdit* copyFromBox() const { return m_copyFrom; }
  QTabWidget* pages() const { return m_pages; }
  QWidget* fieldWidget(std::string_view field) const;

  static const char* codesHelpText();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The name check: the message and the focus back on the name when refused.
  bool nameAccepted();
  QWidget* generalPage();
  QWidget* tariffPage();
  QWidget* linesPage(const char* prefix, const QString& caption, bool withCodes);

  db::DataModule& m_data;
  char m_option18;
  std::unique_ptr<ui::CursorLease> m_zipCodes;
  std::unique_ptr<ui::DataSource> m_source;
  std::vector<ui::BoundForm*> m_forms;
  std::vector<std::pair<std::string, QWidget*>> m_tariffFields;
  QTabWidget* m_pages = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
  QLineEdit* m_number = nullptr;
  ui::BoundControl* m_numberControl = nullptr;  // the same box
  QWidget* m_name = nullptr;
  QLineEdit* m_copyFrom = nullptr;
  bool m_typedInNew = false;  // the record being inserted holds something the user typed
};

}  // namespace vantrel::parties
