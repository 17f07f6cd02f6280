// The invoicing windows driven as a clerk drives them, on a real folder
// with the shipped layouts: the single invoice written before its preview
// and kept or withdrawn when the preview closes, the multi-HAWB and batch
// runs from criteria to the orders, reprints, and the choice of workflow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "billing/invoice_work_table.h"
#include "billing/windows/confirm_invoice_dialog.h"
#include "billing/windows/invoice_dialog.h"
#include "billing/windows/invoice_options_window.h"
#include "billing/windows/invoice_selection_dialog.h"
#include "billing/windows/multi_invoice_dialog.h"
#include "billing/windows/up_to_date_dialog.h"
#include "documents/report_runner.h"
#include "documents/windows/desktop_report_viewer.h"
#include "documents/windows/report_preview.h"
#include "testing/child_process.h"
#include "testing/data_folder_test.h"
#include "testing/modal_driver.h"
#include "ui/data_grid.h"
#include "ui/date_box.h"

namespace vantrel::billing {
namespace {

using engine::Date;
using engine::Value;
using ui::Button;

class InvoiceWindowsTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // INV_NUM 500 is the counter the runs draw from: counter-assigned runs expect 501 first, batch
    // runs 500; COUNTER 2 is what the copies box starts at.
    setCompany({{"CO_NAME", Value("O'Brien Freight")}, {"INV_NUM", Value(500)}, {"COUNTER", Value(2)}});
    // The lookup row is what turns an invoiced order's STATUS into "IN", as the first test checks.
    addRow("LOOKUP", {{"TYPE", Value("U")}, {"VALUE", Value("IN")}, {"MEANING", Value("INVOICED")}});
    addRow("CUSTOMER",
           {{"CUST_NUM", Value("A")}, {"NAME", Value("Acme Tools")}, {"EMAIL", Value("ap@acme.test")}});
    addRow("CUSTOMER", {{"CUST_NUM", Value("B")}, {"NAME", Value("Beta Labs")}, {"TERMS", Value("NET 30")}});
    // Two orders for A (150 in all), one for B at 75, and 1004 for B with no amount, which the
    // runs must leave without a number; all are dated before the 10 December criteria date.
    for (auto [order, customer, amount] : {std::tuple{"1001", "A", 100.0}, std::tuple{"1002", "A", 50.0},
                                           std::tuple{"1003", "B", 75.0}, std::tuple{"1004", "B", 0.0}})
      addRow("HAWB", {{"ORDER_NUM", Value(order)},
                      {"CUST_NUM", Value(customer)},
                      {"INV_AMT", Value(amount)},
                      {"ORDER_DATE", Value(Date::fromYmd(2026, 12, 1))}});
    // The runner shows its reports through this viewer, so closePreview can find the last preview.
    m_runner.setViewer(&m_viewer);
  }

  InvoiceContext context(const char* options) {
    // Each test picks its behaviour through the option characters by position; the other context
    // fields stay empty.
    return InvoiceContext{*m_data, m_runner, db::OptionString(options), {}, {}, ' '};
  }

  // Read fresh from COMPANY each time, so the assertions see what the windows wrote, not a cached
  // value.
  int64_t counter() { return m_db->open("COMPANY")->asInteger("INV_NUM"); }
  std::string invoiceOf(const std::string& order) { return storedOrder(order)->asString("INV_NUMC"); }

  // Closing the preview is what triggers the keep-or-withdraw question and releases the run;
  // processEvents lets those close handlers finish before the caller asserts.
  void closePreview() {
    documents::ReportPreview* preview = m_viewer.lastPreview();
    ASSERT_NE(preview, nullptr);
    preview->close();
    QApplication::processEvents();
  }

  documents::DesktopReportViewer m_viewer{m_prompt};
  documents::ReportRunner m_runner{{m_dir.path(), vantrel::testing::builtProgram("")}, m_prompt};
};

