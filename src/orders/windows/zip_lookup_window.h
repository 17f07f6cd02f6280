// "Zip Code Lookup" (main menu): a grid over the ZIP table and three
// incremental search boxes, by city, ZIP code and area code. Entering a
// box sorts the grid by its key and goes to the first row; typing moves to
// the nearest key.
#pragma once

#include <QWidget>
#include <memory>

namespace vantrel::db {
class DataModule;
}

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class DataGrid;
class DataSource;
class IncrementalSearchBox;
}  // namespace vantrel::ui

namespace vantrel::orders {

class ZipLookupWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ZipLookupWindow(db::DataModule& data, QWidget* parent = nullptr);
  ~ZipLookupWindow() override;

  ui::IncrementalSearchBox* cityBox() const { return m_city; }
  ui::IncrementalSearchBox* zipBox() const { return m_zip; }
  ui::IncrementalSearchBox* areaCodeBox() const { return m_areaCode; }
  ui::DataGrid* grid() const { return m_grid; }
  engine::Cursor& zipCodes() const;

 private:
  std::unique_ptr<ui::DataSource> m_source;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::IncrementalSearchBox* m_city = nullptr;
  ui::IncrementalSearchBox* m_zip = nullptr;
  ui::IncrementalSearchBox* m_areaCode = nullptr;
  ui::DataGrid* m_grid = nullptr;
};

}  // namespace vantrel::orders
