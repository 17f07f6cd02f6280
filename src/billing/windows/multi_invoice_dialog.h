// "Print Multiple Invoices": the work rows of a run in a grid where the
// clerk marks (or unmarks) each order in "Invoice #" before going on.
#pragma once

#include <QDialog>
#include <memory>

namespace vantrel::engine {
class Cursor;
class Database;
}  // namespace vantrel::engine
namespace vantrel::ui {
class DataGrid;
class DataSource;
class Prompt;
}  // namespace vantrel::ui

namespace vantrel::billing {

class InvoiceWorkTable;

class MultiInvoiceDialog : public QDialog {
  Q_OBJECT

 public:
  MultiInvoiceDialog(InvoiceWorkTable& work, engine::Database& database, ui::Prompt& prompt,
                     QWidget* parent = nullptr);
  ~MultiInvoiceDialog() override;

  // "&Next >>": a cell still being typed is written first.
  void next();

  ui::DataGrid* grid() const { return m_grid; }

 private:
  std::unique_ptr<ui::DataSource> m_source;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::DataGrid* m_grid;
};

}  // namespace vantrel::billing
