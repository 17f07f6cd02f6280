// PartySearchWindow: the modal search of customers and of agents. It
// browses one cursor of the table (the grid and the incremental search box)
// and leaves a second, the working copy that callers read afterwards, on
// the chosen record. Select (button, Enter, double-click) ends with OK and
// the key padded to 8; Add checks the box text, adds the record and ends
// with Yes; Cancel and Escape end with Cancel and no key. Inactive records
// stay hidden until "Include Inactive" is checked; the filter goes when the
// window closes.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "parties/customer_search_rules.h"
#include "parties/party_keys.h"
#include "ui/grid_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::ui {
class DataGrid;
class DataSource;
class IncrementalSearchBox;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::parties {

class PartySearchWindow : public QDialog {
  Q_OBJECT

 public:
  ~PartySearchWindow() override;

  // What the search ended with; valid after the window closed.
  const SearchOutcome& outcome() const { return m_outcome; }

  // Button actions, also for tests.
  void select();
  void add();
  void setIncludeInactive(bool include);
  void setOrder(int position);
  // Cancel, Escape and closing the window: Cancel with no key.
  void reject() override;

  ui::IncrementalSearchBox* searchBox() const { return m_box; }
  QComboBox* sortList() const { return m_sort; }
  QCheckBox* includeInactiveBox() const { return m_inactive; }
  QLabel* searchLabel() const { return m_label; }
  ui::DataGrid* grid() const { return m_grid; }
  engine::Cursor& browseCursor() const;
  engine::Cursor& workingCursor() const;

 protected:
  struct Setup {
    const char* objectName;
    QString caption;
    const char* table;                  // file name for the grid's reader
    const char* browseCursor;           // the data module's search cursor
    const char* workingCursor;          // the cursor callers read afterwards, acquired here
    engine::Cursor* working = nullptr;  // or the caller's own acquired cursor
    const char* keyField;
    const std::vector<SearchOrder>* orders;
    int startOrder = 0;
    std::vector<ui::GridColumn> columns;
    QString inactiveCaption;
    QRect geometry;
  };
  PartySearchWindow(db::DataModule& data, const Setup& setup, QWidget* parent);

  // Adds a record from `text` on the working copy, as the kind of party does.
  virtual AddResult addFromText(engine::Cursor& working, const std::string& text, std::string& key) = 0;

  ui::Prompt& prompt() const { return m_prompt; }
  // Shows `label` over the search box in place of the sort order's own.
  void setLabelText(const QString& label);

 private:
  ui::Prompt& m_prompt;
  std::string m_keyField;
  const std::vector<SearchOrder>* m_orders;
  std::unique_ptr<ui::DataSource> m_browse;
  std::unique_ptr<ui::DataSource> m_working;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::IncrementalSearchBox* m_box = nullptr;
  QComboBox* m_sort = nullptr;
  QCheckBox* m_inactive = nullptr;
  QLabel* m_label = nullptr;
  ui::DataGrid* m_grid = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
  SearchOutcome m_outcome;
};

}  // namespace vantrel::parties
