// "Chain-of-Custody Notes" (code "C") and "Carrier Notes" (code "A"): the
// order's one note of that code, and from it the customer's notification
// by e-mail ("&Email", "Delivery Email" to DEL_BOOTH) or text message.
// Each button closes the window; closing posts the note.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "dispatch/windows/notification_window.h"

class QPushButton;

namespace vantrel::ui {
class BoundMemo;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::dispatch {

class CustodyNotesWindow : public QDialog {
  Q_OBJECT

 public:
  // On the order in use. `emailOption` is option position 12: a blank
  // keeps the e-mail buttons hidden.
  CustodyNotesWindow(db::DataModule& data, char code, char emailOption, NotificationSettings notification,
                     QWidget* parent = nullptr);
  ~CustodyNotesWindow() override;

  void email();          // to the customer's EMAIL
  void deliveryEmail();  // to DEL_BOOTH
  void textMessage();    // to the customer's SMS_NUM
  void closeNote();      // "&Close"

  ui::BoundMemo* noteBox() const { return m_noteBox; }
  QPushButton* emailButton() const { return m_email; }
  QPushButton* deliveryEmailButton() const { return m_deliveryEmail; }

 private:
  void notify(const std::string& to);

  db::DataModule& m_data;
  NotificationSettings m_notification;
  std::unique_ptr<ui::DataSource> m_notes;
  std::string m_customerEmail;
  std::string m_customerText;
  ui::BoundMemo* m_noteBox = nullptr;
  QPushButton* m_email = nullptr;
  QPushButton* m_deliveryEmail = nullptr;
};

}  // namespace vantrel::dispatch
