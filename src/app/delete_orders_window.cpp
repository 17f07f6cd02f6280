/*
 * Asks for a cut-off date and, on OK, passes it to db::deleteOrdersBefore on a connection opened
 * from the folder path given at construction. The date starts at 1 January of the current year.
 * Cancel is the default button, so the default action closes without deleting. The OK handler is
 * wrapped by ui::guarded with the prompt, and the dialog is accepted only when run() returns true.
 */
#include "app/delete_orders_window.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/key_line_edit.h"
#include "db/data_folder_database.h"
#include "db/order_deletion.h"

namespace vantrel::app {

DeleteOrdersWindow::DeleteOrdersWindow(QString dataFolder, ui::Prompt& prompt, QWidget* parent)
    : QDialog(parent), m_folder(std::move(dataFolder)), m_prompt(prompt) {
  setObjectName("frmDeleteOrders");
  setWindowTitle(tr("Delete Orders"));
  auto* layout = new QVBoxLayout(this);
  auto* notice =
      new QLabel(tr("\nDelete orders older than a specified date \nSAVE OLD ORDERS TO HISTORY FOLDER FIRST\n"
                    "THIS PROCESS CANNOT BE UNDONE"),
                 this);
  notice->setAlignment(Qt::AlignCenter);
  layout->addWidget(notice);
  auto* form = new QFormLayout;
  // Starts at 1 January of the current year; setDate lets a caller put in another date.
  m_date = new QDateEdit(QDate(QDate::currentDate().year(), 1, 1), this);
  m_date->setObjectName("dtpOlderThan");
  m_date->setDisplayFormat("MM/dd/yyyy");
  m_date->setCalendarPopup(true);
  form->addRow(tr("Delete orders older than"), m_date);
  layout->addLayout(form);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("OKBtn");
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("CancelBtn");
  cancel->setDefault(true);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, ui::guarded(m_prompt, [this] {
            if (run()) accept();
          }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DeleteOrdersWindow::setDate(const QDate& date) { m_date->setDate(date); }

bool DeleteOrdersWindow::run() {
  const QDate d = m_date->date();
  WaitCursor wait;
  // Each OK opens a new connection, which goes out of scope when run() returns.
  auto own = db::openDataFolder(m_folder.toStdString());
  // The engine date is built from the widget's year, month and day.
  return db::deleteOrdersBefore(*own, m_prompt, engine::Date::fromYmd(d.year(), d.month(), d.day()));
}

}  // namespace vantrel::app