TEST_F(InvoiceWindowsTest, ASingleInvoiceIsKeptOrWithdrawnWhenItsPreviewCloses) {
  InvoiceContext ctx = context("    Y");  // the counter assigns numbers
  InvoiceDialog dialog(ctx);
  EXPECT_EQ(dialog.copiesBox()->value(), 2) << "copies start at the company's count";
  dialog.orderBox()->setText("1001");
  dialog.dateBox()->setDate(QDate(2026, 12, 12));
  dialog.preview();
  EXPECT_EQ(invoiceOf("1001"), "501") << "written before the invoice prints";
  EXPECT_EQ(dialog.emailBox()->text(), "ap@acme.test");
  EXPECT_EQ(QApplication::clipboard()->text(), "ap@acme.test");
  // The answer is queued before the close, so it answers "Update Files with Invoice # and Date ?"
  // with No.
  m_prompt.answer(Button::kNo);
  closePreview();
  EXPECT_EQ(m_prompt.records().back().text, "Update Files with Invoice # and Date ?");
  EXPECT_EQ(invoiceOf("1001"), "");
  EXPECT_TRUE(storedOrder("1001")->isEmpty("INV_DATE"));
  EXPECT_EQ(counter(), 500) << "the number went back";

  // The second preview draws 501 again because the first number went back to the counter.
  dialog.preview();
  m_prompt.answer(Button::kYes);
  closePreview();
  EXPECT_EQ(invoiceOf("1001"), "501");
  EXPECT_EQ(storedOrder("1001")->asDate("INV_DATE"), Date::fromYmd(2026, 12, 12));
  EXPECT_EQ(storedOrder("1001")->asString("STATUS"), "IN");
  EXPECT_EQ(counter(), 501);

  // An invoiced order asks first; Cancel ends silently. A zero amount asks too.
  m_prompt.answer(Button::kCancel);
  // Cancel answers the already-invoiced warning, so 1001 keeps its 501 and nothing else is asked.
  dialog.preview();
  EXPECT_EQ(m_prompt.records().back().text, "Warning - Order# 1001 has already been invoiced!");
  dialog.orderBox()->setText("1004");
  // No answers the zero-amount question, whose default is No, so 1004 stays without an invoice
  // number.
  m_prompt.answer(Button::kNo);
  dialog.preview();
  EXPECT_EQ(m_prompt.records().back().text, "Invoice Amount Is Zero. Continue?");
  EXPECT_EQ(m_prompt.records().back().defaultButton, Button::kNo);
  EXPECT_EQ(invoiceOf("1004"), "");
}

TEST_F(InvoiceWindowsTest, AMultiRunNumbersPerCustomerAndWritesOnlyAfterYes) {
  InvoiceContext ctx = context("     M");
  InvoiceOptionsWindow window(ctx, InvoiceWorkflow::kMulti);
  int round = 0;
  // The driver answers each modal by its type and returns false for any it does not know, leaving
  // that one alone.
  testing::ModalDriver driver([&](QWidget* modal) {
    if (auto* criteria = qobject_cast<UpToDateDialog*>(modal)) {
      criteria->upToBox()->setDate(QDate(2026, 12, 10));
      criteria->accept();
      return true;
    }
    if (auto* grid = qobject_cast<MultiInvoiceDialog*>(modal)) {
      grid->next();
      return true;
    }
    if (auto* confirm = qobject_cast<ConfirmInvoiceDialog*>(modal)) {
      // A multi run offers the next number after the stored counter: 500 stored gives 501.
      EXPECT_EQ(confirm->numberBox()->text(), "501");
      confirm->finish(ConfirmInvoiceDialog::kNext);
      return true;
    }
    return false;
  });
  m_prompt.answer(Button::kNo);  // "Did All Invoices Print Correctly?"
  window.selectInvoices();
  ++round;
  // After No, the last question shown carries this title.
  EXPECT_EQ(m_prompt.records().back().title, "Please make a choice");
  EXPECT_EQ(invoiceOf("1001"), "");
  EXPECT_EQ(counter(), 500) << "No gives the numbers back";
  // The first run's preview still holds the work table; it must close before the second run takes
  // it.
  closePreview();

  m_prompt.answer(Button::kYes);
  window.selectInvoices();
  EXPECT_EQ(m_prompt.records().back().text, "Invoice updates done!");
  // Numbering is per customer: A's two orders share 501, B's 1003 gets 502, and the counter ends
  // on the last number used.
  EXPECT_EQ(invoiceOf("1001"), "501");
  EXPECT_EQ(invoiceOf("1002"), "501");
  EXPECT_EQ(invoiceOf("1003"), "502");
  EXPECT_EQ(invoiceOf("1004"), "") << "no amount, no invoice";
  EXPECT_EQ(counter(), 502);
  closePreview();
  EXPECT_EQ(round, 1);
}

