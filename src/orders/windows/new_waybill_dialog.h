// The "New Waybill" dialog: asks for the number of a new order and, for
// orders, proposes the next number of the company's order counter, drawn
// when the dialog opens so that desktops adding orders at the same time get
// different proposals. Cancel gives the drawn number back unless another
// desktop drew since. Under the master waybill label it only asks: the
// counter and the session are left alone.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;

namespace vantrel::orders {

struct OrderContext;

class NewWaybillDialog : public QDialog {
  Q_OBJECT

 public:
  struct Setup {
    bool masterWaybill = false;  // "Enter New Master Waybill Number": nothing drawn, counter untouched
    bool dispatchOpen = false;   // the dispatch tracking details are open: draw and propose "DPCH" + number
    bool masterChargesOpen = false;  // the master waybill charges window is open: counter untouched
  };

  static constexpr const char* kOrderLabel = "Enter New Waybill Number";
  static constexpr const char* kMasterWaybillLabel = "Enter New Master Waybill Number";
  static constexpr const char* kDispatchPrefix = "DPCH";

  NewWaybillDialog(OrderContext& context, Setup setup, QWidget* parent = nullptr);

  // Draws the proposal (done by exec() when not called before). False when
  // the counter could not be drawn; the failure has been shown.
  bool prepare();
  int exec() override;

  // OK: sets the counter from the box when it holds a different whole number.
  void accept() override;
  // Cancel: gives the drawn number back when nobody drew since.
  void reject() override;

  QLineEdit* numberBox() const { return m_box; }
  QLabel* label() const { return m_label; }
  // After OK: the box's text trimmed; orderNumber() pads and cuts it to 10.
  std::string text() const;
  std::string orderNumber() const;

 private:
  OrderContext& m_context;
  Setup m_setup;
  bool m_prepared = false;
  // The number drawn for an order proposed without the dispatch prefix; 0 otherwise.
  int64_t m_drawn = 0;
  QLabel* m_label = nullptr;
  QLineEdit* m_box = nullptr;
};

}  // namespace vantrel::orders
