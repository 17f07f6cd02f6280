/*
 * Builds the six-tab Setup window over four data sources (Company, LookUp, tblUsers, tblRates) and
 * three further cursors opened on LOOKUP, USERS and RATES. The grids and the rate list read from
 * those cursors. The Advanced tab's option combos feed optionChanged, which shows or hides the
 * mail server box and the Users tab and can start an order counter reset. The constructor builds
 * every tab before running optionChanged once for each position, because that pass needs
 * m_mailServer, m_usersTab and m_options. accept gathers the option texts into the company
 * record's ID field, posts it, reloads m_ctx.settings and emits settingsReloaded.
 */
#include "app/setup_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/counter_reset_dialog.h"
#include "app/logon.h"
#include "app/option_controls.h"
#include "app/passwords.h"
#include "documents/report_runner.h"
#include "documents/standard_reports.h"
#include "ui/bound_form.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/record_navigator.h"
#include "ui/upper_case_typing.h"

namespace vantrel::app {
namespace {

using ui::FieldKind;
using ui::FormField;
using Nav = ui::NavigatorButton;

// Names and passwords are stored in upper case, so the users grid turns
// what is typed into upper case as it is typed.
class UpperCaseDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Only line-edit editors are switched to upper-case typing; any other editor is returned
  // unchanged.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) ui::typeInUpperCase(*line);
    return editor;
  }
};

const ui::LookupList& rateBases() {
  // The list is built on the first call and shared by every window afterwards. The codes are
  // stored in RBASED_ON and the texts are shown.
  static const ui::LookupList list({{"FR", "Flat Rate"},
                                    {"FP", "Flat Rate per Piece"},
                                    {"WT", "Weight Rate per Lb"},
                                    {"WH", "Weight Rate by 100 Lb"},
                                    {"MI", "By Mile"},
                                    {"MU", "Miles x Piece"},
                                    {"MW", "Miles x Weight"}});
  return list;
}

// The field must be one of the form's fields, since the returned widget is used without a check.
void setHint(ui::BoundForm& form, const char* field, const QString& hint) {
  QWidget* w = form.widget(field);
  w->setToolTip(hint);
  w->setStatusTip(hint);
}

QLineEdit* maskedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

}  // namespace

