/*
 * Tests GridModel through a DataGrid widget in two settings. A 200,000-row table held in a
 * counting in-memory file system shows that opening, paging, jumping and following the cursor read
 * only a few screens of rows. A small customer folder drives clicks, keys, the wheel, cell edits,
 * inserts, deletes, master-detail links and column sizing. Each test opens a user cursor and a
 * separate reader on the same table, then makeGrid wraps the user cursor in a DataSource and
 * builds the grid over it and the reader. The large table is shared by the tests that use it, and
 * the byte counters are reset just before the step being measured.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <cstdio>

#include "engine/database.h"
#include "engine/file_system.h"
#include "engine/memory_file_system.h"
#include "engine/text.h"
#include "testing/widget_fixture.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/field_text.h"
#include "ui/scripted_prompt.h"

namespace vantrel::ui {
namespace {

// Counts the bytes read from table files, to show the grid reads the rows
// on screen and not the table. Held in memory: the large table is filled
// row by row through the engine, which on disk would take most of the test
// program's time.
class CountingFileSystem : public engine::FileSystem {
 public:
  static constexpr const char* kFolder = "/data";
  // The folder must exist before the Database in LargeTable is built on this file system.
  CountingFileSystem() { m_base.createDirectories(kFolder); }

  // Every file opened, by the engine or by a test, is wrapped so its reads can be counted by
  // extension.
  std::unique_ptr<engine::File> open(const std::string& path, engine::OpenMode mode) override {
    return std::make_unique<CountingFile>(m_base.open(path, mode), *this);
  }
  bool exists(const std::string& path) override { return m_base.exists(path); }
  bool isDirectory(const std::string& path) override { return m_base.isDirectory(path); }
  void remove(const std::string& path) override { m_base.remove(path); }
  void rename(const std::string& from, const std::string& to) override { m_base.rename(from, to); }
  std::vector<std::string> listDirectory(const std::string& dir) override {
    return m_base.listDirectory(dir);
  }
  void createDirectories(const std::string& dir) override { m_base.createDirectories(dir); }
  // Nothing reaches a disk, so there is nothing to flush.
  void syncDirectory(const std::string&) override {}

  // Atomic so the counters stay correct if the engine reads from more than one thread; the tests
  // set them back to 0 before a measured step.
  std::atomic<uint64_t> tableBytesRead{0};
  std::atomic<uint64_t> indexBytesRead{0};

 private:
  class CountingFile : public engine::File {
   public:
    CountingFile(std::unique_ptr<engine::File> base, CountingFileSystem& fs)
        : m_base(std::move(base)), m_fs(fs) {
      // The extension is the last four characters, upper-cased, so "orders.dbf" and "ORDERS.DBF"
      // both count as table reads; a path of four characters or fewer gets no extension.
      const std::string& p = m_base->path();
      const std::string extension = p.size() > 4 ? engine::asciiUpper(p.substr(p.size() - 4)) : "";
      // Files other than .DBF and .CDX get a null counter and are passed through uncounted.
      m_counter = extension == ".DBF"   ? &m_fs.tableBytesRead
                  : extension == ".CDX" ? &m_fs.indexBytesRead
                                        : nullptr;
    }
    size_t readAt(uint64_t offset, void* buffer, size_t n) override {
      size_t got = m_base->readAt(offset, buffer, n);
      // Adds the bytes actually returned, not the bytes asked for, so a short read at the end of a
      // file counts only what it got.
      if (m_counter) *m_counter += got;
      return got;
    }
    void writeAt(uint64_t offset, const void* buffer, size_t n) override {
      m_base->writeAt(offset, buffer, n);
    }
    uint64_t size() override { return m_base->size(); }
    void truncate(uint64_t size) override { m_base->truncate(size); }
    void sync() override {}  // test data: durability does not matter, speed does
    bool lock(uint64_t offset, uint64_t length, engine::LockType type, bool wait) override {
      return m_base->lock(offset, length, type, wait);
    }
    void unlock(uint64_t offset, uint64_t length) override { m_base->unlock(offset, length); }
    const std::string& path() const override { return m_base->path(); }

   private:
    std::unique_ptr<engine::File> m_base;
    CountingFileSystem& m_fs;
    std::atomic<uint64_t>* m_counter;
  };

  engine::MemoryFileSystem m_base;
};

std::string orderNumber(int n) {
  char text[16];
  // Zero-padded to ten digits to fill the C10 field, so text order in the ORDER_NUM tag is numeric
  // order: 42 gives "0000000042".
  std::snprintf(text, sizeof text, "%010d", n);
  return text;
}

// 200,000 orders, made once for the whole test program. Order numbers
// 1..200000 are stored in a shuffled order, so the ORDER_NUM tag and the
// record order differ; customer numbers C00..C49 go round.
class LargeTable {
 public:
  static constexpr int kRows = 200000;
  // A function-local static: the table is built on first use and then shared by every test in the
  // program, so the shown tests only read it.
  static LargeTable& get() {
    static LargeTable table;
    return table;
  }
  std::unique_ptr<engine::Cursor> open(std::string_view index) {
    // Each call opens a new cursor on the table, placed on the first record of the given tag (""
    // is record order, as the tests use it).
    std::unique_ptr<engine::Cursor> c = db.open("ORDERS");
    c->setIndex(index);
    c->first();
    return c;
  }
  static int orderAt(int recordNumber) {
    // 7919 has no factor in common with 200,000, so record numbers 1..200000 map onto order
    // numbers 1..200000 once each: record 1 holds order 7920, and record 200000 holds order 1.
    return static_cast<int>((int64_t{recordNumber} * 7919) % kRows) + 1;
  }

  CountingFileSystem fs;
  // Declared after fs, so the file system is built before the database that uses it and outlives
  // it.
  engine::Database db{CountingFileSystem::kFolder, fs};
  uint64_t fileSize = 0;

 private:
  LargeTable() {
    db.createTable("ORDERS", "ORDER_NUM C10; CUST_NUM C8; AMOUNT N10,2");
    // Opened exclusively for the fill; the cursor closes when the constructor returns.
    std::unique_ptr<engine::Cursor> c = db.open("ORDERS", {.exclusive = true});
    for (int r = 1; r <= kRows; ++r) {
      c->append();
      c->setString("ORDER_NUM", orderNumber(orderAt(r)));
      // Customer numbers take two digits: r = 7 gives "C07", r = 50 gives "C00".
      c->setString("CUST_NUM", "C" + std::string(r % 50 < 10 ? "0" : "") + std::to_string(r % 50));
      c->setFloat("AMOUNT", r % 1000 + 0.5);
      c->post();
    }
    // Both tags are built once, after all rows are in, rather than kept up at each post.
    c->reindex({{"ORDER_NUM", "ORDER_NUM"}, {"CUST_NUM", "CUST_NUM"}});
    // The table file's size, the scale for the read limits in the tests; this open goes through
    // the counting file system, but size() reads nothing.
    fileSize = db.fileSystem().open(c->filePath(), engine::OpenMode::kReadOnly)->size();
  }
};

const std::vector<GridColumn> kOrderColumns = {
    {"ORDER_NUM", "Order #", 10}, {"CUST_NUM", "Customer", 0}, {"AMOUNT", "Amount", 12}};

class GridTest : public ::testing::Test {
 protected:
  // Every test must end with no fault shown through the prompt; ordinary messages, like the
  // invalid-number text below, are kept apart as texts.
  void TearDown() override { EXPECT_TRUE(prompt.faults().empty()); }

  // The user's cursor and the grid's reader on the large table.
  void openLarge(std::string_view index) {
    LargeTable& table = LargeTable::get();
    user = table.open(index);
    // The reader is a second cursor on ORDERS with no tag; the grid copies the user cursor's tag
    // to it.
    reader = table.db.open("ORDERS");
  }
  void openCustomers() {
    customers = std::make_unique<testing::CustomerFolder>();
    user = customers->open();
    reader = customers->db.open("CUSTOMER");
  }
  // A grid over `user`, shown at a fixed size.
  DataGrid& makeGrid(std::vector<GridColumn> columns) {
    source = std::make_unique<DataSource>(*user, prompt);
    grid = std::make_unique<DataGrid>(*source, *reader, std::move(columns));
    // A fixed size keeps the page size the same across runs; the tests read pageSize() instead of
    // assuming a number.
    grid->resize(500, 300);
    EXPECT_TRUE(testing::showActive(*grid));
    grid->view().setFocus();
    return *grid;
  }
  QString cell(int row, int column) const {
    return grid->model().data(grid->model().index(row, column)).toString();
  }
  QString currentCell(int column) const { return cell(grid->model().currentRow(), column); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(&grid->view(), k, mods);
  }

  // Declared in the order they are needed: a source must not outlive its cursor.
  ScriptedPrompt prompt;
  std::unique_ptr<testing::CustomerFolder> customers;
  std::unique_ptr<engine::Database> fresh;
  std::unique_ptr<engine::Cursor> master;
  std::unique_ptr<engine::Cursor> user;
  std::unique_ptr<engine::Cursor> reader;
  std::unique_ptr<DataSource> source;
  // Members are destroyed bottom-up: the grid before its source and reader, the cursors before the
  // database or folder that opened them.
  std::unique_ptr<DataGrid> grid;
};

TEST_F(GridTest, ALargeTableOpensReadingOnlyTheRowsOnScreenAndScrollsToTheEndAndBack) {
  LargeTable& table = LargeTable::get();
  openLarge("ORDER_NUM");
  // Reset after the user cursor is opened, so only the grid's own reading is measured.
  table.fs.tableBytesRead = 0;

  DataGrid& g = makeGrid(kOrderColumns);
  GridModel& model = g.model();
  const int page = model.pageSize();
  ASSERT_GT(page, 5);
  EXPECT_EQ(model.rowCount(), page);
  EXPECT_EQ(model.currentRow(), 0);
  EXPECT_EQ(cell(0, 0).toStdString(), orderNumber(1));
  EXPECT_EQ(cell(page - 1, 0).toStdString(), orderNumber(page));
  EXPECT_EQ(model.scrollPosition(), 0);
  // The top row can go no lower than kRows - page, the position where the last page fills the
  // screen.
  EXPECT_EQ(model.scrollRange(), LargeTable::kRows - page);
  EXPECT_TRUE(g.scrollBar().isVisible());

  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(user->asString("ORDER_NUM"), orderNumber(LargeTable::kRows));
  EXPECT_EQ(model.currentRow(), page - 1);
  // The last record sits on the bottom row, so the top row is kRows - page + 1; with a page of 10
  // that is order 199991.
  EXPECT_EQ(cell(0, 0).toStdString(), orderNumber(LargeTable::kRows - page + 1));
  EXPECT_EQ(model.scrollPosition(), model.scrollRange());
  EXPECT_EQ(g.scrollBar().sliderPosition(), g.scrollBar().maximum());

  key(Qt::Key_Up);
  EXPECT_EQ(user->asString("ORDER_NUM"), orderNumber(LargeTable::kRows - 1));
  EXPECT_EQ(model.currentRow(), page - 2);

  key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(user->asString("ORDER_NUM"), orderNumber(1));
  EXPECT_EQ(model.currentRow(), 0);
  EXPECT_EQ(model.scrollPosition(), 0);

  // Paging walks: each Page Down lands a page further, at the bottom row.
  for (int k = 1; k <= 3; ++k) {
    key(Qt::Key_PageDown);
    EXPECT_EQ(user->asString("ORDER_NUM"), orderNumber(k * page + 1)) << k;
    EXPECT_EQ(model.currentRow(), page - 1);
  }
  // Each Page Down puts the current row at the bottom, so the top row is page - 1 above it: with a
  // page of 10, order 31 is current after three presses and the top is at position 21.
  EXPECT_EQ(model.scrollPosition(), 3 * page + 1 - page);
  key(Qt::Key_PageUp);
  EXPECT_EQ(user->asString("ORDER_NUM"), orderNumber(2 * page + 1));
  EXPECT_EQ(model.currentRow(), 0);
  // Page Up puts the current record on the top row; positions count from 0, so order 21 is at
  // position 20 with a page of 10.
  EXPECT_EQ(model.scrollPosition(), 2 * page);

  // All of it read a few pages of records, not the table.
  EXPECT_LT(table.fs.tableBytesRead.load(), table.fileSize / 50);
}

TEST_F(GridTest, TheScrollBarThumbPutsThatPartOfTheTableOnScreen) {
  openLarge("ORDER_NUM");
  DataGrid& g = makeGrid(kOrderColumns);

  // Index order: read off the tag's tree. Reindex fills its pages evenly,
  // so the estimate is off by less than the entries of one leaf (582).
  g.model().moveToPosition(150000);
  // Index order: the record comes from the tag's tree by fraction, so the check allows a tolerance
  // of one leaf rather than exact equality.
  EXPECT_NEAR(std::stoi(user->asString("ORDER_NUM")), 150001, 582);
  EXPECT_EQ(g.model().currentRow(), 0);
  EXPECT_EQ(g.model().scrollPosition(), 150000);
  EXPECT_EQ(g.scrollBar().sliderPosition(), 150000);

  // Record order: straight to the record number.
  user->setIndex("");
  g.model().moveToPosition(100000);
  // Positions count from 0 and record numbers from 1: position 100000 is record 100001.
  EXPECT_EQ(user->recordNumber(), 100001u);
  EXPECT_EQ(user->asString("ORDER_NUM"), orderNumber(LargeTable::orderAt(100001)));
  EXPECT_EQ(g.model().scrollPosition(), 100000);

  g.model().moveToPosition(g.model().scrollRange());
  // At the end of the range the cursor ends on the last record, not on the top row's record.
  EXPECT_EQ(user->recordNumber(), static_cast<uint32_t>(LargeTable::kRows));
}

TEST_F(GridTest, AJumpToTheMiddleOfALargeTableReadsAHandfulOfPages) {
  LargeTable& table = LargeTable::get();
  // A database of its own, so that no page of the index is in memory yet.
  fresh = std::make_unique<engine::Database>(CountingFileSystem::kFolder, table.fs);
  user = fresh->open("ORDERS");
  user->setIndex("ORDER_NUM");
  reader = fresh->open("ORDERS");
  DataGrid& g = makeGrid(kOrderColumns);
  const int page = g.model().pageSize();
  table.fs.tableBytesRead = 0;
  table.fs.indexBytesRead = 0;

  g.model().moveToPosition(LargeTable::kRows / 2);
  const int landed = std::stoi(user->asString("ORDER_NUM"));
  EXPECT_NEAR(landed, LargeTable::kRows / 2 + 1, 582);
  EXPECT_EQ(cell(0, 0).toStdString(), orderNumber(landed));
  EXPECT_EQ(g.model().scrollPosition(), LargeTable::kRows / 2);
  // The header, the root and a leaf or two of the tag; the rows on screen.
  EXPECT_LE(table.fs.indexBytesRead.load(), 6u * 8192);
  // fileSize / kRows is the file's bytes per record, with the header shared out, so the limit is
  // about four screens of records.
  EXPECT_LT(table.fs.tableBytesRead.load(), 4u * page * (table.fileSize / LargeTable::kRows));

  // Found by key far away: the thumb goes where the record stands.
  ASSERT_TRUE(user->findKey({engine::Value(orderNumber(180000))}));
  // The found record can stand anywhere in the window, and the scroll position is the top row's,
  // so a page is added to the tolerance.
  EXPECT_NEAR(g.model().scrollPosition(), 180000, 582 + page);
}

TEST_F(GridTest, TheGridFollowsTheCursorsMovesIndexAndFilter) {
  openLarge("ORDER_NUM");
  DataGrid& g = makeGrid(kOrderColumns);
  const int page = g.model().pageSize();

  ASSERT_TRUE(user->findKey({engine::Value(orderNumber(123456))}));
  EXPECT_EQ(currentCell(0).toStdString(), orderNumber(123456));
  EXPECT_EQ(g.view().currentIndex().row(), g.model().currentRow());
  // One row down stays inside the rows already read, so only the current row changes.
  user->next();  // within the window: the window stays
  EXPECT_EQ(currentCell(0).toStdString(), orderNumber(123457));

  user->setFilter("CUST_NUM = 'C07'");
  ASSERT_TRUE(user->hasRecord());
  // A filter on the user cursor must reach the rows shown: every row on screen is a C07 row.
  for (int r = 0; r < g.model().rowCount(); ++r) EXPECT_EQ(cell(r, 1), "C07") << r;
  EXPECT_EQ(currentCell(0).toStdString(), user->asString("ORDER_NUM"));
  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(user->asString("CUST_NUM"), "C07");
  EXPECT_EQ(currentCell(0).toStdString(), user->asString("ORDER_NUM"));

  user->clearFilter();
  user->setIndex("");
  user->first();
  EXPECT_EQ(user->recordNumber(), 1u);
  // After the filter is cleared and record order is set, the window starts at record 1, whose
  // order is orderAt(1).
  EXPECT_EQ(cell(0, 0).toStdString(), orderNumber(LargeTable::orderAt(1)));
  EXPECT_EQ(cell(page - 1, 0).toStdString(), orderNumber(LargeTable::orderAt(page)));
}

TEST_F(GridTest, ClicksKeysAndTheWheelMoveTheCursor) {
  openCustomers();
  DataGrid& g = makeGrid({{"CUST_NUM"}, {"NAME", "Customer Name"}, {"BALANCE"}});
  EXPECT_EQ(g.model().rowCount(), 3);
  // Three records fit in the 300-pixel grid, so there is no scroll range and the bar hides.
  EXPECT_FALSE(g.scrollBar().isVisible());  // everything is on screen
  EXPECT_EQ(g.model().headerData(1, Qt::Horizontal).toString(), "Customer Name");
  // A column declared without a caption shows the field's name.
  EXPECT_EQ(g.model().headerData(0, Qt::Horizontal).toString(), "CUST_NUM");

  QTableView& view = g.view();
  // A click on a row moves the user cursor to that row's record.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(g.model().index(2, 1)).center());
  EXPECT_EQ(user->asString("NAME"), "ZETA");
  key(Qt::Key_Up);
  EXPECT_EQ(user->asString("NAME"), "BETA");
  key(Qt::Key_Down);
  key(Qt::Key_Down);  // at the end: stays
  EXPECT_EQ(user->asString("NAME"), "ZETA");

  // A positive vertical delta is a turn toward the start; from ZETA it brings the cursor to the
  // first record.
  QWheelEvent wheel(QPointF(10, 10), view.viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &wheel);
  EXPECT_EQ(user->asString("NAME"), "ACME");

  int activated = 0;
  QObject::connect(&g, &DataGrid::recordActivated, [&] { ++activated; });
  // Return activates the current record: one activation.
  key(Qt::Key_Return);
  g.setReadOnly(true);
  const QPoint second = view.visualRect(g.model().index(1, 0)).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second);
  // With the grid read-only, a single click still moves the cursor, and the double click
  // activates: two in all.
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(user->asString("NAME"), "BETA");
  // The numeric BALANCE column is right-aligned.
  EXPECT_EQ(g.model().data(g.model().index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
            Qt::AlignRight);
}

TEST_F(GridTest, CellsEditTheCurrentRecordAndMovingOnPostsIt) {
  openCustomers();
  // The fourth member marks CUST_NUM read-only, so its cells are not editable.
  DataGrid& g = makeGrid({{"CUST_NUM", "", 0, true}, {"NAME"}, {"BALANCE"}});
  source->setMoneyFields({"BALANCE"});
  // Cell texts are formatted when rows are read, so the rows must be read again for the money
  // format to show.
  g.model().reload();
  EXPECT_EQ(cell(0, 2), "1,234,567.50");
  GridModel& model = g.model();

  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  // Only the current row can be edited: row 1 is not the cursor's record.
  EXPECT_FALSE(model.setData(model.index(1, 1), "NOT CURRENT"));
  ASSERT_TRUE(model.setData(model.index(0, 1), "Acme Air"));
  ASSERT_TRUE(model.setData(model.index(0, 2), "99.5"));
  EXPECT_EQ(user->state(), engine::CursorState::kEdit);
  EXPECT_EQ(cell(0, 1), "Acme Air");
  // The typed "99.5" is stored and shown in the money format as "99.50".
  EXPECT_EQ(cell(0, 2), "99.50");
  EXPECT_FALSE(model.setData(model.index(0, 2), "lots"));
  // A text that is not a number is refused and reported through the prompt as a message, not a
  // fault.
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{"'lots' is not a valid number for BALANCE."});

  key(Qt::Key_Down);  // posts, then moves
  EXPECT_EQ(customers->stored("1001", "NAME"), "Acme Air");
  EXPECT_EQ(customers->stored("1001", "BALANCE"), "99.50");
  EXPECT_EQ(user->asString("NAME"), "BETA");

  ASSERT_TRUE(model.setData(model.index(1, 1), "Beta Cargo"));
  // Escape cancels the edit: the cursor returns to browse, and both the row and the stored record
  // keep BETA.
  key(Qt::Key_Escape);
  EXPECT_EQ(user->state(), engine::CursorState::kBrowse);
  EXPECT_EQ(cell(1, 1), "BETA");
  EXPECT_EQ(customers->stored("1002", "NAME"), "BETA");
}

TEST_F(GridTest, TextLeftInAnOpenCellEditorIsKeptWhenTheKeysMoveOn) {
  for (Qt::Key move : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown}) {
    SCOPED_TRACE(move);
    // A fresh folder for each key; the grid goes before the cursors it
    // reads, and they before their folder.
    grid.reset();
    source.reset();
    reader.reset();
    user.reset();
    openCustomers();
    DataGrid& g = makeGrid({{"CUST_NUM", "", 0, true}, {"NAME"}});
    // Up starts on row 1 so that it has a row to move to; Down and Page Down start on row 0.
    const int row = move == Qt::Key_Up ? 1 : 0;
    g.model().moveToRow(row);
    const std::string key = engine::trimmed(user->asString("CUST_NUM"));
    g.view().setCurrentIndex(g.model().index(row, 1));
    g.view().edit(g.model().index(row, 1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &g.view());
    // The text is only in the open editor, not yet in the model, when the move key arrives.
    QTest::keyClicks(editor, "Typed Only");
    QTest::keyClick(editor, move);
    // The key commits the editor's text, posts it and then moves, so the record keeps the text.
    EXPECT_EQ(customers->stored(key, "NAME"), "Typed Only");
    EXPECT_NE(g.model().currentRow(), row);
  }
}

TEST_F(GridTest, ARecordBeingInsertedShowsAsARowUntilPostedOrCancelled) {
  openCustomers();
  DataGrid& g = makeGrid({{"CUST_NUM"}, {"NAME"}});
  user->next();
  // The new record shows as a row below BETA, where the insert started: a fourth row at row 2.
  user->append();
  EXPECT_EQ(g.model().rowCount(), 4);
  EXPECT_EQ(g.model().currentRow(), 2);  // below the record it started on
  user->setString("CUST_NUM", "1000");
  user->setString("NAME", "AARDVARK");
  EXPECT_EQ(cell(2, 1), "AARDVARK");
  // Key 1000 sorts before 1001, so after the post the record is the first row of the window.
  user->post();  // files in by its key: first
  EXPECT_EQ(g.model().rowCount(), 4);
  EXPECT_EQ(cell(0, 1), "AARDVARK");
  EXPECT_EQ(g.model().currentRow(), 0);

  user->last();
  user->append();
  // After last, ZETA is row 3 of the four rows, and the new record shows below it as row 4.
  EXPECT_EQ(g.model().currentRow(), 4);
  user->cancel();
  EXPECT_EQ(g.model().rowCount(), 4);
  // Cancelling drops the extra row, and the cursor is back on ZETA, where the insert started.
  EXPECT_EQ(currentCell(1), "ZETA");
}

TEST_F(GridTest, ADeletedRecordLeavesTheGrid) {
  openCustomers();
  DataGrid& g = makeGrid({{"NAME"}});
  user->next();
  // Deleting BETA removes its row; the cursor moves on to ZETA.
  user->deleteRecord();
  EXPECT_EQ(g.model().rowCount(), 2);
  EXPECT_EQ(cell(0, 0), "ACME");
  EXPECT_EQ(currentCell(0), "ZETA");
  user->deleteRecord();  // the last: the cursor stays on the new last record
  EXPECT_EQ(g.model().rowCount(), 1);
  EXPECT_EQ(currentCell(0), "ACME");
}

TEST_F(GridTest, ADetailGridShowsTheRowsOfTheMastersRecord) {
  customers = std::make_unique<testing::CustomerFolder>();
  testing::CustomerFolder& folder = *customers;
  folder.db.createTable(
      "DIMS", engine::TableDefinition{
                  "DIMS", engine::parseFieldDefinitions("CUST_NUM C8; PCS N4"), {{"CUST_NUM", "CUST_NUM"}}});
  {
    std::unique_ptr<engine::Cursor> dims = folder.db.open("DIMS");
    for (auto [cust, pcs] : {std::pair{"1001", 1}, {"1002", 2}, {"1001", 3}, {"1003", 4}, {"1002", 5}}) {
      dims->append();
      dims->setString("CUST_NUM", cust);
      dims->setInteger("PCS", pcs);
      dims->post();
    }
  }
  master = folder.open();
  user = folder.db.open("DIMS");
  reader = folder.db.open("DIMS");
  // The grid cannot read the link from a cursor, so the reader gets the same tag and master link
  // as the user cursor.
  for (engine::Cursor* c : {user.get(), reader.get()}) {
    c->setIndex("CUST_NUM");
    c->setMasterLink(master.get(), "CUST_NUM", "CUST_NUM");
  }
  DataGrid& g = makeGrid({{"PCS"}});
  auto pieces = [&] {
    std::vector<QString> out;
    for (int r = 0; r < g.model().rowCount(); ++r) out.push_back(cell(r, 0));
    return out;
  };
  // The master is on customer 1001, whose detail records hold pieces 1 and 3.
  EXPECT_EQ(pieces(), (std::vector<QString>{"1", "3"}));
  key(Qt::Key_Down);
  EXPECT_EQ(user->asInteger("PCS"), 3);
  master->next();
  EXPECT_EQ(pieces(), (std::vector<QString>{"2", "5"}));
  // A new master record replaces the rows, and the current row goes back to the first detail
  // record.
  EXPECT_EQ(g.model().currentRow(), 0);
  EXPECT_EQ(user->asInteger("PCS"), 2);
  master->next();
  EXPECT_EQ(pieces(), (std::vector<QString>{"4"}));
  EXPECT_EQ(user->asInteger("PCS"), 4);
}

// Columns declared without a width are as wide as what they show (and
// their caption), not as wide as the field could hold; the column a search
// runs on comes into view in a narrow grid.
TEST_F(GridTest, ColumnsFollowTheirContentAndTheSearchedColumnComesIntoView) {
  openCustomers();
  DataGrid& g = makeGrid({{"CUST_NUM", "Customer #"},
                          {"NAME", "Name"},
                          {"NOTES", "Notes"},
                          {"BALANCE", "Balance", 14},
                          {"SINCE", "Since"},
                          {"STATUS", "Status"}});
  // The grid is narrowed so that not all six columns fit; processEvents lets the new size take
  // effect before widths are read.
  g.resize(220, 300);
  QApplication::processEvents();
  QTableView& view = g.view();
  const QFontMetrics metrics = view.fontMetrics();
  const int thirtyDigits = metrics.horizontalAdvance(QString(30, QLatin1Char('0')));
  // A column without a declared width is sized by its content: NAME holds "ACME", so it is
  // narrower than fifteen digits.
  EXPECT_LT(view.columnWidth(1), thirtyDigits / 2);                    // NAME C30 holding "ACME"...
  EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance("ACME"));   // ...fits what it holds
  // NOTES holds nothing, so its width comes from the caption.
  EXPECT_GE(view.columnWidth(2), metrics.horizontalAdvance("Notes"));  // empty: the caption
  EXPECT_GE(view.columnWidth(3), metrics.horizontalAdvance(QString(14, QLatin1Char('0'))));  // declared

  // A longer text shown later widens its column; a column sized by hand stays.
  view.setColumnWidth(2, 300);
  user->edit();
  user->setString("NAME", "Acme Freight Forwarding Inc");
  user->setString("NOTES", "x");
  user->post();
  // The post re-reads the row, and the longer name widens its column.
  EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance("Acme Freight Forwarding Inc"));
  EXPECT_EQ(view.columnWidth(2), 300);

  for (const char* field : {"STATUS", "CUST_NUM", "SINCE", "name"}) {
    SCOPED_TRACE(field);
    // The lower-case "name" is matched to NAME with engine::sameName; each search makes its column
    // current, fully inside the viewport, on the current row.
    g.showColumn(field);
    const int column = view.currentIndex().column();
    EXPECT_TRUE(engine::sameName(g.model().columns()[static_cast<size_t>(column)].field, field));
    const QRect shown = view.visualRect(view.currentIndex());
    EXPECT_TRUE(view.viewport()->rect().contains(shown)) << shown.x() << " " << shown.width();
    EXPECT_EQ(view.currentIndex().row(), g.model().currentRow());
  }
}

}  // namespace
}  // namespace vantrel::ui
