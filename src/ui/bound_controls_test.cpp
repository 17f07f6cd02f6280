/*
 * Drives the data-aware widgets against a customer table fixture. Each test builds controls on a
 * DataSource over one cursor, shows the window, and works them with simulated keys, clicks, focus
 * moves and wheel events. It then checks four things: the widget text, the cursor's state and
 * record buffer, what the folder has stored, and what the scripted prompt was told. The fixture
 * owns the cursor, prompt, source and window, and TearDown fails any test after which the prompt
 * holds faults. Controls go through add(), which parents each one to the window and appends it to
 * the window's vertical layout.
 */
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "engine/date.h"
#include "engine/error.h"
#include "testing/widget_fixture.h"
#include "ui/bound_choices.h"
#include "ui/bound_edits.h"
#include "ui/data_source.h"
#include "ui/scripted_prompt.h"

namespace vantrel::ui {
namespace {

using engine::CursorState;
using testing::tabTo;

// Writes the record whenever one of `boxes` is left, before the box itself
// handles leaving: what a window with rules on leaving a field does.
class WindowWritesOnLeaving : public QObject {
 public:
  // An event filter runs before the box's own handler, so this record write happens before the
  // box's focusOutEvent commits its change.
  WindowWritesOnLeaving(DataSource& source, Prompt& prompt, std::initializer_list<QWidget*> boxes)
      : m_source(source), m_prompt(prompt) {
    for (QWidget* box : boxes) box->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // Each FocusOut, whatever its reason, runs updateRecord through runGuarded with the prompt, as
    // window code would.
    if (event->type() == QEvent::FocusOut) runGuarded(m_prompt, [this] { m_source.updateRecord(); });
    // Returning false passes the focus-out on, so the box still meets its own commit after the
    // window's write.
    return false;
  }

 private:
  DataSource& m_source;
  Prompt& m_prompt;
};

class BoundControlsTest : public ::testing::Test {
 protected:
  // The cursor is opened first because the source is built over it; the layout gives add() a place
  // to put controls.
  void SetUp() override {
    cursor = folder.open();
    source = std::make_unique<DataSource>(*cursor, prompt);
    layout = new QVBoxLayout(&window);
  }
  void TearDown() override { EXPECT_TRUE(prompt.faults().empty()); }

  // The window is appended as the last constructor argument, matching the controls' (source,
  // field, ..., parent) constructors.
  template <class Control, class... Args>
  Control* add(Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., &window);
    layout->addWidget(control);
    return control;
  }
  // Focuses as by Tab and types; it never clears the box itself, so what the keys do depends on
  // any selection the focus left.
  void typeInto(QWidget* control, const QString& text) {
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(control, text);
  }
  // Ctrl+A selects everything first, so the typed text replaces the whole box whether or not the
  // focus moved.
  void replaceText(QWidget* control, const QString& text) {
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, text);
  }

  testing::CustomerFolder folder;
  std::unique_ptr<engine::Cursor> cursor;
  ScriptedPrompt prompt;
  std::unique_ptr<DataSource> source;
  QWidget window;
  QVBoxLayout* layout = nullptr;
};

// Follows one change through its three stages: the key starts the edit, leaving the box writes the
// buffer, and post stores the record.
TEST_F(BoundControlsTest, TypingStartsAnEditLeavingWritesTheBufferAndPostStoresIt) {
  auto* name = add<BoundLineEdit>(*source, "NAME");
  auto* number = add<BoundLineEdit>(*source, "CUST_NUM");
  ASSERT_TRUE(testing::showActive(window));
  EXPECT_EQ(name->text(), "ACME");

  replaceText(name, "Acme Freight");
  EXPECT_EQ(cursor->state(), CursorState::kEdit);
  EXPECT_TRUE(name->hasPendingChange());
  EXPECT_EQ(cursor->asString("NAME"), "ACME");  // not written until the box is left

  tabTo(*number);
  EXPECT_FALSE(name->hasPendingChange());
  EXPECT_EQ(cursor->asString("NAME"), "Acme Freight");
  // The table still holds the old name: leaving the box writes only the record buffer.
  EXPECT_EQ(folder.stored("1001", "NAME"), "ACME");

  replaceText(number, "1009");  // still focused when posted: post takes it along
  source->post();
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  // The record is now found under the new number, since the key field changed within the same
  // post.
  EXPECT_EQ(folder.stored("1009", "NAME"), "Acme Freight");
}

