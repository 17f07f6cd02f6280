/*
 * Builds the Custom Reports window and the request it runs. The window leases the Reports and
 * Company cursors from the pool. The grid and navigator edit Reports rows, bound edits change the
 * company record's range fields, and a separate REPORTS reading cursor feeds the grid. Preview,
 * the default button and activating a grid row all post pending edits on both sources. Each then
 * reads the current entry and the ranges and hands customReportRequest's result to the runner;
 * button handlers go through ui::guarded with the prompt.
 */
#include "documents/windows/custom_reports_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/report_runner.h"
#include "engine/database.h"
#include "ui/bound_edits.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::documents {

ReportRequest customReportRequest(const std::string& title, const std::string& file, const CustomRanges& r,
                                  const std::string& companyName) {
  ReportRequest request;
  request.windowTitle = title + " - " + file;
  request.copies = 1;
  request.reportFile = file;
  // Single quotes with an inner quote doubled: "O'1" becomes "'O''1'".
  auto text = [](const std::string& v) { return formulaLiteral(v, QuoteStyle::kSingle); };
  // Names and values pair up by position, so a new formula needs an entry at the same place in
  // both lists.
  request.formulaNames = {"StartOrder", "EndOrder",  "StartCust", "EndCust",     "StartRep",
                          "EndRep",     "StartDate", "EndDate",   "TitleCompany"};
  request.formulaValues = {text(r.startOrder),       text(r.endOrder),       text(r.startCustomer),
                           text(r.endCustomer),      text(r.startRep),       text(r.endRep),
                           formulaDate(r.startDate), formulaDate(r.endDate), text(companyName)};
  return request;
}

CustomReportsWindow::CustomReportsWindow(ui::CursorPool& pool, engine::Database& database,
                                         ReportRunner& runner, ui::Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_prompt(prompt), m_runner(runner) {
  setObjectName("TTemplateForm");
  setWindowTitle(tr("Custom Reports"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The catalog needs an explicit Edit before its rows change; its cursor starts on the TITLE tag.
  m_reports = std::make_unique<ui::DataSource>(ui::CursorLease(pool, "Reports", "TITLE"), prompt,
                                               ui::DataSource::EditMode::kExplicitEdit);
  m_company = std::make_unique<ui::DataSource>(ui::CursorLease(pool, "Company"), prompt);
  // This separate cursor reads REPORTS for the grid, set to TITLE like the catalog cursor.
  m_reader = database.open("REPORTS", {false, true});
  m_reader->setIndex("TITLE");

  m_grid = new ui::DataGrid(
      *m_reports, *m_reader,
      {{"TITLE", tr("Report Title")}, {"FILE", tr("Report FileName")}, {"TYPE", tr("Report Type")}}, this);
  m_navigator = new ui::RecordNavigator(*m_reports, ui::RecordNavigator::allButtons(), this);
  m_navigator->setToolTip(tr("Click Edit Nav bar to set title or report name"));
  // Activating a grid row does the same as the Preview button.
  connect(m_grid, &ui::DataGrid::recordActivated, this, ui::guarded(prompt, [this] { preview(); }));

  auto* ranges = new QFormLayout;
  // Makes one From/To pair of bound edits on the company record, as date or text boxes. It returns
  // only the From box, which the caller keeps when it needs one later.
  auto pair = [&](const QString& label, const char* from, const char* to, const QString& fromHint,
                  const QString& toHint, bool date) -> QLineEdit* {
    QLineEdit* a =
        date ? new ui::BoundDateEdit(*m_company, from, this) : new ui::BoundLineEdit(*m_company, from, this);
    QLineEdit* b =
        date ? new ui::BoundDateEdit(*m_company, to, this) : new ui::BoundLineEdit(*m_company, to, this);
    a->setToolTip(fromHint);
    b->setToolTip(toHint);
    auto* row = new QHBoxLayout;
    row->addWidget(a);
    row->addWidget(new QLabel(tr("To"), this));
    row->addWidget(b);
    ranges->addRow(label, row);
    return a;
  };
  // The From Order box is kept so toggleSort can give it focus.
  m_fromOrder = pair(tr("From Order #"), "START_ORD", "END_ORD", tr("Leave blank for all"),
                     tr("\"ZZZ\" for all"), false);
  pair(tr("From Cust #"), "START_CUST", "END_CUST", {}, {}, false);
  pair(tr("From Date"), "START_DATE", "END_DATE", {}, {}, true);
  pair(tr("From Rep"), "START_REP", "END_REP", tr("Usually used for Delivery Agent"), {}, false);

  m_sort = new QPushButton(tr("Sort by Title"), this);
  connect(m_sort, &QPushButton::clicked, this, ui::guarded(prompt, [this] { toggleSort(); }));
  auto* previewButton = new QPushButton(tr("Preview"), this);
  previewButton->setDefault(true);
  connect(previewButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { preview(); }));
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  connect(cancelButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { cancel(); }));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_sort);
  buttons->addStretch();
  buttons->addWidget(previewButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_navigator);
  layout->addLayout(ranges);
  layout->addLayout(buttons);
  resize(640, 480);
}

CustomReportsWindow::~CustomReportsWindow() = default;

void CustomReportsWindow::toggleSort() {
  // m_byTitle starts false, so the first click sets title order and labels the button to match.
  m_byTitle = !m_byTitle;
  // Pending edits are posted before the index changes and the cursor jumps to the first record in
  // the new order.
  m_reports->post();
  m_sort->setText(m_byTitle ? tr("&Sorted by Title") : tr("&Sorted by Report Name"));
  m_reports->cursor().setIndex(m_byTitle ? "TITLE" : "FILE");
  m_reports->cursor().first();
  m_fromOrder->setFocus();
}

void CustomReportsWindow::preview() {
  // Both sources are posted, so values just typed into the grid or the range boxes reach the
  // records read below.
  m_reports->post();
  m_company->post();
  engine::Cursor& entry = m_reports->cursor();
  // With an empty catalog, or no current entry, nothing runs.
  if (!entry.hasRecord() || entry.eof()) return;
  engine::Cursor& company = m_company->cursor();
  CustomRanges r;
  r.startOrder = company.asString("START_ORD");
  r.endOrder = company.asString("END_ORD");
  r.startCustomer = company.asString("START_CUST");
  r.endCustomer = company.asString("END_CUST");
  r.startRep = company.asString("START_REP");
  r.endRep = company.asString("END_REP");
  r.startDate = company.asDate("START_DATE");
  r.endDate = company.asDate("END_DATE");
  m_runner.run(
      customReportRequest(entry.asString("TITLE"), entry.asString("FILE"), r, company.asString("CO_NAME")));
}

void CustomReportsWindow::cancel() {
  // Only the catalog's pending edit is discarded. Range edits in the company record are not
  // cancelled here.
  m_reports->cancel();
  close();
}

}  // namespace vantrel::documents
