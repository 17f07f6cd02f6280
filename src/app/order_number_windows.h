// The order-number utilities of the Utilities menu, each a child window
// that exists once: Change Order #, Copy Order # and Delete Order #. The
// order numbers are typed into upper-case boxes (at most 10 characters)
// or chosen with the order search beside them; the rules and every message are in db/order_renumbering.h
// and db/order_deletion.h.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/app_context.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel::app {

// Runs the order search as a picker; the chosen number, or nothing.
using OrderPicker = std::function<std::optional<std::string>(QWidget* parent)>;

class ChangeOrderWindow : public QWidget {
  Q_OBJECT

 public:
  // pick: the search button beside the order box; none when empty.
  explicit ChangeOrderWindow(AppContext& context, OrderPicker pick = {}, QWidget* parent = nullptr);
  // What OK does; returns whether the number was changed.
  bool change();

 private:
  AppContext& m_ctx;
  QLineEdit* m_old;
  QLineEdit* m_new;
};

class CopyOrderWindow : public QWidget {
  Q_OBJECT

 public:
  // pick: the search button beside the order box; none when empty.
  explicit CopyOrderWindow(AppContext& context, OrderPicker pick = {}, QWidget* parent = nullptr);
  // What OK does; returns whether the order was copied.
  bool copy();
  QString lastCopy() const;  // the status bar: "100 ---> 200"

 private:
  AppContext& m_ctx;
  QLineEdit* m_source;
  QLineEdit* m_new;
  QLabel* m_lastCopy;
};

class DeleteOrderWindow : public QWidget {
  Q_OBJECT

 public:
  // pick: the search button beside the order box; none when empty.
  explicit DeleteOrderWindow(AppContext& context, OrderPicker pick = {}, QWidget* parent = nullptr);
  // What OK does; returns whether the order was deleted.
  bool remove();

 private:
  AppContext& m_ctx;
  QLineEdit* m_number;
};

}  // namespace vantrel::app
