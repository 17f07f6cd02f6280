// DataGrid: a grid over a cursor, fast on any table size (see GridModel).
// The current row is the cursor's record: arrows, Page Up/Down, Ctrl+Home,
// Ctrl+End, the wheel, the scroll bar and clicks move the cursor. Enter and
// double-click report the record as chosen (the search windows' Select);
// Escape cancels an edit in progress and otherwise goes on to the window.
// Tab leaves the grid, so it takes its place in a form's tab order.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "ui/grid_model.h"

class QScrollBar;
class QTableView;

namespace vantrel::ui {

class GridView;

class DataGrid : public QWidget {
  Q_OBJECT

 public:
  DataGrid(DataSource& source, engine::Cursor& reader, std::vector<GridColumn> columns,
           QWidget* parent = nullptr);
  ~DataGrid() override;

  GridModel& model() const { return *m_model; }
  QTableView& view() const;
  QScrollBar& scrollBar() const { return *m_scrollBar; }

  // A read-only grid never edits cells (columns can also be read-only one by one).
  void setReadOnly(bool readOnly);

 signals:
  void recordActivated();

 private:
  void syncView();
  void scrollActionTriggered(int action);

  GridModel* m_model;
  GridView* m_view;
  QScrollBar* m_scrollBar;
};

}  // namespace vantrel::ui