TEST_F(BoundControlsTest, ControlsFollowTheCursorAndEscapeDropsAnUnwrittenChange) {
  auto* name = add<BoundLineEdit>(*source, "NAME");
  auto* status = add<BoundLineEdit>(*source, "STATUS");
  ASSERT_TRUE(testing::showActive(window));
  cursor->next();
  EXPECT_EQ(name->text(), "BETA");
  // Switching the index reorders the table, so last() lands on the last record by name.
  cursor->setIndex("NAME");
  cursor->last();
  EXPECT_EQ(name->text(), "ZETA");
  // An empty field shows as empty text.
  EXPECT_EQ(status->text(), "");

  replaceText(name, "ZULU");
  // With a change pending, Escape puts the buffer's value back instead of passing the key on.
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_EQ(name->text(), "ZETA");
  EXPECT_FALSE(name->hasPendingChange());

  // A field set by code shows at once, but never over what the user is typing.
  replaceText(name, "ZULU");
  // Both fields are set by code while only NAME has a pending change typed into it.
  cursor->setString("STATUS", "U");
  cursor->setString("NAME", "OTHER");
  EXPECT_EQ(status->text(), "U");
  EXPECT_EQ(name->text(), "ZULU");
  // Cancelling drops the edit, and the refresh also replaces the unwritten typing with the stored
  // value.
  source->cancel();
  EXPECT_EQ(name->text(), "ZETA");
}

TEST_F(BoundControlsTest, UpperCaseAndTheFieldWidthLimitWhatIsTyped) {
  auto* number = add<BoundLineEdit>(*source, "CUST_NUM");
  number->setUpperCase(true);
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  // The character field's width becomes the box's maxLength.
  EXPECT_EQ(name->maxLength(), 30);
  replaceText(number, "ab12cd34ef");
  // Ten typed characters are cut to the field's eight and upper-cased by the validator.
  EXPECT_EQ(number->text(), "AB12CD34");
  replaceText(name, QString(35, QLatin1Char('x')));
  EXPECT_EQ(name->text().size(), 30);
}

TEST_F(BoundControlsTest, ASourceWithoutAutoEditNeedsAnExplicitEdit) {
  // In explicit-edit mode, changes made while browsing are refused without a message, in the line
  // edit and the check box alike.
  DataSource explicitSource(*cursor, prompt, DataSource::EditMode::kExplicitEdit);
  auto* name = add<BoundLineEdit>(explicitSource, "NAME");
  auto* inactive = add<BoundCheckBox>(explicitSource, "INACTIVE", QStringLiteral("Inactive"));
  ASSERT_TRUE(testing::showActive(window));
  replaceText(name, "IGNORED");
  inactive->click();
  EXPECT_EQ(name->text(), "ACME");
  EXPECT_FALSE(inactive->isChecked());
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);

  // After an explicit edit() both controls take their changes, and the logical field is stored as
  // the text True.
  ASSERT_TRUE(explicitSource.edit());
  replaceText(name, "TAKEN");
  inactive->click();
  explicitSource.post();
  EXPECT_EQ(folder.stored("1001", "NAME"), "TAKEN");
  EXPECT_EQ(folder.stored("1001", "INACTIVE"), "True");
}

TEST_F(BoundControlsTest, ARecordLockedByAnotherUserIsShownAndNothingChanges) {
  // A second cursor holds the record's edit lock, so this source cannot start an edit.
  std::unique_ptr<engine::Cursor> other = folder.open();
  ASSERT_TRUE(other->tryEdit());
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));

  typeInto(name, "X");
  EXPECT_EQ(name->text(), "ACME");
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  // The refusal is told exactly once, with the source's locked-record text and a warning icon.
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{DataSource::kRecordLockedText});
  EXPECT_EQ(prompt.last().icon, Icon::kWarning);

  // Once the other cursor lets go, the same key starts an edit.
  other->cancel();
  typeInto(name, "X");
  EXPECT_EQ(name->text(), "ACMEX");
  EXPECT_EQ(cursor->state(), CursorState::kEdit);
}

