/*
 * Qt table model that shows a window of up to a page of rows from a DataSource's table around that
 * source's current record. Rows are read through a second cursor, the reader, which syncReader
 * keeps on the user cursor's index and filter, so reading never moves the current record. fill
 * anchors the reader on the current record, or while inserting on the record the new row follows,
 * reads the rows above and below it, and notes whether either end of the table is on screen plus
 * an estimated top position for scrolling. Moves go to the user cursor and pass their wanted
 * layout in m_pending to the kMoved handler.
 */
#include "ui/grid_model.h"

#include <algorithm>
#include <cmath>

#include "engine/error.h"
#include "ui/data_source.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::ui {

GridModel::GridModel(DataSource& source, engine::Cursor& reader, std::vector<GridColumn> columns,
                     QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_reader(reader), m_columns(std::move(columns)) {
  engine::Cursor& user = m_source.cursor();
  if (&reader == &user) {
    // Reading rows moves the reader, so sharing the user's cursor would move the current record on
    // every fill.
    throw engine::Error(engine::ErrorCode::kInvalidState, "A grid needs its own cursor to read rows with");
  }
  for (GridColumn& column : m_columns) {
    // Field indexes are resolved once here; data, readRow and setData use them without looking
    // names up again.
    int index = user.fieldIndex(column.field);
    if (index < 0) {
      throw engine::Error(engine::ErrorCode::kFieldNotFound,
                          "Field " + column.field + " not found in " + user.tableName());
    }
    m_fieldIndexes.push_back(index);
    // A column without a caption shows its field's name.
    if (column.caption.isEmpty()) column.caption = QString::fromStdString(user.field(index).name);
  }
  connect(&m_source, &DataSource::changed, this, [this](engine::CursorEvent event) { cursorChanged(event); });
  // The reader takes the user's index and filter before the first fill, so both cursors walk the
  // same order.
  syncReader();
  fill(0, std::nullopt);
}

GridModel::~GridModel() = default;

int GridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the root has rows and columns.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
  const size_t column = static_cast<size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Cells hold the text made once in readRow; display and edit both return that same text.
      return m_rows[static_cast<size_t>(index.row())].cells[column];
    case Qt::BackgroundRole: {
      const QColor& background = m_rows[static_cast<size_t>(index.row())].background;
      // An invalid colour leaves the view's own background.
      return background.isValid() ? QVariant(background) : QVariant();
    }
    case Qt::TextAlignmentRole: {
      bool number = m_source.cursor().field(m_fieldIndexes[column]).type == engine::FieldType::kNumeric;
      return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= static_cast<int>(m_columns.size())) return {};
  return m_columns[static_cast<size_t>(section)].caption;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A cell is editable only when the model, the column and the cursor are all writable and the
  // source either starts edits by itself or already has one open.
  bool editable = !m_readOnly && !m_columns[static_cast<size_t>(index.column())].readOnly &&
                  !m_source.cursor().isReadOnly() && (m_source.autoEdit() || m_source.isEditing());
  if (editable) flags |= Qt::ItemIsEditable;
  return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only the highlighted row can be edited, because storing goes to the user's cursor, which sits
  // on that record.
  if (role != Qt::EditRole || !index.isValid() || index.row() != m_current) return false;
  if (!(flags(index) & Qt::ItemIsEditable)) return false;
  bool stored = false;
  runGuarded(m_source.prompt(), [&] {
    // beginTyping may refuse; stored then stays false.
    if (!m_source.beginTyping()) return;
    engine::Cursor& user = m_source.cursor();
    const auto column = static_cast<size_t>(index.column());
    const QString& caption = m_columns[column].caption;
    // The error message names the column's caption, falling back to the field name.
    storeTyped(user, user.field(m_fieldIndexes[column]),
               caption.isEmpty() ? m_columns[column].field : caption.toStdString(),
               value.toString().toStdString());
    // stored is set only after storeTyped returns, so a refusal or a thrown error gives false.
    stored = true;
  });
  return stored;
}

