#include <gtest/gtest.h>

#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include "engine/date.h"
#include "engine/error.h"
#include "ui/bound_choices.h"
#include "ui/bound_edits.h"
#include "ui/data_source.h"
#include "ui/scripted_prompt.h"
#include "ui/test_tables.h"

namespace vantrel::ui {
namespace {

using engine::CursorState;
using testing::tabTo;

class BoundControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cursor = folder.open();
    source = std::make_unique<DataSource>(*cursor, prompt);
    layout = new QVBoxLayout(&window);
  }
  void TearDown() override { EXPECT_TRUE(prompt.faults().empty()); }

  template <class Control, class... Args>
  Control* add(Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., &window);
    layout->addWidget(control);
    return control;
  }
  void typeInto(QWidget* control, const QString& text) {
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(control, text);
  }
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
  EXPECT_EQ(folder.stored("1001", "NAME"), "ACME");

  replaceText(number, "1009");  // still focused when posted: post takes it along
  source->post();
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  EXPECT_EQ(folder.stored("1009", "NAME"), "Acme Freight");
}

TEST_F(BoundControlsTest, ControlsFollowTheCursorAndEscapeDropsAnUnwrittenChange) {
  auto* name = add<BoundLineEdit>(*source, "NAME");
  auto* status = add<BoundLineEdit>(*source, "STATUS");
  ASSERT_TRUE(testing::showActive(window));
  cursor->next();
  EXPECT_EQ(name->text(), "BETA");
  cursor->setIndex("NAME");
  cursor->last();
  EXPECT_EQ(name->text(), "ZETA");
  EXPECT_EQ(status->text(), "");

  replaceText(name, "ZULU");
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_EQ(name->text(), "ZETA");
  EXPECT_FALSE(name->hasPendingChange());

  // A field set by code shows at once, but never over what the user is typing.
  replaceText(name, "ZULU");
  cursor->setString("STATUS", "U");
  cursor->setString("NAME", "OTHER");
  EXPECT_EQ(status->text(), "U");
  EXPECT_EQ(name->text(), "ZULU");
  source->cancel();
  EXPECT_EQ(name->text(), "ZETA");
}

TEST_F(BoundControlsTest, UpperCaseAndTheFieldWidthLimitWhatIsTyped) {
  auto* number = add<BoundLineEdit>(*source, "CUST_NUM");
  number->setUpperCase(true);
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  EXPECT_EQ(name->maxLength(), 30);
  replaceText(number, "ab12cd34ef");
  EXPECT_EQ(number->text(), "AB12CD34");
  replaceText(name, QString(35, QLatin1Char('x')));
  EXPECT_EQ(name->text().size(), 30);
}

TEST_F(BoundControlsTest, ASourceWithoutAutoEditNeedsAnExplicitEdit) {
  DataSource explicitSource(*cursor, prompt, DataSource::EditMode::kExplicitEdit);
  auto* name = add<BoundLineEdit>(explicitSource, "NAME");
  auto* inactive = add<BoundCheckBox>(explicitSource, "INACTIVE", QStringLiteral("Inactive"));
  ASSERT_TRUE(testing::showActive(window));
  replaceText(name, "IGNORED");
  inactive->click();
  EXPECT_EQ(name->text(), "ACME");
  EXPECT_FALSE(inactive->isChecked());
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);

  ASSERT_TRUE(explicitSource.edit());
  replaceText(name, "TAKEN");
  inactive->click();
  explicitSource.post();
  EXPECT_EQ(folder.stored("1001", "NAME"), "TAKEN");
  EXPECT_EQ(folder.stored("1001", "INACTIVE"), "True");
}

TEST_F(BoundControlsTest, ARecordLockedByAnotherUserIsShownAndNothingChanges) {
  std::unique_ptr<engine::Cursor> other = folder.open();
  ASSERT_TRUE(other->tryEdit());
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));

  typeInto(name, "X");
  EXPECT_EQ(name->text(), "ACME");
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{DataSource::kRecordLockedText});
  EXPECT_EQ(prompt.last().icon, Icon::kWarning);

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
  QTest::keyClick(since, Qt::Key_F8);
  EXPECT_EQ(cursor->state(), CursorState::kEdit);
  EXPECT_EQ(cursor->asDate("SINCE"), engine::Date::today());
  EXPECT_EQ(since->text(), QString::fromStdString(engine::Date::today().toMdy()));

  struct Case {
    const char* typed;
    const char* stored;  // mm/dd/yyyy, "" = empty date
    const char* shown;
  };
  const Case cases[] = {
      {"12/13/2026", "12/13/2026", "12/13/2026"},
      {"1/2/26", "01/02/2026", "01/02/2026"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    replaceText(since, c.typed);
    if (std::string(c.typed).empty()) QTest::keyClick(since, Qt::Key_Backspace);
    tabTo(*name);
    EXPECT_EQ(cursor->asString("SINCE"), c.stored);
    EXPECT_EQ(since->text(), c.shown);
  }
  EXPECT_TRUE(prompt.records().empty());

  replaceText(since, "13/45/2026");
  tabTo(*name);
  EXPECT_EQ(prompt.texts(),
            std::vector<std::string>{"'13/45/2026' is not a valid date. Type the date as mm/dd/yyyy."});
  EXPECT_EQ(since->text(), "13/45/2026");  // the input stays for correcting
  EXPECT_TRUE(since->hasPendingChange());
  EXPECT_EQ(cursor->asString("SINCE"), "");
  QApplication::processEvents();
  EXPECT_TRUE(since->hasFocus());
}

