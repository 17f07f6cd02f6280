// GridModel: the rows a grid shows over a cursor of any size. It never
// loads the table: it holds a window of the rows on screen around the
// cursor's record, read with a second cursor (the reader) so the user's
// record, its edit buffer and its detail cursors are not disturbed. Moving
// the selection moves the user's cursor; a move of the cursor (navigator,
// search, window code) moves the window. Key presses page by walking the
// reader from the window's edge, so paging costs the rows paged, whatever
// the table's size.
//
// The reader is a cursor on the same table. The grid copies the user
// cursor's index tag and filter text to it whenever the user cursor is
// reset. A master-detail link, and a filter with parameters, must be set
// on the reader by its owner as on the user cursor (the engine does not
// tell a cursor's link or filter parameters).
//
// The scroll position is an estimate over the table's record count: in
// record order the record number; in index order the distance paged from
// where the window was, or else the top row's place read off the tag's
// tree (Cursor::fraction). Dragging the thumb jumps to the record at that
// place (Cursor::gotoFraction): a descent of the tag's tree, not a walk.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/cursor.h"

namespace vantrel::ui {

class DataSource;

struct GridColumn {
  std::string field;
  QString caption;  // empty: the field's name
  int width = 0;    // in characters; 0: the field's width, at most 30
  bool readOnly = false;
};

class GridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Throws engine::Error(kFieldNotFound) for a column the table lacks.
  GridModel(DataSource& source, engine::Cursor& reader, std::vector<GridColumn> columns,
            QObject* parent = nullptr);
  ~GridModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Edits a cell of the current row: starts an edit where the source allows
  // it and stores the typed text into the field (posting is left to moves
  // and the navigator).
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  DataSource& source() const { return m_source; }
  const std::vector<GridColumn>& columns() const { return m_columns; }
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool isReadOnly() const { return m_readOnly; }
  // Gives each row a background from its record as it is read (an invalid
  // colour keeps the grid's own); rows on screen are read again.
  using RowColouring = std::function<QColor(const engine::Cursor& record)>;
  void setRowColouring(RowColouring colouring);

  // Rows that fit on screen: the size of the window.
  void setPageSize(int rows);
  int pageSize() const { return m_pageSize; }
  // Row of the cursor's record (or of the record being inserted); -1 when none.
  int currentRow() const { return m_current; }
  // Rows are being replaced: a view's current index moving now is not the user's doing.
  bool isReplacingRows() const { return m_replacing; }

  // Moves of the user's cursor. A pending edit is posted first; when that
  // fails the failure is shown and nothing moves.
  void moveToRow(int row);
  void moveBy(int64_t rows);
  void moveToFirst();
  void moveToLast();
  // Puts the record at about this scroll position at the top.
  void moveToPosition(int64_t position);

  // Scroll positions run from 0 to scrollRange() for the top row; 0 when
  // every record is on screen.
  int64_t scrollRange() const;
  int64_t scrollPosition() const { return m_topPosition; }

  // Reads the rows on screen again (the data may have changed elsewhere).
  void reload();

 signals:
  // The rows, the current row or the scroll position changed.
  void windowChanged();

 private:
  struct Row {
    engine::Bookmark bookmark;
    std::vector<QString> cells;
    bool inserted = false;  // the record being inserted, not in the table yet
    QColor background;
  };
  struct PendingMove {
    int screenRow = 0;
    std::optional<int64_t> topPosition;
  };
  void cursorChanged(engine::CursorEvent event);
  void syncReader();
  void fill(int screenRow, std::optional<int64_t> topPosition);
  void replaceRows(std::vector<Row> rows);
  Row readRow(engine::Cursor& cursor) const;
  int findRow(uint32_t recordNumber) const;
  void refreshCurrentRow();
  bool postPending();
  void goTo(engine::Bookmark bookmark, PendingMove move);
  int keptScreenRow() const;

  DataSource& m_source;
  engine::Cursor& m_reader;
  std::vector<GridColumn> m_columns;
  std::vector<int> m_fieldIndexes;
  std::vector<Row> m_rows;
  int m_current = -1;
  int m_pageSize = 20;
  bool m_readOnly = false;
  RowColouring m_colouring;
  bool m_replacing = false;
  bool m_atStart = true;  // nothing before the first row
  bool m_atEnd = true;    // nothing after the last row
  int64_t m_recordEstimate = 0;
  int64_t m_topPosition = 0;
  std::optional<PendingMove> m_pending;
  std::optional<engine::Bookmark> m_insertAnchor;  // the record an insert started on
};

}  // namespace vantrel::ui