TEST_F(BoundControlsTest, DateBoxTakesTodayOnF8AndEmptyOrTypedDates) {
  auto* since = add<BoundDateEdit>(*source, "SINCE");
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  EXPECT_EQ(since->text(), "");

  since->setFocus(Qt::TabFocusReason);
  // F8 starts the edit itself and writes today's date straight into the buffer, without waiting
  // for the box to be left.
  QTest::keyClick(since, Qt::Key_F8);
  EXPECT_EQ(cursor->state(), CursorState::kEdit);
  EXPECT_EQ(cursor->asDate("SINCE"), engine::Date::today());
  EXPECT_EQ(since->text(), QString::fromStdString(engine::Date::today().toMdy()));

  struct Case {
    const char* typed;
    const char* stored;  // mm/dd/yyyy, "" = empty date
    const char* shown;
  };
  // The second row shows a short form, with a one-digit month and day and a two-digit year, stored
  // and shown padded with a four-digit year; the last row shows that an empty date is allowed.
  const Case cases[] = {
      {"12/13/2026", "12/13/2026", "12/13/2026"},
      {"1/2/26", "01/02/2026", "01/02/2026"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    replaceText(since, c.typed);
    // With no text, replaceText only selects; Backspace deletes the selection so the box is really
    // empty.
    if (std::string(c.typed).empty()) QTest::keyClick(since, Qt::Key_Backspace);
    tabTo(*name);
    EXPECT_EQ(cursor->asString("SINCE"), c.stored);
    EXPECT_EQ(since->text(), c.shown);
  }
  // None of the accepted forms produced a message.
  EXPECT_TRUE(prompt.records().empty());

  // An impossible month and day are refused on leaving: the message names the field and gives the
  // expected form.
  replaceText(since, "13/45/2026");
  tabTo(*name);
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{
                                "'13/45/2026' is not a valid date for SINCE. Type the date as mm/dd/yyyy."});
  EXPECT_EQ(since->text(), "13/45/2026");  // the input stays for correcting
  EXPECT_TRUE(since->hasPendingChange());
  EXPECT_EQ(cursor->asString("SINCE"), "");
  // Pending events are run before the focus is checked.
  QApplication::processEvents();
  EXPECT_TRUE(since->hasFocus());
}

TEST_F(BoundControlsTest, MoneyFieldsShowTheMoneyFormatExceptWhileTyped) {
  // The name is given in lower case and still marks BALANCE as a money field.
  source->setMoneyFields({"balance"});
  auto* balance = add<BoundNumberEdit>(*source, "BALANCE");
  auto* pieces = add<BoundNumberEdit>(*source, "PIECES");
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  tabTo(*name);
  EXPECT_EQ(balance->text(), "1,234,567.50");
  EXPECT_EQ(pieces->text(), "1234567.50");  // not a money field

  balance->setFocus(Qt::TabFocusReason);
  // Gaining the focus switches the box to plain digits for typing.
  EXPECT_EQ(balance->text(), "1234567.50");
  replaceText(balance, "2,500");
  tabTo(*name);
  // Grouping commas typed by the user are accepted, and the value is shown in money form again
  // once the box is left.
  EXPECT_DOUBLE_EQ(cursor->asFloat("BALANCE"), 2500);
  EXPECT_EQ(balance->text(), "2,500.00");

  replaceText(balance, "12a");
  tabTo(*name);
  // A text that is not a number is refused with one message, and the buffer keeps the last good
  // value.
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{"'12a' is not a valid number for BALANCE."});
  EXPECT_DOUBLE_EQ(cursor->asFloat("BALANCE"), 2500);

  cursor->cancel();
  cursor->last();
  EXPECT_EQ(balance->text(), "-12.25");
}

