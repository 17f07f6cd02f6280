// DataGrid: a grid over a cursor, fast on any table size (see GridModel).
// The current row is the cursor's record: arrows, Page Up/Down, Ctrl+Home,
// Ctrl+End, the wheel, the scroll bar and clicks move the cursor. Enter and
// double-click report the record as chosen (the search windows' Select);
// Escape cancels an edit in progress and otherwise goes on to the window.
// Tab leaves the grid, so it takes its place in a form's tab order.
// Columns declared without a width follow their content: as wide as the
// caption and the widest text shown so far, at most the field's width,
// until the user sizes them by hand.
#pragma once

#include <QWidget>
#include <memory>
#include <string_view>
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
  // Makes the column of `field` (any case) the current one and scrolls it
  // into view: the column a search runs on.
  void showColumn(std::string_view field);

 signals:
  void recordActivated();

 private:
  void syncView();
  void scrollActionTriggered(int action);
  void fitColumns();

  struct ColumnFit {
    bool follows = false;  // declared without a width and not sized by hand
    int least = 0;         // the caption
    int most = 0;          // the field's width
  };

  GridModel* m_model;
  std::vector<ColumnFit> m_fits;
  bool m_fitting = false;
  GridView* m_view;
  QScrollBar* m_scrollBar;
};

}  // namespace vantrel::ui
