/*
 * Builds a grid that shows a window of rows from a GridModel and turns every way of navigating
 * into a move of the model's cursor rather than a scroll of the view: keys, wheel, clicks and a
 * separate scroll bar. GridView sends input to the model, and DataGrid owns the model, view and
 * bar. After each windowChanged signal, DataGrid resyncs the current index and the bar, then
 * widens the columns that follow their content. The view's own vertical bar stays off, and the
 * separate bar takes its range and position from the model. The view's syncing flag keeps
 * currentChanged from moving the cursor again while code sets the index.
 */
#include "ui/data_grid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>

#include "engine/text.h"
#include "ui/data_source.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::ui {

class GridView : public QTableView {
 public:
  GridView(GridModel& model, DataGrid& grid) : m_model(model), m_grid(grid) {}

  void setSyncing(bool syncing) { m_syncing = syncing; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int k = event->key();
    // A cell editor lets the row keys through to here: what it holds goes
    // into the record before the move posts it.
    if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
        (ctrl && (k == Qt::Key_Home || k == Qt::Key_End)))
      commitOpenEditor();
    switch (k) {
      case Qt::Key_Up:
        m_model.moveBy(-1);
        return;
      case Qt::Key_Down:
        m_model.moveBy(1);
        return;
      case Qt::Key_PageUp:
        // A page is the number of rows that fit, as counted in viewportEvent, so a page move
        // brings a full new window.
        m_model.moveBy(-m_model.pageSize());
        return;
      case Qt::Key_PageDown:
        m_model.moveBy(m_model.pageSize());
        return;
      case Qt::Key_Home:
        if (ctrl) {
          m_model.moveToFirst();
          return;
        }
        break;
      case Qt::Key_End:
        if (ctrl) {
          m_model.moveToLast();
          return;
        }
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // While a cell editor is open, Enter goes to the base view so the edit is committed;
        // otherwise it reports the record as chosen.
        if (state() != EditingState) {
          emit m_grid.recordActivated();
          return;
        }
        break;
      case Qt::Key_Escape:
        // Escape first cancels a record in edit or insert, with any error shown through the
        // source's prompt; with nothing to cancel it is ignored, so the window receives it.
        if (m_model.source().isEditing()) {
          runGuarded(m_model.source().prompt(), [this] { m_model.source().cancel(); });
          return;
        }
        event->ignore();
        return;
      default:
        break;
    }
    QTableView::keyPressEvent(event);
  }

  // Only an editor inside this view's viewport counts, since the focus may be on another control.
  // NoHint closes the editor without moving to another cell.
  void commitOpenEditor() {
    if (state() != EditingState) return;
    QWidget* editor = QApplication::focusWidget();
    if (!editor || !viewport()->isAncestorOf(editor)) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

  void wheelEvent(QWheelEvent* event) override {
    // The angle is accumulated so that small deltas from high-resolution wheels still add up. 120
    // units make one notch, which moves three rows, backwards for a forward turn. For example,
    // deltas of 40, 40 and 40 give one notch on the third event and moveBy(-3); any remainder
    // waits for the next event.
    m_wheelAngle += event->angleDelta().y();
    const int notches = m_wheelAngle / 120;
    m_wheelAngle -= notches * 120;
    if (notches != 0) m_model.moveBy(-3 * notches);
    event->accept();
  }

  // The window holds the rows that fit, so none is cut off at the bottom;
  // the viewport also shrinks when the horizontal scroll bar appears.
  bool viewportEvent(QEvent* event) override {
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
      // The floor of 1 avoids dividing by zero. For example, a 200-pixel viewport with 22-pixel
      // rows gives a page of 9 rows.
      const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
      m_model.setPageSize(std::max(viewport()->height() / rowHeight, 1));
    }
    return handled;
  }

  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTableView::currentChanged(current, previous);
    // A click moves the cursor to the clicked row. The move is skipped while syncView sets the
    // index, while the model replaces its rows, or when the row is already current, so a move
    // cannot loop back on itself.
    if (!m_syncing && !m_model.isReplacingRows() && current.isValid() &&
        current.row() != m_model.currentRow())
      m_model.moveToRow(current.row());
  }

 private:
  GridModel& m_model;
  DataGrid& m_grid;
  bool m_syncing = false;
  int m_wheelAngle = 0;
};

