/*
 * Builds the main window from the company settings and the current user: the MDI cover area, the
 * menus, the toolbar and the status bar. Every menu entry is declared in one table with a gate,
 * which sets a user level and an optional company password, and with an opener. addEntry stores
 * each action by object name, so the toolbar, the option switches and the web-order check can find
 * it later. Single-instance windows go through showSingle, which reuses an open window and places
 * a new one for the current user. A timer checks for waiting web orders and drives the Web Orders
 * button from the Import from Web entry.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <tuple>

#include "app/about_box.h"
#include "app/company_password_dialog.h"
#include "app/cover_mdi_area.h"
#include "app/index_window.h"
#include "app/maintenance_windows.h"
#include "app/order_desk.h"
#include "app/setup_window.h"
#include "app/web_order_watch.h"
#include "billing/windows/accounting_link_window.h"
#include "billing/windows/aging_report_dialog.h"
#include "billing/windows/cash_journal_dialog.h"
#include "billing/windows/invoice_options_window.h"
#include "billing/windows/journal_entry_dialog.h"
#include "billing/windows/ledger_dialog.h"
#include "billing/windows/payments_window.h"
#include "db/current_user.h"
#include "documents/report_runner.h"
#include "documents/standard_reports.h"
#include "documents/windows/address_labels_window.h"
#include "documents/windows/custom_reports_window.h"
#include "documents/windows/desktop_report_viewer.h"
#include "documents/windows/shipping_labels_window.h"
#include "engine/file_system.h"
#include "engine/text.h"
#include "orders/windows/zip_lookup_window.h"
#include "parties/windows/agent_input_window.h"
#include "parties/windows/agent_search_window.h"
#include "parties/windows/customer_input_window.h"
#include "parties/windows/customer_listing_dialog.h"
#include "parties/windows/customer_search_window.h"
#include "ui/edit_commands.h"
#include "ui/window_places.h"

namespace vantrel::app {
namespace {

// 60 × 1000 ms, so a check runs once a minute.
constexpr int kWebOrderCheckMs = 60 * 1000;
constexpr const char* kSupportPage = "https://support.vantrel.example/manual";

// Looks up a named file in the data folder through engine::resolvePath on the standard file
// system; this is how the splash logo and the web-order sound are found.
QString fileInFolder(const QString& folder, const char* name) {
  engine::FileSystem& fs = engine::FileSystem::standard();
  return QString::fromStdString(engine::resolvePath(fs, folder.toStdString(), name));
}

}  // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent) : QMainWindow(parent), m_ctx(context) {
  const CompanySettings& s = m_ctx.settings;
  // The history-version option turns the cover green (0, 128, 0); otherwise it is black.
  QColor background = s.options.yes(db::kOptHistoryVersion) ? QColor(0, 128, 0) : QColor(Qt::black);
  QPixmap logo(fileInFolder(m_ctx.dataFolder, "SPLASH.BMP"));
  m_mdi = new CoverMdiArea(background, QString::fromStdString(s.name), logo, this);
  setCentralWidget(m_mdi);
  // The window manager works on the MDI area, so it is created right after m_mdi and before any
  // opener can run.
  m_windows = std::make_unique<ui::WindowManager>(*m_mdi);
  showCompanyName();

  // The report viewer may be absent; only when it exists are its previews parented to this window.
  if (m_ctx.reportViewer) m_ctx.reportViewer->setPreviewOwner(this);
  // The order desk exists before the menus and toolbar are built, since their openers and
  // orderPicker call through m_orders.
  m_orders = std::make_unique<OrderDesk>(m_ctx, *this);
  // buildToolBar must come after buildMenus: its buttons find their menu entries through entry(),
  // and a missing entry leaves a button as a disabled placeholder.
  buildMenus();
  buildToolBar();

  m_hintPanel = new QLabel(this);
  m_hintPanel->setObjectName("StatusHint");
  m_folderPanel = new QLabel(tr("Data: %1").arg(QDir::toNativeSeparators(m_ctx.dataFolder)), this);
  m_folderPanel->setObjectName("StatusFolder");
  m_userPanel = new QLabel(this);
  m_userPanel->setObjectName("StatusUser");
  for (QLabel* panel : {m_hintPanel, m_folderPanel, m_userPanel}) panel->setContentsMargins(6, 0, 12, 0);
  // The hint panel takes the stretch (factor 1); the folder and user panels stay fixed at the
  // right.
  statusBar()->addWidget(m_hintPanel, 1);
  statusBar()->addPermanentWidget(m_folderPanel);
  statusBar()->addPermanentWidget(m_userPanel);
  // A hint shows while the mouse is over its control; then the last confirmation is back.
  connect(statusBar(), &QStatusBar::messageChanged, m_hintPanel,
          [this](const QString& hint) { m_hintPanel->setText(hint.isEmpty() ? m_lastNotice : hint); });
  // Runs after the menus are built, because it enables or disables the silent-gate actions that
  // addEntry collected.
  showUser();

  m_webOrderTimer = new QTimer(this);
  m_webOrderTimer->setInterval(kWebOrderCheckMs);
  connect(m_webOrderTimer, &QTimer::timeout, this, &MainWindow::checkWebOrders);
  // No check runs at start-up: until the first timeout, the Web Orders button keeps the disabled
  // state that addButton gave it.
  m_webOrderTimer->start();
  resize(1200, 800);
}

MainWindow::~MainWindow() {
  // The child windows (the order form above all) work on the order desk's
  // context: they go before it does.
  delete m_mdi;
}

// The returned function captures this, so it must not be called after the main window is gone.
OrderPicker MainWindow::orderPicker() {
  return [this](QWidget* parent) { return m_orders->pickOrder(parent); };
}

// Menu entries and toolbar buttons share this map, keyed by object name; an unknown name gives
// nullptr.
QAction* MainWindow::entry(const QString& objectName) const {
  auto it = m_entries.find(objectName);
  return it == m_entries.end() ? nullptr : it->second;
}

void MainWindow::showCompanyName() {
  const QString name = QString::fromStdString(m_ctx.settings.name);
  m_mdi->setCompanyName(name);
  // An empty company name leaves the title as the bare program name.
  setWindowTitle(name.isEmpty() ? QStringLiteral("Vantrel") : QStringLiteral("Vantrel - %1").arg(name));
}

void MainWindow::showUser() {
  const db::CurrentUser& u = m_ctx.data.user();
  const QString name = QString::fromStdString(u.name).trimmed();
  // Without the login screen nobody logged on: the level alone is shown.
  m_userPanel->setText(name.isEmpty() ? QStringLiteral("Level: %1").arg(u.level)
                                      : QStringLiteral("User: %1     Level: %2").arg(name).arg(u.level));
  // Only silent gates are evaluated here, ahead of any click. An empty reason enables the entry
  // and clears its tips; otherwise the entry is greyed and the reason becomes both its tooltip and
  // its status hint.
  for (auto& [action, gate] : m_silentGates) {
    const QString reason = QString::fromStdString(gate.reason(u.level));
    action->setEnabled(reason.isEmpty());
    action->setToolTip(reason);  // empty: the entry's own text
    action->setStatusTip(reason);
  }
}

void MainWindow::showNotice(const QString& text) {
  // The notice is kept so that the messageChanged handler can bring it back when a hover hint
  // clears; while a hint is showing, the notice is only stored.
  m_lastNotice = text;
  if (statusBar()->currentMessage().isEmpty()) m_hintPanel->setText(text);
}

QAction* MainWindow::addEntry(QMenu* menu, const Entry& e) {
  QAction* a = menu->addAction(tr(e.text));
  a->setObjectName(e.name);
  // A later entry or button with the same object name replaces the earlier one in m_entries.
  m_entries[e.name] = a;
  // An entry with no opener becomes a permanent greyed placeholder: no gate is recorded and no
  // trigger is connected.
  if (!e.open) {
    a->setEnabled(false);
    a->setToolTip(tr("Not available in this version"));
    a->setStatusTip(a->toolTip());
    return a;
  }
  MenuGate gate = e.gate;
  // Silent gates are also listed so showUser can grey them in advance; other gates are only
  // checked on a click.
  if (gate.silentRefusal) m_silentGates.emplace_back(a, gate);
  auto open = e.open;
  // The gate is copied into the handler, so each click is checked against the current user's level
  // at that moment.
  connect(a, &QAction::triggered, this, ui::guarded(m_ctx.prompt, [this, gate, open] {
            if (passGate(gate)) open();
          }));
  return a;
}

// The level is checked first, and the company password is asked for only after the level passes.
// For example, Setup is exactly(5).withPassword(): a level-5 user is then asked for the password,
// while any other level is stopped with the refusal, or silently if the gate is silent.
bool MainWindow::passGate(const MenuGate& gate) {
  if (!gate.admits(m_ctx.data.user().level)) {
    if (!gate.silentRefusal) m_ctx.prompt.warning(gate.refusal);
    return false;
  }
  return !gate.password || companyPasswordAllows();
}

bool MainWindow::companyPasswordAllows() { return checkCompanyPassword(m_ctx, this); }

void MainWindow::buildMenus() {
  const db::OptionString& opt = m_ctx.settings.options;
  // The drivers option changes only the visible labels; the object names stay the same, so lookups
  // by name work either way.
  const bool drivers = opt.yes(db::kOptDriversNotAgents);
  using G = MenuGate;
  // An empty function marks an entry as not available, and addEntry greys it.
  auto none = std::function<void()>();
  auto quit = [this] { close(); };

  struct MenuDef {
    const char* title;
    const char* name;
    std::vector<Entry> entries;
  };
  std::vector<MenuDef> menus = {
      {"&File", "File1", {{"", "E&xit", "Exit1", G::any(), quit}}},
      {"&Edit",
       "Edit1",
       {{"", "&Orders", "EnterWaybills1", G::any(), [this] { m_orders->openOrders(); }},
        {"", "&Customers", "Customers1", G::any(),
         [this] {
           // The customer-search option character is passed both to the search and to the input
           // window.
           const char order = m_ctx.settings.options.at(db::kOptCustomerSearch);
           const auto found = parties::runCustomerSearch(m_ctx.data, order, false, this);
           // Cancel opens nothing; any other result opens the input window on found.key.
           if (found.result == parties::SearchResult::kCancel) return;
           showSingle("Customers1",
                      [&] { return new parties::CustomerInputWindow(m_ctx.data, found.key, order); });
         }},
        {"", drivers ? "&Drivers" : "&Agents", "Agents1", G::any(),
         [this] {
           // Held from the search into the window, so an added agent stays unposted until completed there.
           ui::CursorLease agents(m_ctx.data, "Agents", "AIRPORT");
           const auto found = parties::runAgentSearch(m_ctx.data, agents.cursor(), this);
           if (found.result == parties::SearchResult::kCancel) return;
           showSingle("Agents1", [&] {
             return new parties::AgentInputWindow(m_ctx.data, std::move(agents), found.key);
           });
         }},
        {"", "&Dispatching", "Dispatching1", G::any(), [this] { m_orders->openDispatchBoard(); }},
        {"", "&Master Waybill", "MasterWaybill1", G::any(), none},
        {"", "&Batch Mode", "BatchMode1", G::any(), none}}},
      {"F&orms",
       "Forms1",
       {{"", "&Bill of Lading", "BillofLading1", G::any(), none},
        {"", "&Airline Waybills", "AirlineWaybills1", G::any(), none},
        {"", "Agent &Alerts", "AgentAlerts1", G::any(), none},
        {"", "&Load Confirmation Sheet", "LoadConfirmation1", G::any(), none},
        {"", "&Doc Receipt", "DocReceipt1", G::any(), none},
        {"", "&Certificate of Origin", "CertificateofOrigin1", G::any(), none},
        {"", "&House Bills", "HouseBills1", G::any(), none},
        {"", "&Invoices", "Invoices1", G::any(), [this] { openInvoices(); }},
        {"", "&Shipping Labels", "ShippingLabels1", G::any(),
         [this] {
           showSingle("ShippingLabels1", [this] {
             // "Order #" starts with the order the order form shows.
             std::string lastOrder;
             // With no Hawb cursor, or one without a record, lastOrder stays empty and the labels
             // window starts with no order.
             if (engine::Cursor* hawb = m_ctx.data.openCursor("Hawb"); hawb && hawb->hasRecord())
               lastOrder = std::string(engine::trimmedView(hawb->asString("ORDER_NUM")));
             return new documents::ShippingLabelsWindow(m_ctx.database, *m_ctx.reports, m_ctx.prompt,
                                                        orderPicker(), lastOrder);
           });
         }},
        {"", "C&ustomer Labels", "CustomerLabels1", G::any(),
         [this] {
           showSingle("CustomerLabels1", [this] {
             return new documents::AddressLabelsWindow(documents::AddressLabelKind::kCustomers,
                                                       *m_ctx.reports, m_ctx.prompt);
           });
         }},
        {"", drivers ? "D&river Labels" : "A&gent Labels", "AgentLabels1", G::any(),
         [this] {
           showSingle("AgentLabels1", [this] {
             return new documents::AddressLabelsWindow(documents::AddressLabelKind::kAgents, *m_ctx.reports,
                                                       m_ctx.prompt);
           });
         }},
        {"", "International Bill of Lading", "IntlBillofLading", G::any(), none},
        {"", "Flight Detail", "FlightDetail", G::any(), none},
        {"", "Departure Notice", "DepartureNotice", G::any(), none},
        {"", "Segregation", "Segregation", G::any(), none},
        {"", "Van Transfer", "VanTransfer", G::any(), none},
        {"", "Arrival Notice", "ArrivalNotice", G::any(), none},
        {"", "Customs Form 7509", "mnuForm7509", G::any(), none},
        {"", "Carrier Manifest", "mnuCarrierManifest", G::any(), none},
        {"", "Daily Delivery Manifest", "DailyDeliveryManifest1", G::any(), none},
        {"", "&Quotation", "Quotation1", G::any(), none}}},
      {"&Accounting",
       "Accounting1",
       {{"", "Cash &Receipts", "CashReceipts1", G::any(),
         [this] {
           // Modal windows like this one run through exec and are not tracked by showSingle; the
           // lock-invoiced option is read again at each opening.
           billing::PaymentsWindow(m_ctx.data, m_ctx.settings.options.yes(db::kOptLockInvoiced), this).exec();
         }},
        {"", "Cash Receipts &Journal", "CashReceiptsJournal1", G::any(),
         [this] { billing::CashJournalDialog(m_ctx.data, *m_ctx.reports, this).exec(); }},
        {"", "&Aging Report", "AgingReport1", G::any(),
         [this] { billing::AgingReportDialog(m_ctx.data, *m_ctx.reports, this).exec(); }},
        {"", "Journal &Entry Report", "JournalEntryReport1", G::any(),
         [this] {
           billing::JournalEntryDialog(m_ctx.data, *m_ctx.reports,
                                       billing::JournalEntryDialog::CashReceipts::kIncluded, this)
               .exec();
         }},
        {"", "Customer &Balances", "CustomerBalances1", G::atLeast(3).silent(),
         [this] {
           billing::LedgerDialog(m_ctx.data, *m_ctx.reports, billing::LedgerKind::kBalances, this).exec();
         }}}},
      {"&Reports",
       "Reports1",
       {{"", "Customer &Listing", "CustomerListing1", G::any(),
         [this] { parties::openCustomerListing(m_ctx.data, *m_ctx.reports, this); }},
        {"", "Customer &Ranking", "CustomerRanking1", G::any(), none},
        {"", "&Declared Value", "DeclaredValue1", G::any(), none},
        {"", "&P.O.D. Report", "PODReport1", G::any(), none},
        {"", "Carrier &Charges", "CarrierCharges1", G::any(), none},
        {"", "&Misc. Charges", "MiscCharges1", G::any(), none},
        {"", "C&ustom Reports", "CustomReports1", G::any(),
         [this] {
           showSingle("CustomReports1", [this] {
             return new documents::CustomReportsWindow(m_ctx.data, m_ctx.database, *m_ctx.reports,
                                                       m_ctx.prompt);
           });
         }},
        {"", "&Unfinished HAWBs", "UnfinishedHAWBs1", G::atLeast(3).silent(), none},
        {"", "Cost &Sheet", "CostSheet1", G::atLeast(3).silent(), none},
        {"", "Customer L&edgers", "CustomerLedgers1", G::atLeast(3).silent(),
         [this] {
           billing::LedgerDialog(m_ctx.data, *m_ctx.reports, billing::LedgerKind::kLedgers, this).exec();
         }},
        {"", "C&ommission Report", "CommissionReport1",
         G::atLeast(3).refusedWith("You are not authorized to access this report"), none},
        {"", "&Non POD'ed HAWBs", "NonPODedHAWBs1", G::any(), none},
        {"", drivers ? "Driver Lis&ting" : "Agent Lis&ting", "AgentListing1", G::any(),
         [this] {
           // The agent listing goes straight to the report runner, with no window of its own.
           m_ctx.reports->run(documents::agentListingRequest(m_ctx.reports->folders(), m_ctx.settings.name));
         }},
        {"", drivers ? "Driver P&ODs" : "Agent P&ODs", "AgentPODs1", G::any(), none},
        {"", drivers ? "Driver Acti&vity" : "Agent Acti&vity", "AgentActivity1", G::any(), none}}},
      {"&Warehouse",
       "Warehouse1",
       {{"", "&Parts", "Parts1", G::any(), none},
        {"", "Part &Listing", "PartListing1", G::any(), none},
        {"", "Part &History", "PartHistory1", G::any(), none},
        {"", "&Change / Delete Part #", "ChangePartNo1", G::any(),
         [this] { PartNumberWindow(m_ctx, this).exec(); }}}},
      {"&Utilities",
       "Utilities1",
       {{"", "&Setup", "Setup1", G::exactly(5).withPassword(),
         [this] {
           showSingle("Setup1", [this] {
             auto* setup = new SetupWindow(m_ctx);
             // After Setup reloads the settings, only two things are recomputed: the Accounting
             // menu's visibility (type 'B' shows it) and the company name and title. The
             // option-driven entries and the agent or driver labels stay as they were built.
             connect(setup, &SetupWindow::settingsReloaded, this, [this] {
               const bool accounting = m_ctx.settings.options.at(db::kOptAccountingType) == 'B';
               // This relies on the object name "Accounting1" that the loop below gives the menu;
               // findChild returns null for any other name.
               findChild<QMenu*>("Accounting1")->menuAction()->setVisible(accounting);
               showCompanyName();
             });
             return setup;
           });
         }},
        {"", "&Index", "Index1", G::atLeast(2), [this] { openIndexWindow(); }},
        {"", "&Backup Data", "BackupData1", G::atLeast(3),
         [this] {
           // Backup and Restore use the window names "BackupData" and "RestoreData", which differ
           // from their menu object names; each name gets its own single instance and its own
           // placement.
           showSingle("BackupData", [this] { return new BackupWindow(m_ctx, BackupWindow::Mode::kBackup); });
         }},
        {"", "&Restore Data", "RestoreData1", G::exactly(5).withPassword(),
         [this] {
           showSingle("RestoreData",
                      [this] { return new BackupWindow(m_ctx, BackupWindow::Mode::kRestore); });
         }},
        {"", "&Zip Code Lookup", "ZipCodeLookup1", G::any(),
         [this] {
           showSingle("ZipCodeLookup1", [this] { return new orders::ZipLookupWindow(m_ctx.data); });
         }},
        {"", "&Waybill Audit", "WaybillAudit1", G::any().withPassword(), none},
        {"", drivers ? "&Driver Charges Audit" : "&Agent Charges Audit", "AgentChargesAudit1",
         G::any().withPassword(), none},
        {"", "Accounting &Link", "AccountingLink1", G::exactly(5),
         [this] {
           showSingle("AccountingLink", [this] {
             return new billing::AccountingLinkWindow(m_ctx.data, *m_ctx.reports,
                                                      m_ctx.settings.options.yes(db::kOptAccountingByName));
           });
         }},
        {"", "Change &Order #", "ChangeOrder1", G::exactly(5),
         [this] {
           showSingle("ChangeOrder", [this] { return new ChangeOrderWindow(m_ctx, orderPicker()); });
         }},
        {"", "Change &Customer #", "ChangeCustomer1", G::exactly(5).silent(),
         [this] { KeyChangeWindow(m_ctx, db::customerRenumbering(), this).exec(); }},
        {"", drivers ? "Change &Driver #" : "Change &Agent #", "ChangeAgent1", G::any(),
         [this] { KeyChangeWindow(m_ctx, db::agentRenumbering(), this).exec(); }},
        {"", "Cop&y Order #", "CopyOrder1", G::any(),
         [this] { showSingle("CopyOrder", [this] { return new CopyOrderWindow(m_ctx, orderPicker()); }); }},
        {"", "&Delete Order #", "DeleteOrder1", G::exactly(5),
         [this] {
           // Delete Order is refused while the order form is open, before any window is created.
           if (m_orders->formOpen()) {
             m_ctx.prompt.warning("Please close the Waybill Input Form!");
             return;
           }
           showSingle("DeleteOrder", [this] { return new DeleteOrderWindow(m_ctx, orderPicker()); });
         }},
        {"", "Import from &Web", "ImportfromWeb1", G::atLeast(2), none},
        {"", "&Export to dbf/excel", "Exporttodbfexcel1", G::any(), none},
        {"", "Export/Import &Orders", "ExportImportOrders1", G::any(), none},
        {"", "&Update Database", "UpdateDatabase1", G::exactly(5).withPassword(),
         [this] { runUpdateDatabase(m_ctx, this); }},
        {"", "Admin &Tools", "AdminTools1", G::atLeast(1), [this] { openAdminTools(); }}}},
      {"&Window",
       "Window1",
       {{"", "&Tile", "Tile1", G::any(), [this] { m_mdi->tileSubWindows(); }},
        {"", "&Cascade", "Cascade1", G::any(), [this] { m_mdi->cascadeSubWindows(); }},
        {"", "Close &All", "CloseAll1", G::any(), [this] { m_windows->closeAll(); }}}},
      {"&Help",
       "Help1",
       {{"", "&User Manual", "UserManual1", G::any(), [this] { openUserManual(); }},
        {"", "&About", "About1", G::any(), [this] { openAbout(); }}}},
  };

  for (const MenuDef& m : menus) {
    QMenu* menu = menuBar()->addMenu(tr(m.title));
    menu->setObjectName(m.name);
    // Tooltips are made visible so a greyed entry shows why it is greyed.
    menu->setToolTipsVisible(true);  // a greyed entry says why
    for (const Entry& e : m.entries) addEntry(menu, e);
    // The same 'B' accounting-type test that the Setup reload uses later.
    if (std::string(m.name) == "Accounting1")
      menu->menuAction()->setVisible(opt.at(db::kOptAccountingType) == 'B');
  }
  // These options hide entries rather than disable them. The names must match the table above,
  // because entry() returns nullptr for unknown names. Load Confirmation and Quotation both follow
  // the quotation option.
  entry("Dispatching1")->setVisible(opt.yes(db::kOptDispatch));
  entry("BatchMode1")->setVisible(opt.yes(db::kOptBatchMode));
  entry("LoadConfirmation1")->setVisible(opt.yes(db::kOptQuotation));
  entry("Quotation1")->setVisible(opt.yes(db::kOptQuotation));
}

void MainWindow::buildToolBar() {
  m_toolBar = addToolBar(tr("Main"));
  m_toolBar->setObjectName("ToolBar1");
  const bool drivers = m_ctx.settings.options.yes(db::kOptDriversNotAgents);
  // Each button takes one of three paths: it mirrors a menu entry, it runs its own guarded opener,
  // or it stays a disabled placeholder.
  auto addButton = [this](const QString& text, const char* name, QAction* sameAs,
                          std::function<void()> open) {
    QAction* a = m_toolBar->addAction(text);
    a->setObjectName(name);
    m_entries[name] = a;
    // A mirrored button triggers its menu entry, so the entry's gate and opener run exactly as
    // they do from the menu.
    if (sameAs) {
      // The button follows its menu entry, greyed with it and for the same reason.
      auto follow = [a, sameAs] {
        a->setEnabled(sameAs->isEnabled());
        // When the entry is enabled, the tooltip is cleared so the button shows its own text.
        a->setToolTip(sameAs->isEnabled() ? QString() : sameAs->toolTip());
      };
      follow();
      // changed fires whenever the entry's enabled state or tips change, for example in showUser,
      // so the button keeps following it after start-up.
      connect(sameAs, &QAction::changed, a, follow);
      connect(a, &QAction::triggered, sameAs, &QAction::trigger);
    } else if (open) {
      connect(a, &QAction::triggered, this, ui::guarded(m_ctx.prompt, std::move(open)));
    } else {
      // Web Orders starts here and from then on is driven by checkWebOrders.
      a->setEnabled(false);
      a->setToolTip(tr("Not available in this version"));
    }
  };
  addButton(tr("Exit"), "btnExit", entry("Exit1"), {});
  addButton(tr("Orders"), "btnOrders", entry("EnterWaybills1"), {});
  addButton(tr("Customers"), "btnCustomers", entry("Customers1"), {});
  addButton(drivers ? tr("Drivers") : tr("Agents"), "btnAgents", entry("Agents1"), {});
  addButton(tr("Dispatch"), "btnDispatch", entry("Dispatching1"), {});
  addButton(tr("Web Orders"), "btnWebOrders", nullptr, {});
  addButton(tr("Zip Codes"), "btnZipCodes", entry("ZipCodeLookup1"), {});
  addButton(tr("Calculator"), "btnCalculator", nullptr, [this] { startCalculator(); });
  addButton(tr("Customers"), "btnCustomers2", entry("Customers1"), {});
  // Toolbar buttons take no focus: the box the user was in is still the focused one.
  using ui::EditCommand;
  for (auto [text, name, command] : {std::tuple{tr("Cut"), "btnCut", EditCommand::kCut},
                                     std::tuple{tr("Copy"), "btnCopy", EditCommand::kCopy},
                                     std::tuple{tr("Paste"), "btnPaste", EditCommand::kPaste}}) {
    // runEditCommand receives whichever widget QApplication reports as focused at the moment of
    // the click, which may be none.
    addButton(text, name, nullptr,
              [this, command] { ui::runEditCommand(command, QApplication::focusWidget(), m_ctx.prompt); });
  }
}

void MainWindow::checkWebOrders() {
  WebOrderWatch::Result r = WebOrderWatch::check(m_ctx.database);
  QAction* webOrders = entry("btnWebOrders");
  QAction* import = entry("ImportfromWeb1");
  // The button is enabled only when orders are waiting and Import from Web exists and is enabled.
  // For example, with 3 orders waiting and Import disabled, the button stays off and its tooltip
  // reads "Import from Web: " followed by the entry's tooltip.
  webOrders->setEnabled(r.waiting > 0 && import && import->isEnabled());
  if (import && !import->isEnabled())
    webOrders->setToolTip(tr("Import from Web: %1").arg(import->toolTip()));
  else
    webOrders->setToolTip(r.waiting > 0 ? QString() : tr("No web orders are waiting"));
  // While orders are waiting and the option is on, the sound plays at every check, once a minute.
  if (r.waiting > 0 && m_ctx.settings.options.yes(db::kOptDingOnWebOrder))
    WebOrderWatch::ding(fileInFolder(m_ctx.dataFolder, "new_order.wav"));
}

QMdiSubWindow* MainWindow::showSingle(const QString& name, const std::function<QWidget*()>& factory) {
  // wasOpen is read before show, so placement happens only for a window this call created; a
  // window already open keeps its place.
  const bool wasOpen = m_windows->isOpen(name);
  // The sub-window is the parent of the widget that show returns; if it is not a QMdiSubWindow,
  // the cast gives null and no placement is done.
  auto* sub = qobject_cast<QMdiSubWindow*>(m_windows->show(name, factory).parentWidget());
  // A new window opens where this user left it, or at the size its content asks for.
  if (!wasOpen && sub) ui::placeWindow(*sub, name, QString::fromStdString(m_ctx.data.user().name));
  return sub;
}

void MainWindow::openInvoices() {
  // The empty braces leave lastOrder empty unless the order form has a current order.
  billing::InvoiceContext invoices{m_ctx.data,
                                   *m_ctx.reports,
                                   m_ctx.settings.options,
                                   orderPicker(),
                                   {},
                                   m_ctx.settings.options.at(db::kOptCustomerSearch)};
  // "Order #" starts with the order the order form shows.
  if (engine::Cursor* hawb = m_ctx.data.openCursor("Hawb"); hawb && hawb->hasRecord())
    invoices.lastOrder = std::string(engine::trimmedView(hawb->asString("ORDER_NUM")));
  billing::openInvoices(invoices, this);
}

void MainWindow::openAdminTools() {
  // The administrator's tools repair tables this program holds open: they
  // run as Vantrel_Admin on this folder, and this program ends.
  QProcess admin;
  // The administrator's tools are looked for next to this executable.
  admin.setProgram(QCoreApplication::applicationDirPath() + "/Vantrel_Admin");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The data folder is passed in VANTREL_DATA, added on top of this process's own environment.
  environment.insert("VANTREL_DATA", m_ctx.dataFolder);
  admin.setProcessEnvironment(environment);
  // A detached start keeps the tools running after this window closes; if the start fails, the
  // window stays open.
  if (!admin.startDetached()) {
    m_ctx.prompt.error("The administrator's tools could not be started: " + admin.program().toStdString());
    return;
  }
  close();
}

void MainWindow::openIndexWindow() {
  IndexWindow dialog(m_ctx, this);
  dialog.exec();
}

void MainWindow::openAbout() {
  AboutBox about(m_ctx, this);
  about.exec();
}

void MainWindow::openUserManual() {
  if (!QDesktopServices::openUrl(QUrl(kSupportPage)))
    m_ctx.prompt.error(" Error Opening Manual. Internet connection required. Error # 1");
}

void MainWindow::startCalculator() {
  // When VANTREL_CALCULATOR is set, it replaces the built-in list; otherwise the programs are
  // tried in order and the first one that starts is used.
  QString program = qEnvironmentVariable("VANTREL_CALCULATOR");
  QStringList candidates = program.isEmpty() ? QStringList{"gnome-calculator", "kcalc", "galculator", "xcalc"}
                                             : QStringList{program};
  for (const QString& c : candidates)
    if (QProcess::startDetached(c, {})) return;
  // When none of them starts, the error lists every candidate that was tried.
  m_ctx.prompt.error(" Error Starting Calculator " + candidates.join(", ").toStdString());
}

}  // namespace vantrel::app