// Company uses the data source's default edit mode, while the other three are built with
// kExplicitEdit.
SetupWindow::SetupWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context) {
  setObjectName("FrmSetup");
  setWindowTitle(tr("Company Setup"));
  using Mode = ui::DataSource::EditMode;
  ui::Prompt& prompt = m_ctx.prompt;
  m_company = std::make_unique<ui::DataSource>(ui::CursorLease(m_ctx.data, "Company"), prompt);
  m_lookups =
      std::make_unique<ui::DataSource>(ui::CursorLease(m_ctx.data, "LookUp"), prompt, Mode::kExplicitEdit);
  m_users =
      std::make_unique<ui::DataSource>(ui::CursorLease(m_ctx.data, "tblUsers"), prompt, Mode::kExplicitEdit);
  m_rates = std::make_unique<ui::DataSource>(ui::CursorLease(m_ctx.data, "tblRates", "DESC"), prompt,
                                             Mode::kExplicitEdit);
  m_company->setMoneyFields({"AIR_TAX", "VAL_RATE", "FUEL_SCHG"});
  // The company cursor is put on its first record before any form binds to it, and
  // buildAdvancedTab reads ID from that record.
  m_company->cursor().first();
  m_lookupReader = m_ctx.database.open("LOOKUP", {false, true});
  m_lookupReader->setIndex(m_lookups->cursor().index());
  m_userReader = m_ctx.database.open("USERS", {false, true});
  m_userReader->setIndex(m_users->cursor().index());
  // fillRateChoices walks this cursor from first to eof and leaves m_rates' current record where
  // it is. It uses the DESC index, the same one the m_rates lease was given.
  m_rateReader = m_ctx.database.open("RATES", {false, true});
  m_rateReader->setIndex("DESC");

  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("PageControl1");
  m_tabs->addTab(buildGeneralTab(), tr("General"));
  m_tabs->addTab(buildLookupsTab(), tr("Lookups"));
  m_tabs->addTab(buildDefaultsTab(), tr("Defaults"));
  // The Users page is kept so optionChanged can find its tab index and hide or show it.
  m_usersTab = buildUsersTab();
  m_tabs->addTab(m_usersTab, tr("Users"));
  m_tabs->addTab(buildRatesTab(), tr("Rates"));
  m_tabs->addTab(buildAdvancedTab(), tr("Advanced"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  // Cancel only closes the window; the option combos are read and stored only by accept.
  connect(buttons, &QDialogButtonBox::accepted, this, ui::guarded(prompt, [this] { accept(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs);
  layout->addWidget(buttons);

  // Each combo already shows its stored text, but its signal only reaches optionChanged on later
  // changes, so this loop applies the stored values to visibility and m_hawbCounter.
  for (int position = 1; position <= db::kOptionCount; ++position)
    optionChanged(position, optionControl(position).currentText());
  // It is set only after the initial pass, so a stored 'Y' for the HAWB counter does not open a
  // reset dialog while the window is being built.
  m_built = true;
  resize(760, 620);
}

SetupWindow::~SetupWindow() = default;

QComboBox& SetupWindow::optionControl(int position) const {
  // at() throws std::out_of_range outside 1..kOptionCount. For example, position 0 becomes
  // size_t(-1).
  return *m_options.at(static_cast<size_t>(position - 1));
}

QWidget* SetupWindow::buildGeneralTab() {
  auto* page = new QWidget(this);
  auto* form = new ui::BoundForm(*m_company,
                                 {{"CO_NAME", tr("Company Name"), FieldKind::kText, {}, true},
                                  {"CO_STREET", tr("Street")},
                                  {"CO_CITY", tr("City")},
                                  {"CO_STATE", tr("State, Zip")},
                                  {"CO_PHONE", tr("Phone")},
                                  {"CO_FAX", tr("Fax")},
                                  {"INV_NUM", tr("Last Invoice #")},
                                  {"HCOUNTER", tr("Last Hawb #")},
                                  {"COUNTER", tr("Invoice Copies")},
                                  {"CO_DIM", tr("Domestic Dim Factor")},
                                  {"CO_DIMI", tr("International Dim Factor")},
                                  {"AIR_IATA", tr("IATA Code")},
                                  {"AIR_TAX", tr("Airline Tax %")},
                                  {"VAL_RATE", tr("Valuation Rate %")},
                                  {"FUEL_SCON", tr("Fuel Charge Based On"), FieldKind::kLookup,
                                   ui::LookupList({{"F", "Freight Charge"}, {"T", "Total Charges"}})},
                                  {"FUEL_SCHG", tr("Fuel Surcharge %")},
                                  {"WBPAGELN", tr("Waybill Top Margin")}},
                                 page);
  setHint(*form, "INV_NUM", tr("Sets the next auto-generated INVOICE #"));
  setHint(*form, "HCOUNTER", tr("Sets the next auto-generated HAWB #"));
  setHint(*form, "WBPAGELN", tr("Enter a number between 0 and 72.  72 = 1/2 inch. 0 = CR default."));

  // The box always starts empty: the stored digest is never loaded into it, and text typed here
  // replaces the stored value once editing finishes.
  m_companyPassword = maskedEdit("edtCoPa", page);
  // The input is capped at the CO_PA field width, 12.
  m_companyPassword->setMaxLength(kCompanyPasswordWidth);
  m_companyPassword->setPlaceholderText(tr("type a new password to change it"));
  m_companyPassword->setToolTip(tr("To lock out certain program sections"));
  m_companyPassword->setStatusTip(m_companyPassword->toolTip());
  connect(m_companyPassword, &QLineEdit::editingFinished, this,
          ui::guarded(m_ctx.prompt, [this] { storeCompanyPassword(); }));

  auto* password = new QFormLayout;
  password->addRow(tr("Password"), m_companyPassword);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(form);
  layout->addLayout(password);
  layout->addStretch();
  return page;
}

QWidget* SetupWindow::buildLookupsTab() {
  auto* page = new QWidget(this);
  auto* grid = new ui::DataGrid(
      *m_lookups, *m_lookupReader,
      {{"TYPE", tr("Type")}, {"VALUE", tr("Value")}, {"MEANING", tr("Meaning")}, {"AMOUNT", tr("Amount")}},
      page);
  grid->setObjectName("grdLookups");
  auto* navigator = new ui::RecordNavigator(*m_lookups, ui::RecordNavigator::allButtons(), page);
  navigator->setObjectName("navLookups");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(navigator);
  layout->addWidget(grid);
  return page;
}

QWidget* SetupWindow::buildDefaultsTab() {
  auto* page = new QWidget(this);
  auto* charges = new QGroupBox(tr(" Default Accessorial Charges "), page);
  auto* chargeForm = new ui::BoundForm(*m_company,
                                       {{"DESC_PU", tr("Pickup")},
                                        {"DESC_DEL", tr("Delivery")},
                                        {"DESC_MISC", tr("Misc. 1")},
                                        {"DESC_MIS2", tr("Misc. 2")},
                                        {"DESC_MIS3", tr("Misc. 3")},
                                        {"DESC_MIS4", tr("Misc. 4")}},
                                       charges);
  const QString chargeHint = tr("These are defaults for Waybill charges fields");
  // All six charge fields share one hint.
  for (const char* field : {"DESC_PU", "DESC_DEL", "DESC_MISC", "DESC_MIS2", "DESC_MIS3", "DESC_MIS4"})
    setHint(*chargeForm, field, chargeHint);
  (new QVBoxLayout(charges))->addWidget(chargeForm);

  auto* rateSheet = new ui::BoundForm(*m_company, {{"RATE_SHEET", tr("Rate Sheet File")}}, page);

  m_mailServer = new QGroupBox(tr(" Mail Server "), page);
  m_mailServer->setObjectName("grpMailServer");
  auto* mailForm = new ui::BoundForm(*m_company,
                                     {{"SMTP_HOST", tr("SMTP Host")},
                                      {"SMTP_PORT", tr("Port")},
                                      {"SMTP_UN", tr("Account E-mail")},
                                      {"SMTP_PWD", tr("Password")},
                                      {"SMTP_REPLY", tr("From Address")}},
                                     m_mailServer);
  setHint(*mailForm, "SMTP_PORT",
          tr("Three digits at most; a larger port is set as SmtpPort in the [Mail] "
             "section of VANTREL.INI in the data folder"));
  // The mail sender reads the field as it is; the window only hides it.
  static_cast<QLineEdit*>(mailForm->widget("SMTP_PWD"))->setEchoMode(QLineEdit::Password);
  (new QVBoxLayout(m_mailServer))->addWidget(mailForm);

  auto* vendor = new ui::BoundForm(*m_company, {{"AIR_ACCNT", tr("Vendor ID")}}, page);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(charges);
  layout->addWidget(rateSheet);
  layout->addWidget(m_mailServer);
  layout->addWidget(vendor);
  layout->addStretch();
  return page;
}

QWidget* SetupWindow::buildUsersTab() {
  auto* page = new QWidget(this);
  auto* grid =
      new ui::DataGrid(*m_users, *m_userReader,
                       {{"NAME", tr("NAME")}, {"LEVEL", tr("LEVEL")}, {"SAT", tr("SAT OFFICE")}}, page);
  grid->setObjectName("grdUsers");
  // The delegate is set on the whole view, so every line-edit cell of the users grid, LEVEL and
  // SAT included, types in upper case. It is parented to the grid and freed with it.
  grid->view().setItemDelegate(new UpperCaseDelegate(grid));
  auto* navigator = new ui::RecordNavigator(*m_users, ui::RecordNavigator::allButtons(), page);
  navigator->setObjectName("navUsers");

  m_userPassword = maskedEdit("edtUserPassword", page);
  m_userPassword->setMaxLength(kUserPasswordWidth);
  m_userPassword->setPlaceholderText(tr("new password of the selected user"));
  // textEdited fires only on user edits and not on setText, so this handler does not call itself
  // again.
  connect(m_userPassword, &QLineEdit::textEdited, m_userPassword,
          [this](const QString& text) { m_userPassword->setText(text.toUpper()); });
  auto* setPassword = new QPushButton(tr("Set Password"), page);
  setPassword->setObjectName("btnSetPassword");
  // Unlike the company password, a user password is stored only when this button is pressed.
  connect(setPassword, &QPushButton::clicked, this,
          ui::guarded(m_ctx.prompt, [this] { storeUserPassword(); }));
  auto* password = new QHBoxLayout;
  password->addWidget(new QLabel(tr("PASSWORD"), page));
  password->addWidget(m_userPassword);
  password->addWidget(setPassword);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(navigator);
  layout->addWidget(grid);
  layout->addLayout(password);
  layout->addWidget(
      new QLabel(tr("Level 0 = Read Only, Level 3 = Satellite Office, Level 5 = full access.  "), page));
  layout->addWidget(new QLabel(tr("NAME and PASSWORD must be UPPERCASE."), page));
  return page;
}

QWidget* SetupWindow::buildRatesTab() {
  auto* page = new QWidget(this);
  m_rateChoice = new QComboBox(page);
  m_rateChoice->setObjectName("cbxRates");
  // textActivated fires only on a user's choice, so the setCurrentText in fillRateChoices does not
  // move the rate record.
  connect(m_rateChoice, &QComboBox::textActivated, this,
          ui::guarded(m_ctx.prompt, [this](const QString& text) { showChosenRate(text); }));
  auto* form = new ui::BoundForm(*m_rates,
                                 {{"DESC", tr("Description"), FieldKind::kUpperText},
                                  {"COMMENTS", tr("Comments")},
                                  {"RBASED_ON", tr("Based On"), FieldKind::kLookup, rateBases()},
                                  {"RATE", tr("Rate")},
                                  {"MIN", tr("Minimum")}},
                                 page);
  auto* navigator = new ui::RecordNavigator(*m_rates, ui::RecordNavigator::allButtons(), page);
  navigator->setObjectName("navRates");
  // Any navigator press, including insert, delete and post, rebuilds the list so new or renamed
  // descriptions appear.
  connect(navigator, &ui::RecordNavigator::pressed, this,
          ui::guarded(m_ctx.prompt, [this] { fillRateChoices(); }));
  auto* print = new QPushButton(tr("Print"), page);
  print->setObjectName("btnPrintRates");
  // The click handler dereferences m_ctx.reports, and it relies on this button staying disabled
  // when there is no report runner.
  print->setEnabled(m_ctx.reports != nullptr);
  connect(print, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] {
            m_ctx.reports->run(documents::rateSheetRequest(m_ctx.reports->folders(), m_ctx.settings.name));
          }));
  fillRateChoices();

  auto* choose = new QFormLayout;
  choose->addRow(tr("Rate"), m_rateChoice);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(choose);
  layout->addWidget(navigator);
  layout->addWidget(form);
  layout->addWidget(print, 0, Qt::AlignLeft);
  layout->addStretch();
  return page;
}

QWidget* SetupWindow::buildAdvancedTab() {
  auto* page = new QWidget(this);
  auto* form =
      new ui::BoundForm(*m_company, {{"LASTUPD", tr("Last Update")}, {"ACCOUNT", tr("Account")}}, page);
  auto* grid = new QGridLayout;
  // The option string is read from the record's ID field once, when this tab is built.
  db::OptionString current(m_company->cursor().asString("ID"));
  for (const OptionControl& control : optionControls()) {
    auto* combo = new QComboBox(page);
    combo->setObjectName(QStringLiteral("cbxOption%1").arg(control.position));
    combo->setEditable(true);
    // The combo is editable so any text can be typed. NoInsert keeps typed text out of the choice
    // list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& choice : control.choices) combo->addItem(QString::fromStdString(choice));
    combo->setCurrentText(QString::fromStdString(optionControlText(current, control.position)));
    // Options fill two columns of 16 rows, each row a label and a combo. Position 1 goes to row 0,
    // columns 0–1; position 17 to row 0, columns 2–3; position 31 to row 14, columns 2–3.
    const int index = control.position - 1;
    const int row = index % 16;
    const int column = index / 16 * 2;
    grid->addWidget(new QLabel(tr(control.label), page), row, column);
    grid->addWidget(combo, row, column + 1);
    m_options[static_cast<size_t>(index)] = combo;
    const int position = control.position;
    // currentTextChanged also fires on setCurrentText from code. It is connected only after the
    // initial setCurrentText, so that call does not reach optionChanged.
    connect(
        combo, &QComboBox::currentTextChanged, this,
        ui::guarded(m_ctx.prompt, [this, position](const QString& text) { optionChanged(position, text); }));
  }
  auto* debug = new QPushButton(tr("Diagnostics"), page);
  debug->setObjectName("btnDebug");
  debug->setToolTip(tr("Creates debug.txt in the data folder: extra diagnostic messages in some windows"));
  connect(debug, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] { createDebugFile(); }));

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(form);
  layout->addLayout(grid);
  layout->addWidget(debug, 0, Qt::AlignLeft);
  layout->addStretch();
  return page;
}

void SetupWindow::optionChanged(int position, const QString& text) {
  // Only the first character counts, and empty text counts as a blank. "SMTP Server" gives 'S' and
  // shows the mail box, while "Yes - Desktop Mail Program" gives 'Y' and hides it.
  const QChar first = text.isEmpty() ? QChar(' ') : text.front();
  if (position == db::kOptEmailNotification) m_mailServer->setVisible(first == 'S');
  if (position == db::kOptLoginScreen) m_tabs->setTabVisible(m_tabs->indexOf(m_usersTab), first == 'Y');
  // m_hawbCounter is updated on every change, including the constructor's pass. A reset runs only
  // when the value changes to 'Y' from anything else after the window is built. N→Y resets, but
  // changing "Y" to "Yes" does not.
  if (position == db::kOptHawbCounter) {
    const char before = m_hawbCounter;
    m_hawbCounter = first.toLatin1();
    if (first == 'Y' && before != 'Y' && m_built) {
      // updateRecord is called on the company source before resetOrderCounter works on the same
      // cursor.
      m_company->updateRecord();
      resetOrderCounter(m_company->cursor(), m_ctx.prompt, this);
    }
  }
}

void SetupWindow::storeCompanyPassword() {
  const std::string typed = m_companyPassword->text().toUpper().toStdString();
  // An empty box leaves the stored password unchanged. If edit() fails, the typed text stays in
  // the box. The record is not posted here; that happens in accept or when COMPANY is released.
  if (typed.empty() || !m_company->edit()) return;
  m_company->cursor().setString("CO_PA", companyPasswordDigest(typed));
  m_companyPassword->clear();
}

void SetupWindow::storeUserPassword() {
  const std::string typed = m_userPassword->text().toUpper().toStdString();
  // A user record must be selected. Unlike the company password, the change is posted at once.
  if (typed.empty() || !m_users->cursor().hasRecord() || !m_users->edit()) return;
  setUserPassword(m_users->cursor(), typed);
  m_users->post();
  m_userPassword->clear();
}

void SetupWindow::fillRateChoices() {
  engine::Cursor& rates = m_rates->cursor();
  // The current description is kept before the list is cleared. If it is not among the rebuilt
  // items, including when no rate record exists, the combo keeps the first item added by the loop.
  const QString shown = rates.hasRecord() ? QString::fromStdString(rates.asString("DESC")) : QString();
  m_rateChoice->clear();
  for (m_rateReader->first(); !m_rateReader->eof(); m_rateReader->next())
    m_rateChoice->addItem(QString::fromStdString(m_rateReader->asString("DESC")));
  m_rateChoice->setCurrentText(shown);
}

void SetupWindow::showChosenRate(const QString& description) {
  // Pending edits to the shown rate are posted before the cursor moves to the chosen description.
  m_rates->post();
  m_rates->cursor().findKey({engine::Value(description.toStdString())});
}

void SetupWindow::accept() {
  // The texts are gathered before edit(). If the record cannot be edited, accept returns with the
  // window still open and nothing stored.
  std::array<std::string, db::kOptionCount> texts;
  for (int position = 1; position <= db::kOptionCount; ++position)
    texts[static_cast<size_t>(position - 1)] = optionControl(position).currentText().toStdString();
  const db::OptionString options = optionStringFromTexts(texts);
  if (!m_company->edit()) return;
  m_company->cursor().setString("ID", options.text());
  m_company->post();
  m_ctx.settings = readCompanySettings(m_company->cursor());
  // The waybill margin is passed in tenths, so a top margin of 72 gives 7.2.
  if (m_ctx.reports) m_ctx.reports->setWaybillLines(m_ctx.settings.topMargin / 10.0);
  emit settingsReloaded();
  m_ctx.prompt.notify("Company settings saved");
  close();
}

void SetupWindow::createDebugFile() {
  QFile file(QDir(m_ctx.dataFolder).filePath("debug.txt"));
  // An existing debug.txt is left as it is, with no message. Otherwise opening it WriteOnly
  // creates it empty, and QFile closes it when it goes out of scope.
  if (file.exists()) return;
  if (!file.open(QIODevice::WriteOnly)) m_ctx.prompt.error(kDebugFileFailedMessage);
}

}  // namespace vantrel::app