TEST_F(InvoiceWindowsTest, ABatchRunGivesEachOrderItsNumberAndASecondDesktopIsKeptOut) {
  InvoiceContext ctx = context("    YH");
  InvoiceOptionsWindow window(ctx, InvoiceWorkflow::kBatch);
  testing::ModalDriver driver([&](QWidget* modal) {
    if (auto* criteria = qobject_cast<UpToDateDialog*>(modal)) {
      criteria->upToBox()->setDate(QDate(2026, 12, 10));
      criteria->accept();
      return true;
    }
    if (auto* grid = qobject_cast<MultiInvoiceDialog*>(modal)) {
      grid->next();
      return true;
    }
    if (auto* confirm = qobject_cast<ConfirmInvoiceDialog*>(modal)) {
      // A batch run starts at the stored counter itself and gives each order its own number: 500,
      // 501, 502, leaving the counter at 503, one past the last used, unlike the multi run.
      EXPECT_EQ(confirm->numberBox()->text(), "500") << "batch starts at the stored counter";
      EXPECT_EQ(confirm->titleBox(), nullptr);
      confirm->finish(ConfirmInvoiceDialog::kNext);
      return true;
    }
    return false;
  });
  m_prompt.answer(Button::kYes);
  window.selectInvoices();
  EXPECT_EQ(invoiceOf("1001"), "500");
  EXPECT_EQ(invoiceOf("1002"), "501");
  EXPECT_EQ(invoiceOf("1003"), "502");
  EXPECT_EQ(counter(), 503);

  // While the preview still reads the work table, another desktop cannot start.
  engine::Database otherDesktop(m_dir.path());
  EXPECT_THROW(InvoiceWorkTable{otherDesktop}, WorkTableBusy);
  closePreview();
  EXPECT_NO_THROW(InvoiceWorkTable{otherDesktop});
}

TEST_F(InvoiceWindowsTest, OptionSixChoosesTheWindowAndCancellingTheQuestionMeansSingle) {
  struct Case {
    const char* options;
    bool asks;
    int answer;  // the selection dialog's result
    const char* opened;
  };
  // Blank options open the single invoice window without asking; "M" opens the options window
  // directly; "B" asks, and Rejected leads to the single window while kMultiple leads to the
  // options window.
  for (const Case& c : {Case{"      ", false, 0, "TfrmInvoiceDlg"}, Case{"     M", false, 0, "TfrmInvOptDlg"},
                        Case{"     B", true, QDialog::Rejected, "TfrmInvoiceDlg"},
                        Case{"     B", true, InvoiceSelectionDialog::kMultiple, "TfrmInvOptDlg"}}) {
    InvoiceContext ctx = context(c.options);
    bool asked = false;
    QString opened;
    testing::ModalDriver driver([&](QWidget* modal) {
      if (auto* choice = qobject_cast<InvoiceSelectionDialog*>(modal)) {
        asked = true;
        choice->done(c.answer);
        return true;
      }
      // Any other modal is the window that opened: its object name is recorded and it is rejected
      // so openInvoices returns.
      opened = modal->objectName();
      qobject_cast<QDialog*>(modal)->reject();
      return true;
    });
    openInvoices(ctx, nullptr);
    EXPECT_EQ(asked, c.asks) << c.options;
    EXPECT_EQ(opened, c.opened) << c.options;
  }
  // Batch with the built-in receivables: the note comes first.
  InvoiceContext ctx = context("     H    B");
  testing::ModalDriver driver([](QWidget* modal) {
    qobject_cast<QDialog*>(modal)->reject();
    return true;
  });
  openInvoices(ctx, nullptr);
  // The note is the first prompt of the run, before any window opens.
  EXPECT_EQ(m_prompt.records().front().text,
            "NOTE: Using batch invoices with the accounting module is  not supported at this time.");
}

TEST_F(InvoiceWindowsTest, ANumberThatIsNotAWholeNumberIsRefusedAndTheDialogStays) {
  // The number offered is 501.
  ConfirmInvoiceDialog confirm(ConfirmInvoiceDialog::Mode::kMultiNew, m_prompt, 501);
  // "5O1" holds a letter O, so it is not a whole number: the dialog reports it and its result
  // stays 0, meaning it did not close.
  confirm.numberBox()->setText("5O1");
  confirm.finish(ConfirmInvoiceDialog::kNext);
  EXPECT_EQ(m_prompt.records().back().text, "'5O1' is not a valid integer value");
  EXPECT_EQ(confirm.result(), 0);
  confirm.numberBox()->setText("900");
  EXPECT_EQ(confirm.typedNumber(), 900);
  confirm.numberBox()->setText("501");
  EXPECT_EQ(confirm.typedNumber(), std::nullopt) << "the number offered is taken fresh from the counter";
}

}  // namespace
}  // namespace vantrel::billing