void GridModel::setPageSize(int rows) {
  // A page has at least one row; setting the same size again does not reread.
  rows = std::max(rows, 1);
  if (rows == m_pageSize) return;
  m_pageSize = rows;
  reload();
}

void GridModel::reload() {
  runGuarded(m_source.prompt(), [this] { fill(keptScreenRow(), std::nullopt); });
}

int64_t GridModel::scrollRange() const {
  // With the whole table on screen there is nothing to scroll; otherwise the range is the records
  // not shown, at least 1: an estimate of 100 with 20 rows gives 80.
  if (m_atStart && m_atEnd) return 0;
  return std::max<int64_t>(m_recordEstimate - static_cast<int64_t>(m_rows.size()), 1);
}

// --- moves ---

bool GridModel::postPending() {
  // Every move first posts a pending edit, and a failed post stops the move.
  return runGuarded(m_source.prompt(), [this] { m_source.post(); });
}

void GridModel::goTo(engine::Bookmark bookmark, PendingMove move) {
  runGuarded(m_source.prompt(), [&] {
    engine::Cursor& user = m_source.cursor();
    // Already on that record: no kMoved event will come, so the window is laid out here.
    if (user.hasRecord() && user.recordNumber() == bookmark.recordNumber) {
      fill(move.screenRow, move.topPosition);
      return;
    }
    // The kMoved handler takes m_pending, so if it is still set after gotoBookmark, no event
    // arrived.
    m_pending = move;
    bool moved = user.gotoBookmark(bookmark);
    if (m_pending) {  // no move was reported (record gone or hidden): show what is there now
      m_pending.reset();
      // A move without an event uses the requested layout; no move keeps the current screen row.
      fill(moved ? move.screenRow : keptScreenRow(), moved ? move.topPosition : std::nullopt);
    }
  });
}

void GridModel::moveToRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.size()) || row == m_current) return;
  // An inserted row has no stored record to go to.
  if (m_rows[static_cast<size_t>(row)].inserted) return;
  engine::Bookmark target = m_rows[static_cast<size_t>(row)].bookmark;
  if (!postPending()) return;
  goTo(target, PendingMove{row, m_topPosition});
}

void GridModel::moveBy(int64_t rows) {
  if (rows == 0 || m_rows.empty() || !postPending()) return;
  const int64_t count = static_cast<int64_t>(m_rows.size());
  const int64_t from = m_current < 0 ? 0 : m_current;
  const int64_t target = from + rows;
  // A target inside the window is a plain goTo of that row's bookmark.
  if (target >= 0 && target < count) {
    goTo(m_rows[static_cast<size_t>(target)].bookmark, PendingMove{static_cast<int>(target), m_topPosition});
    return;
  }
  runGuarded(m_source.prompt(), [&] {
    const bool forward = target >= count;
    // That end of the table is already on screen, so the move stops at the edge row.
    if (forward ? m_atEnd : m_atStart) {
      const int64_t edge = forward ? count - 1 : 0;
      goTo(m_rows[static_cast<size_t>(edge)].bookmark, PendingMove{static_cast<int>(edge), m_topPosition});
      return;
    }
    // Walk the reader past the window's edge.
    const Row& edgeRow = forward ? m_rows.back() : m_rows.front();
    // The edge row's record may be gone; then the window is just refilled.
    if (!m_reader.gotoBookmark(edgeRow.bookmark)) {
      fill(keptScreenRow(), std::nullopt);
      return;
    }
    const int64_t steps = forward ? target - (count - 1) : -target;
    engine::Bookmark reached = edgeRow.bookmark;
    int64_t walked = 0;
    // Walking stops early at the end or start of the table, so walked may be less than steps.
    while (walked < steps) {
      forward ? m_reader.next() : m_reader.prior();
      if (forward ? m_reader.eof() : m_reader.bof()) break;
      reached = m_reader.bookmark();
      ++walked;
    }
    if (forward) {
      // The reached record goes to the bottom row.
      int64_t top = m_topPosition + (count - 1) + walked - (m_pageSize - 1);
      goTo(reached, PendingMove{m_pageSize - 1, std::max<int64_t>(top, 0)});
    } else {
      // Going back, the reached record becomes the top row, so the top moves up by the steps
      // walked, but not below 0.
      goTo(reached, PendingMove{0, std::max<int64_t>(m_topPosition - walked, 0)});
    }
  });
}