TEST_F(BoundControlsTest, MoneyFieldsShowTheMoneyFormatExceptWhileTyped) {
  source->setMoneyFields({"balance"});
  auto* balance = add<BoundNumberEdit>(*source, "BALANCE");
  auto* pieces = add<BoundNumberEdit>(*source, "PIECES");
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  tabTo(*name);
  EXPECT_EQ(balance->text(), "1,234,567.50");
  EXPECT_EQ(pieces->text(), "1234567.50");  // not a money field

  balance->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(balance->text(), "1234567.50");
  replaceText(balance, "2,500");
  tabTo(*name);
  EXPECT_DOUBLE_EQ(cursor->asFloat("BALANCE"), 2500);
  EXPECT_EQ(balance->text(), "2,500.00");

  replaceText(balance, "12a");
  tabTo(*name);
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{"'12a' is not a valid number."});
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

  setControlsLocked(window, true, {"since"});
  for (BoundControl* c : std::initializer_list<BoundControl*>{name, notes, inactive, status}) {
    EXPECT_TRUE(c->isLocked());
    EXPECT_EQ(c->widget()->palette().color(QPalette::Text), QColor(Qt::blue));
  }
  EXPECT_FALSE(since->isLocked());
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

  name->setLocked(false);
  EXPECT_NE(name->palette().color(QPalette::Text), QColor(Qt::blue));
  EXPECT_EQ(name->palette().color(QPalette::Text), normal);
  typeInto(name, "X");  // Tab selected the text: the key replaces it
  EXPECT_EQ(name->text(), "X");
}

TEST_F(BoundControlsTest, CheckBoxAndLookupListWriteAtOnce) {
  auto* inactive = add<BoundCheckBox>(*source, "INACTIVE", QStringLiteral("Inactive"));
  std::unique_ptr<engine::Cursor> codes;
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
  EXPECT_EQ(status->currentText(), "Delivered");
  EXPECT_EQ(codes->recordNumber(), 2u);  // reading the list left the code cursor where it was
  EXPECT_FALSE(inactive->isChecked());
  emit status->activated(status->currentIndex());  // the stored entry again: no edit
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);

  inactive->click();
  EXPECT_EQ(cursor->state(), CursorState::kEdit);
  EXPECT_TRUE(cursor->asBool("INACTIVE"));
  status->setFocus();
  QTest::keyClick(status, Qt::Key_Up);
  EXPECT_EQ(cursor->asString("STATUS"), "P");
  source->post();
  EXPECT_EQ(folder.stored("1001", "STATUS"), "P");
  EXPECT_EQ(folder.stored("1001", "INACTIVE"), "True");

  cursor->last();  // ZETA: no status code
  EXPECT_EQ(status->currentIndex(), -1);
}

TEST_F(BoundControlsTest, MemoStoresLinesAndRefusesTextLongerThanTheField) {
  auto* notes = add<BoundMemo>(*source, "NOTES");
  auto* name = add<BoundLineEdit>(*source, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  typeInto(notes, "Dock 4");
  QTest::keyClick(notes, Qt::Key_Return);
  QTest::keyClicks(notes, "Ring first");
  tabTo(*name);
  EXPECT_EQ(cursor->asString("NOTES"), "Dock 4\r\nRing first");

  typeInto(notes, QString(40, QLatin1Char('y')));
  EXPECT_EQ(notes->toPlainText().size() + 1, 40);  // 40 = the field's width, the line break counts 2
  tabTo(*name);
  source->post();
  EXPECT_EQ(folder.stored("1001", "NOTES").size(), 40u);
  cursor->next();
  EXPECT_EQ(notes->toPlainText(), "");
}

TEST_F(BoundControlsTest, AControlOutlivingItsSourceStaysQuiet) {
  auto source2 = std::make_unique<DataSource>(*cursor, prompt);
  auto* name = add<BoundLineEdit>(*source2, "NAME");
  ASSERT_TRUE(testing::showActive(window));
  source2.reset();
  typeInto(name, "X");
  EXPECT_EQ(name->text(), "ACME");
  EXPECT_TRUE(name->isReadOnly());
  EXPECT_THROW(BoundLineEdit(*source, "NO_SUCH"), engine::Error);
}

}  // namespace
}  // namespace vantrel::ui