TEST_F(BoundControlsTest, LockedControlsRefuseChangesAndShowBlueText) {
  auto* name = add<BoundLineEdit>(*source, "NAME");
  auto* notes = add<BoundMemo>(*source, "NOTES");
  auto* inactive = add<BoundCheckBox>(*source, "INACTIVE", QStringLiteral("Inactive"));
  LookupList statuses({{"D", "Delivered"}, {"P", "Picked Up"}});
  auto* status = add<BoundLookupCombo>(*source, "STATUS", statuses);
  auto* since = add<BoundDateEdit>(*source, "SINCE");
  ASSERT_TRUE(testing::showActive(window));
  const QColor normal = name->palette().color(QPalette::Text);
  std::vector<std::string> refused;  // what the window hears, to say why nothing happens
  // Every refused change is reported through this signal with the field's name, in the order the
  // attempts happen.
  QObject::connect(source.get(), &DataSource::lockedChangeRefused,
                   [&](const std::string& field) { refused.push_back(field); });

  // The exception is named in lower case yet matches SINCE, and only SINCE stays unlocked.
  setControlsLocked(window, true, {"since"});
  for (BoundControl* c : std::initializer_list<BoundControl*>{name, notes, inactive, status}) {
    EXPECT_TRUE(c->isLocked());
    EXPECT_EQ(c->widget()->palette().color(QPalette::Text), QColor(Qt::blue));
  }
  EXPECT_FALSE(since->isLocked());
  // A check box shows its own text blue through WindowText as well.
  EXPECT_EQ(inactive->palette().color(QPalette::WindowText), QColor(Qt::blue));

  typeInto(name, "X");
  typeInto(notes, "X");
  inactive->click();
  status->setFocus();
  QTest::keyClick(status, Qt::Key_Down);
  EXPECT_EQ(name->text(), "ACME");
  EXPECT_EQ(notes->toPlainText(), "");
  EXPECT_FALSE(inactive->isChecked());
  EXPECT_EQ(status->currentText(), "Delivered");
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  // One report per locked control, in the order the four attempts were made.
  EXPECT_EQ(refused, (std::vector<std::string>{"NAME", "NOTES", "INACTIVE", "STATUS"}));

  refused.clear();
  name->setLocked(false);
  EXPECT_NE(name->palette().color(QPalette::Text), QColor(Qt::blue));
  // Unlocking restores the palette the box had before, not just a colour other than blue.
  EXPECT_EQ(name->palette().color(QPalette::Text), normal);
  typeInto(name, "X");  // Tab selected the text: the key replaces it
  EXPECT_EQ(name->text(), "X");
  since->setFocus();
  QTest::keyClick(since, Qt::Key_F8);
  // F8 on the unlocked date box starts its change without any refusal report.
  EXPECT_TRUE(refused.empty());
}

TEST_F(BoundControlsTest, CheckBoxAndLookupListWriteAtOnce) {
  auto* inactive = add<BoundCheckBox>(*source, "INACTIVE", QStringLiteral("Inactive"));
  std::unique_ptr<engine::Cursor> codes;
  // A code table is built so the lookup list is read from a cursor rather than given inline.
  folder.db.createTable("LOOKUP", "TYPE C1; VALUE C10; MEANING C50");
  codes = folder.db.open("LOOKUP");
  for (auto [value, meaning] : {std::pair{"P", "Picked Up"}, std::pair{"D", "Delivered"}}) {
    codes->append();
    codes->setString("TYPE", "U");
    codes->setString("VALUE", value);
    codes->setString("MEANING", meaning);
    codes->post();
  }
  auto* status = add<BoundLookupCombo>(*source, "STATUS", LookupList::fromCursor(*codes, "VALUE", "MEANING"));
  ASSERT_TRUE(testing::showActive(window));

  EXPECT_EQ(status->count(), 2);
  // The list keeps the code table's order, P first and D second; the current record holds D, so
  // its meaning is selected.
  EXPECT_EQ(status->currentText(), "Delivered");
  // Two records were appended, so record 2 is where the code cursor stood before the list was
  // read.
  EXPECT_EQ(codes->recordNumber(), 2u);  // reading the list left the code cursor where it was
  EXPECT_FALSE(inactive->isChecked());
  emit status->activated(status->currentIndex());  // the stored entry again: no edit
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);

  // A check box click starts the edit and writes the buffer at once, with no leaving needed.
  inactive->click();
  EXPECT_EQ(cursor->state(), CursorState::kEdit);
  EXPECT_TRUE(cursor->asBool("INACTIVE"));
  status->setFocus();
  // Up from D, the second entry, selects P, the first, and writes the code at once.
  QTest::keyClick(status, Qt::Key_Up);
  EXPECT_EQ(cursor->asString("STATUS"), "P");
  source->post();
  EXPECT_EQ(folder.stored("1001", "STATUS"), "P");
  EXPECT_EQ(folder.stored("1001", "INACTIVE"), "True");

  cursor->last();  // ZETA: no status code
  // A code with no entry in the list leaves no entry selected.
  EXPECT_EQ(status->currentIndex(), -1);
}