void GridModel::moveToFirst() {
  if (!postPending()) return;
  runGuarded(m_source.prompt(), [this] {
    // The first record goes on the top row at position 0.
    m_pending = PendingMove{0, 0};
    m_source.cursor().first();
    if (m_pending) {
      m_pending.reset();
      fill(0, 0);
    }
  });
}

void GridModel::moveToLast() {
  if (!postPending()) return;
  runGuarded(m_source.prompt(), [this] {
    // The last record goes on the bottom row, and fill works out the top position from the end.
    m_pending = PendingMove{m_pageSize - 1, std::nullopt};
    m_source.cursor().last();
    if (m_pending) {
      m_pending.reset();
      fill(m_pageSize - 1, std::nullopt);
    }
  });
}

void GridModel::moveToPosition(int64_t position) {
  if (position <= 0) {
    moveToFirst();
    return;
  }
  // Positions at or beyond the scroll range mean the last page.
  if (position >= scrollRange()) {
    moveToLast();
    return;
  }
  if (!postPending()) return;
  runGuarded(m_source.prompt(), [&] {
    // Straight there, however far: in record order the record number, in
    // index order a descent of the tag's tree, not a walk.
    const double last = static_cast<double>(std::max<int64_t>(m_recordEstimate - 1, 1));
    // Example: an estimate of 1001 records and position 250 give a fraction of 0.25.
    m_reader.gotoFraction(static_cast<double>(position) / last);
    if (!m_reader.hasRecord()) return;
    // The record found becomes the top row, with the requested position as the top.
    goTo(m_reader.bookmark(), PendingMove{0, position});
  });
}

// --- following the cursor ---

void GridModel::cursorChanged(engine::CursorEvent event) {
  runGuarded(m_source.prompt(), [&] {
    engine::Cursor& user = m_source.cursor();
    switch (event) {
      case engine::CursorEvent::kMoved: {
        // The pending layout is taken in every case, so a later unrelated move cannot reuse it.
        std::optional<PendingMove> pending = std::exchange(m_pending, std::nullopt);
        if (user.state() == engine::CursorState::kBrowse && user.hasRecord()) {
          int row = findRow(user.recordNumber());
          // The record left behind may be gone (a delete moves on): then the window is stale.
          const bool leftIsThere = m_current < 0 || row == m_current ||
                                   m_rows[static_cast<size_t>(m_current)].inserted ||
                                   m_reader.gotoBookmark(m_rows[static_cast<size_t>(m_current)].bookmark);
          // Both records are on screen: only the highlight moves, and no row is reread.
          if (row >= 0 && leftIsThere) {
            m_current = row;
            if (pending && pending->topPosition) m_topPosition = *pending->topPosition;
            emit windowChanged();
            return;
          }
        }
        if (pending) {
          fill(pending->screenRow, pending->topPosition);
        } else {
          fill(keptScreenRow(), std::nullopt);
        }
        return;
      }
      case engine::CursorEvent::kReset:
        // A reset may change the index, filter or link, so the reader resyncs before the refill.
        syncReader();
        fill(keptScreenRow(), std::nullopt);
        return;
      case engine::CursorEvent::kStateChanged:
        if (user.state() == engine::CursorState::kEdit) {
          // Entering edit changes no row order, so only the current row is reread.
          refreshCurrentRow();
          return;
        }
        if (user.state() == engine::CursorState::kInsert) {
          // The new row is shown after the current stored record; with no current stored row there
          // is no anchor, and fill puts the new row first above the table's first records.
          m_insertAnchor.reset();
          if (m_current >= 0 && !m_rows[static_cast<size_t>(m_current)].inserted)
            m_insertAnchor = m_rows[static_cast<size_t>(m_current)].bookmark;
        } else {
          // Leaving insert or edit may have added or removed records, so the estimate is
          // recounted.
          m_recordEstimate = static_cast<int64_t>(m_reader.physicalRecordCount());
        }
        fill(keptScreenRow(), std::nullopt);
        return;
      case engine::CursorEvent::kFieldChanged:
        // A field changed in the buffer, so only the current row's cells are reread.
        refreshCurrentRow();
        return;
    }
  });
}

