// "Ship To Lookup": the address book of the order's customer. The order
// forms open it from their pickup and delivery search buttons when the
// ship-to database is switched on; after OK the caller copies the current
// ship-to record into the order with db::copyShipToIntoOrder. "Show All" drops
// the customer filter; "&Add" starts a new address in the grid (one whose
// company and contact are both empty is dropped, not stored); the text
// search looks through company, contact and city.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "parties/customer_into_order.h"

class QLineEdit;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class DataGrid;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::parties {

class ShipToLookupWindow : public QDialog {
  Q_OBJECT

 public:
  // Lists the ship-to records of `customerNumber` (the order's CUST_NUM).
  ShipToLookupWindow(db::DataModule& data, const std::string& customerNumber, QWidget* parent = nullptr);
  ~ShipToLookupWindow() override;

  // Button actions, also for tests.
  void add();
  void showAll();
  // The text search of the search box; an empty text does nothing.
  void searchText(const QString& text);
  // OK (button, Enter, double-click) posts a pending entry first.
  void accept() override;

  engine::Cursor& shipTo() const;
  QLineEdit* searchBox() const { return m_search; }
  ui::DataGrid* grid() const { return m_grid; }
  ui::RecordNavigator* navigator() const { return m_navigator; }

 private:
  // Posts a pending entry; one the record rules drop is gone without a word.
  void postOrDrop();

  db::DataModule& m_data;
  std::unique_ptr<ui::DataSource> m_source;
  std::unique_ptr<engine::Cursor> m_reader;
  QLineEdit* m_search = nullptr;
  ui::DataGrid* m_grid = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
};

}  // namespace vantrel::parties
