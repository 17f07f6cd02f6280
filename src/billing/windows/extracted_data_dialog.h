// "Display Extracted Waybill Invoiced Data": the review grid over the
// extracted invoices (QBOOKAR, customer order). The user corrects cells or
// removes invoices, then "Create &File" writes the accounting package's
// file; "&Close" is open only once a file was written, "A&bort" leaves
// without one.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "billing/accounting_export.h"
#include "engine/cursor.h"

class QPushButton;

namespace vantrel::db {
class DataModule;
}
namespace vantrel::ui {
class DataGrid;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::billing {

class ExtractedDataDialog : public QDialog {
  Q_OBJECT

 public:
  ExtractedDataDialog(db::DataModule& data, AccountSetup setup, QWidget* parent = nullptr);
  ~ExtractedDataDialog() override;

  // "Create &File". True when the file was written.
  bool createFile();
  // The invoices of the file last written; empty before.
  const std::vector<std::string>& writtenInvoices() const { return m_written; }

  ui::DataGrid* grid() const { return m_grid; }
  ui::RecordNavigator* navigator() const { return m_navigator; }
  QPushButton* closeButton() const { return m_close; }

 private:
  db::DataModule& m_data;
  AccountSetup m_setup;
  std::unique_ptr<ui::DataSource> m_source;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::DataGrid* m_grid;
  ui::RecordNavigator* m_navigator;
  QPushButton* m_close;
  std::vector<std::string> m_written;
};

}  // namespace vantrel::billing
