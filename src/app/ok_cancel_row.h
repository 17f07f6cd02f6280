// The OK / Cancel row under the small maintenance windows: OK runs its
// action guarded (errors go to the prompt), Cancel runs what the window
// does to close.
#pragma once

#include <QString>
#include <functional>

#include "ui/prompt.h"

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vantrel::app {

QPushButton* addOkCancelRow(QWidget& window, QVBoxLayout& layout, const QString& okText, ui::Prompt& prompt,
                            std::function<void()> ok, std::function<void()> cancel);

}  // namespace vantrel::app