void GridModel::syncReader() {
  engine::Cursor& user = m_source.cursor();
  // Index and filter are set only when they differ from the user's.
  if (m_reader.index() != user.index()) m_reader.setIndex(user.index());
  if (m_reader.filter() != user.filter()) {
    // An empty filter is cleared rather than set.
    if (user.filter().empty()) {
      m_reader.clearFilter();
    } else {
      m_reader.setFilter(user.filter());
    }
  }
  // The reader may hear of its master's move after the user's cursor: read the link now.
  m_reader.refresh();
  m_recordEstimate = static_cast<int64_t>(m_reader.physicalRecordCount());
}

// The current screen row, or 0 without one, kept within the page.
int GridModel::keptScreenRow() const { return std::clamp(m_current < 0 ? 0 : m_current, 0, m_pageSize - 1); }

GridModel::Row GridModel::readRow(engine::Cursor& cursor) const {
  Row row;
  row.bookmark = cursor.bookmark();
  row.cells.reserve(m_columns.size());
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const engine::FieldDefinition& field = cursor.field(m_fieldIndexes[i]);
    row.cells.push_back(QString::fromStdString(
        displayText(field, cursor.value(m_fieldIndexes[i]), m_source.isMoney(m_columns[i].field))));
  }
  // The colouring is called with the cursor the row is read from, which is positioned on that
  // row's record.
  if (m_colouring) row.background = m_colouring(cursor);
  return row;
}

void GridModel::setRowColouring(RowColouring colouring) {
  m_colouring = std::move(colouring);
  // Every row is reread so that the new colours apply.
  reload();
}

int GridModel::findRow(uint32_t recordNumber) const {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // Inserted rows never match, since they stand for no stored record.
    if (!m_rows[i].inserted && m_rows[i].bookmark.recordNumber == recordNumber) return static_cast<int>(i);
  }
  return -1;
}

void GridModel::refreshCurrentRow() {
  engine::Cursor& user = m_source.cursor();
  // With no current row, or while browsing without a record, there is nothing to reread.
  if (m_current < 0 || (user.state() == engine::CursorState::kBrowse && !user.hasRecord())) return;
  Row& row = m_rows[static_cast<size_t>(m_current)];
  Row fresh = readRow(user);
  // Only the cells are replaced; the bookmark, background and inserted flag stay.
  row.cells = std::move(fresh.cells);
  emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

void GridModel::replaceRows(std::vector<Row> rows) {
  // Rows changed in place rather than a model reset, which would throw the
  // view's horizontal scroll position away on every page.
  const int before = static_cast<int>(m_rows.size());
  const int after = static_cast<int>(rows.size());
  m_replacing = true;
  // The row count changes first with the matching remove or insert signals, then the kept rows are
  // overwritten and reported in one dataChanged.
  if (after < before) {
    beginRemoveRows(QModelIndex(), after, before - 1);
    m_rows.resize(static_cast<size_t>(after));
    endRemoveRows();
  } else if (after > before) {
    beginInsertRows(QModelIndex(), before, after - 1);
    // Only the rows past the old count are moved in here; the first ones overwrite the existing
    // rows below.
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin() + before),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
  }
  const int kept = std::min(before, after);
  std::move(rows.begin(), rows.begin() + kept, m_rows.begin());
  if (kept > 0) emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
  m_replacing = false;
}

