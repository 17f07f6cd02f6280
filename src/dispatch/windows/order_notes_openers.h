// What the order forms open from this area: the order-notes "Details"
// (the chain-of-custody detail with stamps on, otherwise the notes), the
// carrier notes, and the window that follows a status change.
#pragma once

#include <string>

#include "orders/order_field_rules.h"
#include "orders/order_options.h"

class QWidget;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::dispatch {

void openOrderNotes(db::DataModule& data, const orders::OrderOptions& options, QWidget* parent);
void openCarrierNotes(db::DataModule& data, const orders::OrderOptions& options, QWidget* parent);
// The full order form's status list closed up with this result: the
// chain-of-custody notes follow, offering the customer's notification.
void afterStatusChange(db::DataModule& data, const orders::OrderOptions& options,
                       orders::StatusChangeAction action, const std::string& previousStatus, QWidget* parent);

}  // namespace vantrel::dispatch
