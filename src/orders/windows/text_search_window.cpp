/*
 * Shows a modal dialog where the user types text, runs an order text search and picks one order
 * from the results. The layout keeps the result grid in its middle slot, at index 1: a placeholder
 * table until the first search, and then a new read-only grid built by each search. Each grid
 * reads from a DataSource and two cursors returned by one query, and dropResult tears these down
 * before any replacement. select() stores the current row's order key in m_chosen and accepts the
 * dialog.
 */
#include "orders/windows/text_search_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "engine/database.h"
#include "orders/new_order.h"
#include "orders/order_text_search.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::orders {
namespace {

// Builds one grid column per textSearchColumns entry, in the same order as the placeholder's
// header captions.
std::vector<ui::GridColumn> resultColumns() {
  std::vector<ui::GridColumn> columns;
  for (const TextSearchColumn& c : textSearchColumns())
    columns.push_back({c.field, QString::fromUtf8(c.caption)});
  return columns;
}

}  // namespace

TextSearchWindow::TextSearchWindow(db::DataModule& data, std::string satelliteOffice, QWidget* parent)
    : QDialog(parent), m_data(data), m_office(std::move(satelliteOffice)) {
  setObjectName("TfrmTextSearch");
  setWindowTitle(tr("Order Text Search"));
  setModal(true);
  auto* label = new QLabel(tr("Type Text to Find"), this);
  m_box = new QLineEdit(this);
  m_box->setToolTip(tr("Search for text stings in the fields listed below"));
  label->setBuddy(m_box);
  auto* searchButton = new QPushButton(tr("  &Search"), this);
  searchButton->setDefault(true);
  auto* selectButton = new QPushButton(tr("&Select"), this);
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  // Turning off auto-default leaves Search as the button that Enter presses.
  selectButton->setAutoDefault(false);
  cancelButton->setAutoDefault(false);

  // Until the first search the grid is an empty table with the result's captions.
  auto* placeholder = new QTableWidget(0, static_cast<int>(textSearchColumns().size()), this);
  QStringList captions;
  for (const TextSearchColumn& c : textSearchColumns()) captions << QString::fromUtf8(c.caption);
  placeholder->setHorizontalHeaderLabels(captions);
  placeholder->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(m_box, 1);
  top->addWidget(searchButton);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(selectButton);
  bottom->addWidget(cancelButton);
  m_layout = new QVBoxLayout(this);
  m_layout->addLayout(top);
  m_layout->addWidget(placeholder, 1);
  m_layout->addLayout(bottom);

  ui::Prompt& prompt = m_data.prompt();
  connect(searchButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { search(); }));
  connect(selectButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { select(); }));
  connect(cancelButton, &QPushButton::clicked, this, &TextSearchWindow::reject);
  m_box->setFocus();
}

// The unique_ptr members are destroyed before QDialog's base destructor deletes child widgets, so
// without this call the grid would outlive the cursors it reads.
TextSearchWindow::~TextSearchWindow() { dropResult(); }

void TextSearchWindow::dropResult() {
  // The grid and its source go before the cursors they read.
  if (m_grid) {
    delete m_grid;
    m_grid = nullptr;
  }
  // The source is built over m_result, and m_reader reads the same result, so the owning cursor is
  // released last.
  m_source.reset();
  m_reader.reset();
  m_result.reset();
}

void TextSearchWindow::search() {
  const std::string text = m_box->text().trimmed().toStdString();
  if (text.empty()) {
    m_data.prompt().info(kEmptyTextMessage);
    m_box->setFocus();
    return;
  }
  // The first search finds the placeholder here and deletes it. Later searches find the previous
  // m_grid, which is only taken out of the layout here and is deleted by dropResult.
  QLayoutItem* old = m_layout->itemAt(1);
  QWidget* oldWidget = old ? old->widget() : nullptr;
  if (oldWidget && oldWidget != m_grid) {
    m_layout->removeWidget(oldWidget);
    delete oldWidget;
  }
  if (m_grid) m_layout->removeWidget(m_grid);
  dropResult();
  // A failing statement leaves the window without a result (an empty grid
  // comes back with the next search); the error reaches the user through
  // the guarded handler.
  const TextSearchQuery q = buildOrderTextSearch(text, m_office);
  // The cursor the DataSource moves is positioned on the first row, so select() works without the
  // user clicking a row.
  auto [result, reader] = m_data.database().queryTwice(q.sql, q.params);
  result->first();
  m_result = std::move(result);
  m_reader = std::move(reader);
  m_source =
      std::make_unique<ui::DataSource>(*m_result, m_data.prompt(), ui::DataSource::EditMode::kExplicitEdit);
  m_grid = new ui::DataGrid(*m_source, *m_reader, resultColumns(), this);
  m_grid->setReadOnly(true);
  // Double-clicking a record acts the same as pressing Select.
  connect(m_grid, &ui::DataGrid::recordActivated, this, ui::guarded(m_data.prompt(), [this] { select(); }));
  // Inserting at index 1 puts the grid back between the search row and the buttons.
  m_layout->insertWidget(1, m_grid, 1);
}

void TextSearchWindow::select() {
  // With no result or no current row, m_chosen stays unchanged and the dialog stays open.
  if (!m_result || !m_result->hasRecord()) return;
  m_chosen = orderNumberKey(m_result->asString("ORDER_NUM"));
  accept();
}

}  // namespace vantrel::orders
