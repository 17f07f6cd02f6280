// The "Custom Reports" window: the site's own catalog of report files in
// REPORTS.DBF (title, file, type), edited in place with the navigator, and
// the selection ranges kept in the company record, shared by every custom
// report and remembered between runs. Preview runs the chosen entry with
// the ranges as formulas; the report decides how to use them.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "documents/report_request.h"
#include "engine/date.h"

class QPushButton;
class QLineEdit;

namespace vantrel::engine {
class Cursor;
class Database;
}  // namespace vantrel::engine

namespace vantrel::ui {
class CursorPool;
class CursorLease;
class DataGrid;
class DataSource;
class Prompt;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::documents {

class ReportRunner;

// The ranges of the company record a custom report receives.
struct CustomRanges {
  std::string startOrder, endOrder, startCustomer, endCustomer, startRep, endRep;
  engine::Date startDate, endDate;
};

// The runner request of a catalog entry: window title "TITLE - FILE", one
// copy, no selection; StartOrder ... EndRep as texts in single quotes,
// StartDate and EndDate as Date (yyyy, mm, dd), TitleCompany in single quotes.
ReportRequest customReportRequest(const std::string& title, const std::string& file,
                                  const CustomRanges& ranges, const std::string& companyName);

class CustomReportsWindow : public QWidget {
  Q_OBJECT

 public:
  // Acquires the Reports (tag TITLE) and Company cursors of the pool for
  // the window's life; `database` gives the grid its reading cursor.
  CustomReportsWindow(ui::CursorPool& pool, engine::Database& database, ReportRunner& runner,
                      ui::Prompt& prompt, QWidget* parent = nullptr);
  ~CustomReportsWindow() override;

  // "Sort by Title": orders by TITLE, then by FILE, and so on.
  void toggleSort();
  bool sortedByTitle() const { return m_byTitle; }
  // Posts pending edits and runs the current entry to the preview window.
  void preview();
  void cancel();

  QPushButton* sortButton() const { return m_sort; }
  QLineEdit* fromOrderBox() const { return m_fromOrder; }
  ui::DataGrid* grid() const { return m_grid; }
  ui::RecordNavigator* navigator() const { return m_navigator; }

 private:
  ui::Prompt& m_prompt;
  ReportRunner& m_runner;
  std::unique_ptr<ui::DataSource> m_reports;
  std::unique_ptr<ui::DataSource> m_company;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::DataGrid* m_grid = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
  QPushButton* m_sort = nullptr;
  QLineEdit* m_fromOrder = nullptr;
  bool m_byTitle = false;
};

}  // namespace vantrel::documents