TEST_F(BoundControlsTest, MemoStoresLinesAndRefusesTextLongerThanTheField) {
  auto* notes = add<BoundMemo>(*source, "NOTES");
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  typeInto(notes, "Dock 4");
  // Return counts as a changing key in the memo, and the line break is stored as CR LF.
  QTest::keyClick(notes, Qt::Key_Return);
  QTest::keyClicks(notes, "Ring first");
  tabTo(*name);
  EXPECT_EQ(cursor->asString("NOTES"), "Dock 4\r\nRing first");

  // The memo already holds text, so the forty letters are appended until the stored length would
  // pass the field's width.
  typeInto(notes, QString(40, QLatin1Char('y')));
  EXPECT_EQ(notes->toPlainText().size() + 1, 40);  // 40 = the field's width, the line break counts 2
  tabTo(*name);
  source->post();
  // Exactly the field's width is stored: the refusal keeps text up to the limit rather than
  // cutting it short.
  EXPECT_EQ(folder.stored("1001", "NOTES").size(), 40u);
  cursor->next();
  // Moving to a record whose memo field is empty empties the memo.
  EXPECT_EQ(notes->toPlainText(), "");
}

TEST_F(BoundControlsTest, AControlOutlivingItsSourceStaysQuiet) {
  // A second source over the same cursor is destroyed while its control lives on.
  auto source2 = std::make_unique<DataSource>(*cursor, prompt);
  auto* name = add<BoundLineEdit>(*source2, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  source2.reset();
  typeInto(name, "X");
  EXPECT_EQ(name->text(), "ACME");
  // Losing its source leaves the box read-only, and the key is ignored with no message.
  EXPECT_TRUE(name->isReadOnly());
  // Building a control on a field the cursor lacks throws at construction.
  EXPECT_THROW(BoundLineEdit(*source, "NO_SUCH"), engine::Error);
}

// A window that also writes the record when a box is left (as the order
// form does before its rules run) meets the same refused text as the box
// itself: the user hears of it once per leaving, in the caption's words.
TEST_F(BoundControlsTest, ARefusedTextIsToldOnceEachTimeTheBoxIsLeft) {
  // BALANCE gets its caption from a form row label, SINCE from a buddy label and PIECES from its
  // own field name, since it has no label.
  auto* form = new QWidget(&window);
  auto* formLayout = new QFormLayout(form);
  layout->addWidget(form);
  auto* balance = new BoundNumberEdit(*source, "BALANCE", form);
  formLayout->addRow(QStringLiteral("&Balance:"), balance);
  auto* since = add<BoundDateEdit>(*source, "SINCE");
  auto* sinceLabel = new QLabel(QStringLiteral("Customer &Since"), &window);
  sinceLabel->setBuddy(since);
  auto* pieces = add<BoundLineEdit>(*source, "PIECES");  // a plain box on a number, no label
  auto* name = add<BoundLineEdit>(*source, "NAME");
  // The window also writes the record on leaving these three boxes, so each refusal meets two
  // writers.
  WindowWritesOnLeaving writer(*source, prompt, {balance, since, pieces});
  ASSERT_TRUE(testing::showActive(window));

  struct Case {
    QLineEdit* box;
    const char* typed;
    const char* told;
  };
  // Each row gives the caption-worded message; the ampersand and colon of a label are dropped, and
  // eleven digits pass the field's nine before the point.
  const Case cases[] = {
      {balance, "12a", "'12a' is not a valid number for Balance."},
      {balance, "99999999999", "Balance takes at most 9 digits before the decimal point"},
      {since, "02/31/2025",
       "'02/31/2025' is not a valid date for Customer Since. Type the date as mm/dd/yyyy."},
      {pieces, "1.2.3", "'1.2.3' is not a valid number for PIECES."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    prompt.clear();
    replaceText(c.box, c.typed);
    tabTo(*name);
    // Only one message, even though both the window and the box wrote the refused text.
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{c.told});
    EXPECT_TRUE(c.box->hasFocus());  // back for correcting
    EXPECT_EQ(c.box->text(), c.typed);

    tabTo(*name);  // leaving again is a new fault to hear of
    // A second leaving is told again: the once-only rule holds until the focus comes back.
    EXPECT_EQ(prompt.texts().size(), 2u);
    runGuarded(prompt, [&] { source->post(); });  // Save from the tool bar: the box keeps the focus
    // Posting meets the same pending text and tells it a third time, and the record stays
    // unposted.
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{c.told, c.told, c.told}));
    EXPECT_EQ(cursor->state(), CursorState::kEdit);  // nothing was posted
    EXPECT_EQ(folder.stored("1001", "BALANCE"), "1234567.50");
    QApplication::processEvents();
    // Cancelling drops the refused text along with the edit.
    source->cancel();
    EXPECT_NE(c.box->text(), c.typed);  // the stored value again
  }
}

