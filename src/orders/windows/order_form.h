// The order form ("Waybill Input Form"): every field of the order in use
// (the current record of the data module's Hawb cursor) in groups on one
// scrolling page, the lock rule, the rules run on leaving fields, the
// buttons and the keys. Buttons that open windows of other areas are
// plugged in with setOpener(); without an opener such a button stays
// disabled. One form exists at a time; it deletes itself when closed.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orders/order_field_rules.h"
#include "orders/order_form_state.h"
#include "orders/order_lock_rule.h"
#include "orders/windows/order_context.h"
#include "ui/cursor_lease.h"

class QAbstractButton;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QUrl;

namespace vantrel::ui {
class BoundControl;
class BoundForm;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::orders {

struct OrderFormGroup;

class OrderForm : public QWidget {
  Q_OBJECT

 public:
  // Acquires the tables the form works with and applies the options; the
  // order in use is the Hawb cursor's current record. Sets session.formOpen.
  explicit OrderForm(OrderContext& context, QWidget* parent = nullptr);
  ~OrderForm() override;

  // The action of a button that opens a window of another area (and of
  // Select: the order search with its new-order flow). An empty function
  // takes the opener away again.
  void setOpener(OrderFormButton button, std::function<void()> opener);
  // Where a status change leads (the chain-of-custody or notice window);
  // the handler learns the status the order had before.
  using StatusChangeHandler = std::function<void(StatusChangeAction, const std::string& previous)>;
  void setStatusChangeHandler(StatusChangeHandler handler);
  // The map service, as "https://host" (the form adds "/maps").
  void setMapsBase(std::string base);
  // Opens web addresses and files on the desktop; the default is the
  // desktop's own opener. Returns false when the desktop refused.
  void setDesktopOpener(std::function<bool(const QUrl&)> opener);

  // What the order search and the host call.
  void checkInvoiced();  // the lock rule on the current order
  void orderChosen();    // another order became current through the search
  void orderAdded();     // a new order was appended and became current
  // The steps of the form becoming active; the host calls it when the
  // form's sub-window is activated (the form calls it on its own activation).
  void becameActive();

  // Button actions.
  void press(OrderFormButton button);
  void recalculateManually();
  void select();

  // State and parts, for the host and tests.
  bool isLocked() const { return m_locked; }
  bool explicitEdit() const { return m_explicitEdit; }
  engine::Cursor& order() const;
  ui::DataSource& source() const { return *m_source; }
  QWidget* fieldWidget(std::string_view field) const;
  ui::BoundControl* control(std::string_view field) const;
  QLabel* fieldLabel(std::string_view field) const;
  QPushButton* button(OrderFormButton button) const;
  ui::RecordNavigator* navigator() const { return m_navigator; }
  QScrollArea* scrollArea() const { return m_scroll; }
  // The whole width of the page, so that both columns of groups show; the
  // main window's area cuts the height, and the page scrolls.
  QSize sizeHint() const override;
  QLabel* lockedLabel() const { return m_lockedLabel; }
  QLabel* exportedLabel() const { return m_exportedLabel; }
  QLabel* paidLabel() const { return m_paidLabel; }
  QLabel* customerFlag() const { return m_customerFlag; }

  static constexpr const char* kCannotEdit = "Cannot edit this waybill at this time.";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The form became active again because a box or dialog of its own closed.
  bool backFromOwnWindow() const;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildGroups(QWidget* page);
  QGroupBox* buildGroup(const OrderFormGroup& group, QWidget* page);
  QPushButton* addButton(OrderFormButton id, const QString& caption, const QString& hint, QWidget* parent);
  void installWindowOpeners();
  void tellWindowsTheLock();
  void applyOptions();
  void watchControls();

  void fieldLeft(const std::string& field, QWidget* next);
  void fieldEntered(const std::string& field);
  bool keyPressed(QWidget* control, QKeyEvent* key);
  void statusChosen();

  void applyLock(const OrderLock& lock);
  void updateButtons();
  bool buttonAvailable(OrderFormButton button) const;
  void applyAuditSections();
  void applyCarrierCaptions();
  void updateCustomerFlag();
  void colourDetailButtons();
  void updateTransferNames();
  void updateMiscHints();
  void focusLater(std::string_view field);
  void focusLater(QWidget* widget);

  bool recalc();
  bool beginEdit();
  void navigatorEdit();
  void afterNavigator();
  void pageKey(bool up);
  void pressF2();

  void customerSearch(AddressBlock block);
  void agentSearch(AgentSlot slot);
  void payAgent(AgentRole role);
  void openMap(OrderFormButton which);
  void openRateSheet();
  void mwbInput();
  void dimensionsInput();
  void rateDetails();
  void runOpener(OrderFormButton button);
  bool openOnDesktop(const QUrl& url);

  OrderContext& m_context;
  std::unique_ptr<ui::DataSource> m_source;
  std::vector<ui::CursorLease> m_leases;
  engine::Cursor* m_customers = nullptr;
  engine::Cursor* m_agents = nullptr;
  engine::Cursor* m_company = nullptr;
  engine::Cursor* m_masters = nullptr;
  engine::Cursor* m_masterLines = nullptr;
  engine::Cursor* m_zips = nullptr;
  engine::Cursor* m_notes = nullptr;
  engine::Cursor* m_shipTo = nullptr;
  engine::Cursor* m_custody = nullptr;

  std::vector<ui::BoundForm*> m_forms;
  std::map<QWidget*, std::string> m_fieldOf;  // bound widget -> upper-case field name
  QWidget* m_ratingGroup = nullptr;
  QScrollArea* m_scroll = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
  std::map<OrderFormButton, QPushButton*> m_buttons;
  std::map<OrderFormButton, std::function<void()>> m_openers;
  StatusChangeHandler m_statusHandler;
  std::function<bool(const QUrl&)> m_desktopOpener;
  std::string m_mapsBase = "https://maps.google.com";
  QPointer<QWidget> m_wentTo;  // the window that became active when the form stopped being active
  bool m_activating = false;
  QPointer<QWidget> m_pallets;  // the non-modal windows, while open
  QPointer<QWidget> m_carriers;

  QLabel* m_lockedLabel = nullptr;
  QLabel* m_exportedLabel = nullptr;
  QLabel* m_paidLabel = nullptr;
  QLabel* m_profitLabel = nullptr;
  QLabel* m_customerFlag = nullptr;
  QTimer* m_flagBlink = nullptr;
  QLabel* m_transferFromName = nullptr;
  QLabel* m_transferToName = nullptr;

  OrderLock m_lock;
  bool m_locked = false;
  std::string m_lockToldFor;  // the order whose lock the user has been told of
  bool m_explicitEdit = false;
  bool m_closing = false;
  std::string m_statusOnEntry;
  std::string m_masterOnEntry;
  SignOff m_signOff;
  std::string m_signOffOrder;  // the order the sign-off state belongs to
};

}  // namespace vantrel::orders
