// The Setup window and the order counter reset on a real folder, offscreen,
// with the prompt scripted.
#include "app/setup_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/counter_reset_dialog.h"
#include "app/passwords.h"
#include "app/startup.h"
#include "db/folder_setup.h"
#include "testing/temp_folder.h"
#include "ui/layout_check.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"

namespace vantrel::app {
namespace {

// Each test gets a fresh temporary folder with every missing table created.
class SetupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { db::createMissingTables(m_dir.path()); }

  // Writes fields of the company record before the session starts.
  void setCompany(const std::vector<std::pair<std::string, std::string>>& fields) {
    // This opens its own Database before start(), so the session reads the values written here.
    engine::Database db(m_dir.path());
    auto company = db.open("COMPANY");
    company->first();
    company->edit();
    for (const auto& [name, value] : fields) company->setString(name, value);
    company->post();
  }

  std::string companyField(const std::string& name) {
    // A separate Database reads the company record as written to the files, not the session's
    // cursor.
    engine::Database db(m_dir.path());
    auto company = db.open("COMPANY");
    company->first();
    return company->asString(name);
  }

  // Positions are 1-based; every other position is 'N'. For example, {{3,'Y'}} gives "NNY"
  // followed by N's.
  static std::string options(std::initializer_list<std::pair<int, char>> set) {
    std::string id(db::kOptionCount, 'N');
    for (auto [position, value] : set) id[static_cast<size_t>(position - 1)] = value;
    return id;
  }

  void start() {
    m_session = Session::start(QString::fromStdString(m_dir.path()), m_prompt);
    ASSERT_NE(m_session, nullptr);
  }
  AppContext& ctx() { return m_session->context(); }

