// The "Order Text Search" window: finds orders whose text fields hold the
// typed text anywhere, in any case (the statement of
// orders/order_text_search, the text and the office passed as parameters,
// so quotes in the text are searched for like any other character), and
// hands the chosen order number back to the order search.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;
class QVBoxLayout;

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::db {
class DataModule;
}

namespace vantrel::ui {
class DataGrid;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::orders {

class TextSearchWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kEmptyTextMessage = "Please enter the text to search!";

  // satelliteOffice: when not empty only that office's orders are found.
  TextSearchWindow(db::DataModule& data, std::string satelliteOffice, QWidget* parent = nullptr);
  ~TextSearchWindow() override;

  // "  &Search": runs the search for the box's text and shows the result.
  void search();
  // "&Select" and double-click: ends with OK on the current result row;
  // stays open when there is no result row.
  void select();

  // The order chosen (padded to 10) after the window ended with OK.
  const std::optional<std::string>& chosen() const { return m_chosen; }
  QLineEdit* searchBox() const { return m_box; }
  ui::DataGrid* grid() const { return m_grid; }
  // The result of the last search; nullptr before the first or after a failed one.
  engine::Cursor* rows() const { return m_result.get(); }

 private:
  void dropResult();

  db::DataModule& m_data;
  std::string m_office;
  QLineEdit* m_box = nullptr;
  QVBoxLayout* m_layout = nullptr;
  // The grid reads the rows with a second cursor over the same result.
  std::unique_ptr<engine::Cursor> m_result;
  std::unique_ptr<engine::Cursor> m_reader;
  std::unique_ptr<ui::DataSource> m_source;
  ui::DataGrid* m_grid = nullptr;
  std::optional<std::string> m_chosen;
};

}  // namespace vantrel::orders