void GridModel::fill(int screenRow, std::optional<int64_t> topPosition) {
  engine::Cursor& user = m_source.cursor();
  const bool inserting = user.state() == engine::CursorState::kInsert;
  const size_t pageSize = static_cast<size_t>(m_pageSize);
  screenRow = std::clamp(screenRow, 0, m_pageSize - 1);

  std::optional<engine::Bookmark> anchor;
  if (inserting) {
    // During insert, the window anchors on the remembered record, not on the unsaved new record.
    anchor = m_insertAnchor;
  } else if (user.hasRecord()) {
    anchor = user.bookmark();
  }
  bool anchored = anchor && m_reader.gotoBookmark(*anchor);

  std::vector<Row> rows;
  bool atStart = false;
  bool atEnd = false;
  if (anchored) {
    // Rows above the anchor, then one step more to learn whether more are there.
    std::vector<Row> above;
    while (true) {
      // The loop steps one past the rows it keeps: with screenRow 3, three rows are read, and a
      // fourth prior that does not hit bof shows there are more above, so atStart stays false.
      m_reader.prior();
      if (m_reader.bof()) {
        atStart = true;
        break;
      }
      if (above.size() == static_cast<size_t>(screenRow)) break;
      above.push_back(readRow(m_reader));
    }
    // above was read upwards; reversing it puts the rows in table order.
    rows.assign(above.rbegin(), above.rend());
    m_reader.gotoBookmark(*anchor);
  } else {
    // Without an anchor the window starts at the first record.
    m_reader.first();
    atStart = true;
  }
  // Reading starts at the anchor, so the anchor itself is the first row read here.
  while (rows.size() < pageSize && !m_reader.eof()) {
    rows.push_back(readRow(m_reader));
    m_reader.next();
  }
  // The reader reaches eof only after the last record was read, so atEnd is exact.
  atEnd = m_reader.eof();
  // Near the end: fill the window upwards.
  if (atEnd && !atStart && rows.size() < pageSize) {
    if (rows.empty()) {
      m_reader.last();
    } else {
      m_reader.gotoBookmark(rows.front().bookmark);
      m_reader.prior();
    }
    while (rows.size() < pageSize && !m_reader.bof()) {
      rows.insert(rows.begin(), readRow(m_reader));
      m_reader.prior();
    }
    atStart = m_reader.bof();
  }

  int current = -1;
  if (inserting) {
    size_t at = 0;
    // The new row goes right after its anchor row; without the anchor on screen it goes first.
    if (anchored) {
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].bookmark.recordNumber == anchor->recordNumber) at = i + 1;
      }
    }
    Row inserted = readRow(user);
    inserted.inserted = true;
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(inserted));
    if (rows.size() > pageSize) {
      // Keep the new row on screen: drop from the far side.
      if (at + 1 >= pageSize) {
        rows.erase(rows.begin());
        --at;
        atStart = false;
      } else {
        rows.pop_back();
        atEnd = false;
      }
    }
    current = static_cast<int>(at);
  } else if (user.hasRecord()) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].bookmark.recordNumber == user.recordNumber()) current = static_cast<int>(i);
    }
  }

  m_current = current;
  m_atStart = atStart;
  m_atEnd = atEnd;
  replaceRows(std::move(rows));

  if (m_atStart) {
    m_topPosition = 0;
  } else if (user.index().empty() && !m_rows.empty()) {
    m_topPosition = static_cast<int64_t>(m_rows.front().bookmark.recordNumber) - 1;
  } else if (m_atEnd) {
    // At the end, the top is the full scroll range.
    m_topPosition = scrollRange();
  } else if (topPosition) {
    m_topPosition = *topPosition;
  } else if (!m_rows.empty() && m_reader.gotoBookmark(m_rows.front().bookmark)) {
    // Moved by a search or another window: the tag's tree tells about where the top row stands.
    m_topPosition =
        std::llround(m_reader.fraction() * static_cast<double>(std::max<int64_t>(m_recordEstimate - 1, 0)));
  }
  // Every branch ends within 0 and the scroll range.
  m_topPosition = std::clamp<int64_t>(m_topPosition, 0, scrollRange());
  emit windowChanged();
}

}  // namespace vantrel::ui
