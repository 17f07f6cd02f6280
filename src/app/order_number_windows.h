// The order-number utilities of the Utilities menu, each a child window
// that exists once: Change Order #, Copy Order # and Delete Order #. The
// order numbers are typed into plain upper-case boxes (at most 10
// characters); the rules and every message are in db/order_renumbering.h
// and db/order_deletion.h.
#pragma once

#include <QWidget>

#include "app/app_context.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel::app {

class ChangeOrderWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ChangeOrderWindow(AppContext& context, QWidget* parent = nullptr);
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
  explicit CopyOrderWindow(AppContext& context, QWidget* parent = nullptr);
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
  explicit DeleteOrderWindow(AppContext& context, QWidget* parent = nullptr);
  // What OK does; returns whether the order was deleted.
  bool remove();

 private:
  AppContext& m_ctx;
  QLineEdit* m_number;
};

// Closes a child window: its MDI frame when it has one.
void closeChildWindow(QWidget& window);

}  // namespace vantrel::app
