// GuiPrompt: the Prompt of the running program, with Qt message boxes and
// input dialogs. Boxes are modal to the active window (or the given
// parent) and carry the program's name when no title is given. In a
// question, Enter presses the chosen default button; Escape and closing
// the box answer Cancel or No when offered. Confirmations go to the handler
// the main window installs (its status bar); before there is one they are
// dropped, as nobody would see them.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/prompt.h"

namespace vantrel::ui {

class GuiPrompt : public Prompt {
 public:
  // Without a parent the boxes belong to the active window.
  explicit GuiPrompt(QWidget* parent = nullptr);

  void message(Icon icon, std::string_view text, std::string_view title = {}) override;
  Button ask(const Question& question) override;
  std::optional<std::string> askText(std::string_view question, std::string_view initial = {},
                                     std::string_view title = {}) override;
  void notify(std::string_view text) override;

  void setNoticeHandler(std::function<void(const QString&)> handler) { m_notices = std::move(handler); }

 private:
  QWidget* parentWidget() const;

  QPointer<QWidget> m_parent;
  std::function<void(const QString&)> m_notices;
};

}  // namespace vantrel::ui