  // Answers the next modal counter reset dialog with `text`, or cancels it.
  static void answerCounterReset(std::optional<QString> text) {
    // A zero-delay timer runs once the modal dialog's event loop is spinning, and only then is the
    // dialog the active modal widget.
    QTimer::singleShot(0, [text] {
      auto* dialog = qobject_cast<CounterResetDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (!text) return dialog->reject();
      QTest::keyClicks(dialog->findChild<QLineEdit*>("edtOrderNumber"), *text);
      dialog->accept();
    });
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  std::unique_ptr<Session> m_session;
};

TEST_F(SetupWindowTest, OkWritesTheOptionStringFromTheControlsAndReloadsTheSettings) {
  setCompany({{"ID", std::string(db::kOptionCount, 'N')}, {"FUEL_SCON", "F"}});
  start();
  // The '?' proves the 'T' checked below came from reloading the settings.
  ctx().settings.orderFormKind = '?';
  {
    SetupWindow window(ctx());
    QSignalSpy reloaded(&window, &SetupWindow::settingsReloaded);
    window.optionControl(db::kOptRatingUnit).setCurrentText("Lb");
    window.optionControl(db::kOptInvoiceFormat).setCurrentText("  Long Blank Page");
    window.optionControl(db::kOptAccountingType).setCurrentText("");
    window.optionControl(db::kOptWaybillFormKind).setCurrentText("Trucking");
    window.optionControl(db::kOptQuotation).setCurrentText("Yes");
    window.accept();
    EXPECT_EQ(reloaded.count(), 1);
  }
  // The expected values show how texts become characters: "Lb" gives 'L', a leading blank or empty
  // text gives ' ', "Trucking" gives 'T' and "Yes" gives 'Y'. The 31 option characters plus nine
  // blanks make 40.
  std::string expected = options({{db::kOptRatingUnit, 'L'},
                                  {db::kOptInvoiceFormat, ' '},
                                  {db::kOptAccountingType, ' '},
                                  {db::kOptWaybillFormKind, 'T'},
                                  {db::kOptQuotation, 'Y'}}) +
                         std::string(9, ' ');
  // The record holds the string with trailing blanks dropped, while the settings keep all 40
  // characters.
  EXPECT_EQ(companyField("ID"), expected.substr(0, expected.find_last_not_of(' ') + 1));
  EXPECT_EQ(ctx().settings.options.text(), expected);
  EXPECT_EQ(ctx().settings.orderFormKind, 'T');
  EXPECT_EQ(ctx().settings.fuelBasis, 'F');
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(SetupWindowTest, A31CharacterStringReadsBackBlankFilledAndStoredStringsShowTheirChoices) {
  // A stored string of only 31 characters reads back padded with blanks in positions 32 to 40.
  setCompany({{"ID", options({{db::kOptRatingUnit, '1'}, {db::kOptEmailNotification, 'S'}})}});
  start();
  SetupWindow window(ctx());
  EXPECT_EQ(window.optionControl(db::kOptRatingUnit).currentText(), "100 wt");
  EXPECT_EQ(window.optionControl(db::kOptEmailNotification).currentText(), "SMTP Server");
  window.accept();
  EXPECT_EQ(ctx().settings.options.text().size(), 40u);
  for (int position = 32; position <= 40; ++position) EXPECT_EQ(ctx().settings.options.at(position), ' ');
  EXPECT_EQ(ctx().settings.options.at(db::kOptRatingUnit), '1');
}

TEST_F(SetupWindowTest, CancelLeavesTheOptionStringButBoundEditsArePostedOnRelease) {
  const std::string id = options({});
  setCompany({{"ID", id}, {"CO_STREET", "1 Old Road"}});
  start();
  {
    SetupWindow window(ctx());
    window.optionControl(db::kOptQuotation).setCurrentText("Y");
    auto* street = window.findChild<QLineEdit*>("CO_STREET");
    ASSERT_NE(street, nullptr);
    street->selectAll();
    QTest::keyClicks(street, "9 New Road");
    // The focus-out makes the bound field write its text to the record. The window is then closed
    // without accept, so the ID stays unchanged while the street is posted on release.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(street, &leave);
    window.close();
  }
  EXPECT_EQ(companyField("ID"), id);
  EXPECT_EQ(companyField("CO_STREET"), "9 New Road");
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(SetupWindowTest, MailServerFieldsFollowOption12AndUsersTabOption27) {
  setCompany({{"ID", options({{db::kOptEmailNotification, 'S'}, {db::kOptLoginScreen, 'N'}})}});
  start();
  SetupWindow window(ctx());
  // The Users tab is found through the page that holds the user password box.
  const int users = window.tabs().indexOf(window.findChild<QLineEdit*>("edtUserPassword")->parentWidget());
  EXPECT_FALSE(window.mailServerBox().isHidden());
  EXPECT_FALSE(window.tabs().isTabVisible(users));

  window.optionControl(db::kOptEmailNotification).setCurrentText("Yes - Desktop Mail Program");
  EXPECT_TRUE(window.mailServerBox().isHidden());
  window.optionControl(db::kOptEmailNotification).setCurrentText("");
  EXPECT_TRUE(window.mailServerBox().isHidden());
  window.optionControl(db::kOptEmailNotification).setCurrentText("SMTP Server");
  EXPECT_FALSE(window.mailServerBox().isHidden());

  window.optionControl(db::kOptLoginScreen).setCurrentText("Y");
  EXPECT_TRUE(window.tabs().isTabVisible(users));
  QStringList tabs;
  for (int i = 0; i < window.tabs().count(); ++i) tabs << window.tabs().tabText(i);
  EXPECT_EQ(tabs, QStringList({"General", "Lookups", "Defaults", "Users", "Rates", "Advanced"}));
}

TEST_F(SetupWindowTest, NoPasswordIsShownAndANewOneIsStoredAsItsDigest) {
  const std::string companyDigest = companyPasswordDigest("OLDPW");
  setCompany({{"ID", options({{db::kOptEmailNotification, 'S'}, {db::kOptLoginScreen, 'Y'}})},
              {"CO_PA", companyDigest},
              {"SMTP_PWD", "mailSecret"}});
  {
    engine::Database db(m_dir.path());
    auto users = db.open("USERS");
    users->append();
    users->setString("NAME", "ANNA");
    users->setString("PW", userPasswordDigest("ANNA", "PW1"));
    users->setInteger("LEVEL", 5);
    users->post();
  }
  start();
  {
    SetupWindow window(ctx());
    window.resize(900, 700);
    // The secrets are the mail password, both stored digests and the clear user password. Each one
    // is checked against every unmasked line edit and every cell of every item view.
    const std::vector<QString> secrets = {"mailSecret", QString::fromStdString(companyDigest),
                                          QString::fromStdString(userPasswordDigest("ANNA", "PW1")), "PW1"};
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
      if (edit->echoMode() != QLineEdit::Normal) continue;
      for (const QString& secret : secrets)
        EXPECT_FALSE(edit->text().contains(secret)) << edit->objectName().toStdString();
    }
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
      QAbstractItemModel* model = view->model();
      for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
          for (const QString& secret : secrets)
            EXPECT_FALSE(model->index(row, column).data().toString().contains(secret));
    }
    EXPECT_EQ(window.findChild<QLineEdit*>("SMTP_PWD")->echoMode(), QLineEdit::Password);

    const QString png = QString::fromStdString(m_dir.file("setup.png"));
    // The Advanced tab, the last one, is rendered and its layout checked while on screen.
    window.tabs().setCurrentIndex(window.tabs().count() - 1);
    ui::renderToPng(window, png);
    EXPECT_FALSE(QImage(png).isNull());
    EXPECT_EQ(ui::layoutFaultsOnScreen(window), std::vector<std::string>{});

    auto* password = window.findChild<QLineEdit*>("edtCoPa");
    // Lower-case input is folded, so the stored value equals the digest of "NEWPW" and still
    // matches "newpw".
    QTest::keyClicks(password, "newpw");
    emit password->editingFinished();
    EXPECT_TRUE(password->text().isEmpty());
    window.accept();
  }
  const std::string stored = companyField("CO_PA");
  EXPECT_EQ(stored, companyPasswordDigest("NEWPW"));
  EXPECT_TRUE(companyPasswordMatches(stored, "newpw"));
  EXPECT_EQ(companyField("SMTP_PWD"), "mailSecret");
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(SetupWindowTest, TurningTheHawbCounterOnResetsItAndCancelRestoresIt) {
  setCompany({{"ID", options({{db::kOptHawbCounter, 'N'}})}, {"HCOUNTER", "55"}});
  start();
  SetupWindow window(ctx());
  engine::Cursor& company = ctx().data.cursor("Company");

  // With the dialog cancelled, the counter stays 55.
  answerCounterReset(std::nullopt);
  window.optionControl(db::kOptHawbCounter).setCurrentText("Y");
  EXPECT_EQ(company.asInteger("HCOUNTER"), 55);

  // Going back to N opens no dialog, which lets the next change to Y count as a new transition and
  // reset the counter.
  window.optionControl(db::kOptHawbCounter).setCurrentText("N");
  answerCounterReset("1000");
  window.optionControl(db::kOptHawbCounter).setCurrentText("Y");
  // The reset is posted: the cursor is back in browse state and the file holds 999.
  EXPECT_EQ(company.asInteger("HCOUNTER"), 999);  // the next order drawn is 1000
  EXPECT_EQ(company.state(), engine::CursorState::kBrowse);
  EXPECT_EQ(companyField("HCOUNTER"), "999");
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(SetupWindowTest, CounterResetRuleKeepsTheCounterOnCancelAndOnBadInput) {
  struct Case {
    std::optional<std::string> entered;
    int64_t counter;
    bool stored;
    size_t messages;
  };
  // Each case gives the entered text (nullopt means cancel), the expected counter, whether it is
  // stored and the number of messages. " 12 " is trimmed to 11, while "0", "" and "12a" each keep
  // 55 and give one message.
  const std::vector<Case> cases = {
      {"1000", 999, true, 0}, {" 12 ", 11, true, 0}, {std::nullopt, 55, false, 0},
      {"0", 55, false, 1},    {"", 55, false, 1},    {"12a", 55, false, 1},
  };
  setCompany({{"HCOUNTER", "55"}});
  engine::Database db(m_dir.path());
  auto company = db.open("COMPANY");
  company->first();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered.value_or("<cancel>"));
    ui::ScriptedPrompt prompt;
    int64_t seenWhileAsking = -1;
    const bool stored = resetOrderCounter(*company, prompt, [&] {
      seenWhileAsking = company->asInteger("HCOUNTER");
      return c.entered;
    });
    EXPECT_EQ(stored, c.stored);
    // While the number is being asked for, the counter reads 0.
    EXPECT_EQ(seenWhileAsking, 0);
    EXPECT_EQ(company->asInteger("HCOUNTER"), c.counter);
    EXPECT_EQ(prompt.records().size(), c.messages);
    // The counter is put back to 55 so each case starts from the same record.
    company->edit();
    company->setInteger("HCOUNTER", 55);
    company->post();
  }
}

TEST_F(SetupWindowTest, CounterResetDialogTakesAtMostSixDigits) {
  CounterResetDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Reset Order Number Form");
  // Non-digits are dropped and the number is cut at six digits, so "12x345678" gives "123456".
  QTest::keyClicks(dialog.findChild<QLineEdit*>("edtOrderNumber"), "12x345678");
  EXPECT_EQ(dialog.number(), "123456");
}

TEST_F(SetupWindowTest, DiagnosticsButtonCreatesDebugFileOrSaysItCouldNot) {
  start();
  SetupWindow window(ctx());
  window.createDebugFile();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_dir.file("debug.txt"))));
  EXPECT_TRUE(m_prompt.records().empty());

  // A data folder that does not exist makes the open fail, and exactly the failure message is
  // shown.
  ctx().dataFolder = QString::fromStdString(m_dir.file("missing"));
  window.createDebugFile();
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{SetupWindow::kDebugFileFailedMessage});
}

}  // namespace
}  // namespace vantrel::app