DataGrid::DataGrid(DataSource& source, engine::Cursor& reader, std::vector<GridColumn> columns,
                   QWidget* parent)
    : QWidget(parent) {
  m_model = new GridModel(source, reader, std::move(columns), this);
  m_view = new GridView(*m_model, *this);
  m_view->setModel(m_model);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  // The model holds only a window of rows, so the view's own bar would cover only that window;
  // m_scrollBar stands for the whole table instead.
  m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  m_view->setTabKeyNavigation(false);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font height plus 6 pixels; viewportEvent divides by this
  // height to count the rows that fit.
  m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
  m_view->setWordWrap(false);

  // Never narrower than the caption in the bold face of the current column,
  // never wider than the field's text (digits are the widest common characters).
  QFont captionFont = m_view->horizontalHeader()->font();
  captionFont.setBold(true);
  const QFontMetrics captionMetrics(captionFont);
  const auto& declared = m_model->columns();
  for (size_t i = 0; i < declared.size(); ++i) {
    const GridColumn& column = declared[i];
    int chars = column.width;
    // A column without a width takes the field's width, capped at 30 characters. Money adds a
    // comma for every three digits: a width of 10 gives (10-1)/3 = 3 more, 13 characters in all.
    if (chars <= 0) {
      const engine::FieldDefinition& field = source.cursor().field(source.cursor().fieldIndex(column.field));
      chars = std::min(field.width, 30);
      if (source.isMoney(column.field)) chars += (field.width - 1) / 3;  // thousands commas
    }
    ColumnFit fit;
    // Columns that follow their content start at the caption width and grow in fitColumns; fixed
    // columns start at their maximum. The maximum is never below the caption width.
    fit.follows = column.width <= 0;
    fit.least = captionMetrics.horizontalAdvance(column.caption) + 16;
    fit.most =
        std::max(m_view->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 16, fit.least);
    m_view->setColumnWidth(static_cast<int>(i), fit.follows ? fit.least : fit.most);
    m_fits.push_back(fit);
  }
  // Any resize not made by fitColumns comes from the user, so the column stops following its
  // content.
  connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
    if (!m_fitting && column >= 0 && static_cast<size_t>(column) < m_fits.size())
      m_fits[static_cast<size_t>(column)].follows = false;
  });

  m_scrollBar = new QScrollBar(Qt::Vertical, this);
  // With tracking off, dragging the thumb does not move the cursor; the move happens once, on
  // release.
  m_scrollBar->setTracking(false);
  m_scrollBar->setFocusPolicy(Qt::NoFocus);
  connect(m_scrollBar, &QScrollBar::actionTriggered, this,
          [this](int action) { scrollActionTriggered(action); });
  connect(m_scrollBar, &QScrollBar::sliderReleased, this,
          [this] { m_model->moveToPosition(m_scrollBar->sliderPosition()); });

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_view);
  layout->addWidget(m_scrollBar);
  setFocusProxy(m_view);
  setReadOnly(false);

  connect(m_model, &GridModel::windowChanged, this, [this] {
    syncView();
    fitColumns();
  });
  connect(m_view, &QAbstractItemView::doubleClicked, this, [this] {
    // Double-click reports the record only when it does not open a cell editor, for example in a
    // read-only grid.
    if (!(m_view->editTriggers() & QAbstractItemView::DoubleClicked)) emit recordActivated();
  });
  syncView();
  fitColumns();
}

DataGrid::~DataGrid() = default;

QTableView& DataGrid::view() const { return *m_view; }

void DataGrid::setReadOnly(bool readOnly) {
  m_model->setReadOnly(readOnly);
  m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
}

void DataGrid::showColumn(std::string_view field) {
  const auto& columns = m_model->columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!engine::sameName(columns[i].field, field)) continue;
    // With no current record the index is left unset, but row 0 is still scrolled to, so the
    // column comes into view.
    const int row = std::max(m_model->currentRow(), 0);
    m_view->setSyncing(true);
    if (m_model->currentRow() >= 0) m_view->setCurrentIndex(m_model->index(row, static_cast<int>(i)));
    m_view->setSyncing(false);
    m_view->scrollTo(m_model->index(row, static_cast<int>(i)));
    return;
  }
}

void DataGrid::fitColumns() {
  // Widths only grow while rows come and go, so the columns do not jump as the user scrolls.
  m_fitting = true;
  const QFontMetrics metrics = m_view->fontMetrics();
  for (size_t i = 0; i < m_fits.size(); ++i) {
    const ColumnFit& fit = m_fits[i];
    if (!fit.follows) continue;
    const int column = static_cast<int>(i);
    int wanted = m_view->columnWidth(column);
    for (int row = 0; row < m_model->rowCount() && wanted < fit.most; ++row) {
      const QString text = m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
      wanted = std::max(wanted, metrics.horizontalAdvance(text) + 16);
    }
    wanted = std::min(wanted, fit.most);
    if (wanted != m_view->columnWidth(column)) m_view->setColumnWidth(column, wanted);
  }
  m_fitting = false;
}

void DataGrid::syncView() {
  m_view->setSyncing(true);
  const int row = m_model->currentRow();
  if (row >= 0) {
    const int column = std::max(m_view->currentIndex().column(), 0);
    m_view->setCurrentIndex(m_model->index(row, column));
  } else {
    m_view->selectionModel()->clear();
  }
  m_view->setSyncing(false);

  // QScrollBar takes int values while the model's range is 64-bit, so the range and position are
  // clamped to INT32_MAX.
  const int range = static_cast<int>(std::min<int64_t>(m_model->scrollRange(), INT32_MAX));
  m_scrollBar->setRange(0, range);
  m_scrollBar->setPageStep(m_model->pageSize());
  m_scrollBar->setSliderPosition(static_cast<int>(std::min<int64_t>(m_model->scrollPosition(), range)));
  // The bar is hidden when the model's scroll range is zero.
  m_scrollBar->setVisible(range > 0);
}

void DataGrid::scrollActionTriggered(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      m_model->moveBy(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      m_model->moveBy(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      m_model->moveBy(m_model->pageSize());
      break;
    case QAbstractSlider::SliderPageStepSub:
      m_model->moveBy(-m_model->pageSize());
      break;
    case QAbstractSlider::SliderToMinimum:
      m_model->moveToFirst();
      break;
    case QAbstractSlider::SliderToMaximum:
      m_model->moveToLast();
      break;
    default:
      return;  // dragging: the move happens when the thumb is released
  }
  // The slider applies its own step after this signal; put it where the window is.
  m_scrollBar->setSliderPosition(static_cast<int>(std::min<int64_t>(m_model->scrollPosition(), INT32_MAX)));
}

}  // namespace vantrel::ui
