/*
 * Each opener runs a modal window on the stack with settings for the data module's folder. Order
 * notes open the custody detail when chainOfCustody is set and otherwise the 'C' notes. Carrier
 * notes use 'A' with the carrier context, so no recipient is proposed.
 */
#include "dispatch/windows/order_notes_openers.h"

#include "dispatch/windows/custody_detail_window.h"
#include "dispatch/windows/custody_notes_window.h"

namespace vantrel::dispatch {

void openOrderNotes(db::DataModule& data, const orders::OrderOptions& options, QWidget* parent) {
  if (options.chainOfCustody) {
    CustodyDetailWindow(data, notificationSettings(data, {}), parent).exec();
    return;
  }
  CustodyNotesWindow(data, 'C', options.emailNotification, notificationSettings(data, {}), parent).exec();
}

void openCarrierNotes(db::DataModule& data, const orders::OrderOptions& options, QWidget* parent) {
  CustodyNotesWindow(data, 'A', options.emailNotification,
                     notificationSettings(data, {}, NotesContext::kCarrier), parent)
      .exec();
}

void afterStatusChange(db::DataModule& data, const orders::OrderOptions& options,
                       orders::StatusChangeAction action, const std::string& previousStatus,
                       QWidget* parent) {
  // Only this path passes a previous status, which the notification's status line then shows.
  if (action == orders::StatusChangeAction::kNothing) return;
  CustodyNotesWindow(data, 'C', options.emailNotification, notificationSettings(data, previousStatus), parent)
      .exec();
}

}  // namespace vantrel::dispatch
