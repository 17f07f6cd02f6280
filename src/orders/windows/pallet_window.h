// "Pallet Pricing": the pallet price notes of the data folder's pallet.txt,
// shown beside the order form in a window of its own (not modal), placed
// 100 pixels from the top and 20 pixels from the right edge of the main
// window.
#pragma once

#include <QWidget>

#include "orders/windows/order_context.h"

class QPlainTextEdit;

namespace vantrel::orders {

class PalletWindow : public QWidget {
  Q_OBJECT

 public:
  // `parent` is any widget of the main window, or null.
  PalletWindow(OrderContext& ctx, bool locked, QWidget* parent = nullptr);

  QPlainTextEdit* notes() const { return m_notes; }

  static constexpr const char* kFileName = "pallet.txt";

 private:
  QPlainTextEdit* m_notes = nullptr;
};

}  // namespace vantrel::orders