// Scrolling the form with the pointer over a control it did not focus
// neither picks an entry, ticks a box nor starts an edit: the form scrolls.
TEST_F(BoundControlsTest, TheWheelOverAControlWithoutTheFocusScrollsTheForm) {
  auto* area = new QScrollArea(&window);
  layout->addWidget(area);
  // Each control is followed by 300 pixels of space inside a 200-pixel area, so the page always
  // has room to scroll.
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  LookupList statuses({{"D", "Delivered"}, {"P", "Picked Up"}, {"X", "Cancelled"}});
  auto* status = new BoundLookupCombo(*source, "STATUS", statuses, page);
  auto* inactive = new BoundCheckBox(*source, "INACTIVE", QStringLiteral("Inactive"), page);
  auto* notes = new BoundMemo(*source, "NOTES", page);
  auto* since = new BoundDateEdit(*source, "SINCE", page);
  auto* balance = new BoundNumberEdit(*source, "BALANCE", page);
  auto* name = new BoundLineEdit(*source, "NAME", page);
  for (QWidget* w : std::initializer_list<QWidget*>{status, inactive, notes, since, balance, name}) {
    pageLayout->addWidget(w);
    pageLayout->addSpacing(300);
  }
  area->setWidget(page);
  area->setFixedHeight(200);
  ASSERT_TRUE(testing::showActive(window));
  QScrollBar* bar = area->verticalScrollBar();

  struct Case {
    const char* name;
    QWidget* control;
    QWidget* receiver;  // where the window system delivers the wheel
  };
  // The memo gets the wheel on its viewport, which is where a plain-text edit receives it.
  const Case cases[] = {
      {"drop-down", status, status}, {"check box", inactive, inactive}, {"memo", notes, notes->viewport()},
      {"date box", since, since},    {"number box", balance, balance},  {"text box", name, name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.setFocus();
    // Starting half-way leaves room for the area to scroll both ways.
    bar->setValue(bar->maximum() / 2);
    const int before = bar->value();
    // 120 is one wheel step in Qt's eighths of a degree; one step up and two down leave a net
    // scroll down.
    for (int angle : {120, -120, -120}) {  // up once, down twice
      QWheelEvent wheel(QPointF(5, 5), c.receiver->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(c.receiver, &wheel);
      // The event is used for scrolling, not ignored and not used to change the value.
      EXPECT_TRUE(wheel.isAccepted());
    }
    EXPECT_GT(bar->value(), before);
    EXPECT_FALSE(c.control->hasFocus());
    // A WheelFocus policy would take the focus first and hand the wheel to the control.
    EXPECT_NE(c.control->focusPolicy(), Qt::WheelFocus) << "the wheel would focus it first";
  }
  EXPECT_EQ(status->currentText(), "Delivered");
  EXPECT_FALSE(inactive->isChecked());
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);

  // With the focus, the wheel is the drop-down's own again.
  status->setFocus();
  // One step down on the focused drop-down moves from D to P and writes the code at once.
  QWheelEvent wheel(QPointF(5, 5), status->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(status, &wheel);
  EXPECT_EQ(status->currentText(), "Picked Up");
  EXPECT_EQ(cursor->asString("STATUS"), "P");
  source->cancel();
}

}  // namespace
}  // namespace vantrel::ui
