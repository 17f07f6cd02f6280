// RecordNavigator: the row of buttons that moves and changes the record of
// a DataSource: first, prior, next, last, insert, delete (after "Delete
// record?"), edit, post, cancel, refresh. Each window chooses its buttons.
// A move posts a pending edit first. A window can take over a button
// (the customer window's Post runs its save step) and hears about every
// button after its action ran. Buttons are enabled as the state allows:
// moves while a record exists, post and cancel while editing. Errors are
// shown through the source's prompt. The buttons take no focus, so a
// form's tab order is not interrupted.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QToolButton;

namespace vantrel::ui {

class DataSource;

enum class NavigatorButton {
  kFirst,
  kPrior,
  kNext,
  kLast,
  kInsert,
  kDelete,
  kEdit,
  kPost,
  kCancel,
  kRefresh
};

class RecordNavigator : public QWidget {
  Q_OBJECT

 public:
  static std::vector<NavigatorButton> allButtons();

  RecordNavigator(DataSource& source, std::vector<NavigatorButton> buttons = allButtons(),
                  QWidget* parent = nullptr);

  // Runs `action` instead of the button's own action.
  void setAction(NavigatorButton button, std::function<void()> action);
  // The button, or nullptr when this navigator does not show it.
  QToolButton* button(NavigatorButton button) const;
  // Presses a button as a click would (used by window shortcuts such as Alt+I).
  void press(NavigatorButton button);

  static constexpr const char* kDeleteQuestion = "Delete record?";

 signals:
  // After a button's action ran without an error.
  void pressed(NavigatorButton button);

 private:
  void runDefault(NavigatorButton button);
  void updateButtons();

  DataSource& m_source;
  std::map<NavigatorButton, QToolButton*> m_buttons;
  std::map<NavigatorButton, std::function<void()>> m_actions;
};

}  // namespace vantrel::ui
