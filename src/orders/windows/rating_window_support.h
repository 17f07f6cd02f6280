// What the rating windows share: a data source on the order in use (the
// Hawb cursor, held for the window's life, money fields in money format),
// an action run when the user leaves a box, and the lock look of boxes that
// are not bound to a field (read-only, blue text).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "orders/windows/order_context.h"
#include "ui/data_source.h"

class QWidget;

namespace vantrel::ui {
class BoundControl;
}

namespace vantrel::orders {

std::unique_ptr<ui::DataSource> orderSource(OrderContext& ctx);

// The path of a file in the data folder, its name matched without regard
// to case; empty when there is no such file.
std::string existingDataFile(db::DataModule& data, const std::string& name);

// Runs `action` (errors shown through the prompt) after `box` lost the
// focus, once the box itself has handled the loss. When `bound` is given
// and its text could not be written into the record, the action is skipped:
// the box has shown its error and takes the focus back.
void onLeave(QWidget* box, ui::Prompt& prompt, std::function<void()> action,
             ui::BoundControl* bound = nullptr);

// The lock rule's look for a box that is not bound to a field.
void setBoxLocked(QWidget* box, bool locked);

}  // namespace vantrel::orders
