// IncrementalSearchBox: the search box of the search windows. On each key
// a letter or digit is appended, Backspace removes the last character, "+"
// is swallowed (the window may take it as "Add"), Escape empties the box;
// then the cursor moves to the first record whose key under the current
// index is at or after the text (nearest key), or to the last record when
// none is. Other characters (blank, punctuation) are appended as well, so
// names and phone numbers can be typed. The caret stays at the end. Up,
// Down, Page Up and Page Down go to the grid beside the box.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <string_view>

namespace vantrel::ui {

class DataSource;

class IncrementalSearchBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit IncrementalSearchBox(DataSource& source, QWidget* parent = nullptr);

  // Typed letters become upper case (key fields typed by users are upper case).
  void setUpperCase(bool upperCase) { m_upperCase = upperCase; }
  // Where Up, Down, Page Up and Page Down go (usually the grid; its focus proxy gets them).
  void setNavigationTarget(QWidget* target) { m_navigationTarget = target; }
  // A new sort order: sets the index, goes to the first record, empties the box and focuses it.
  void changeOrder(std::string_view tag);
  // When set, the cursor moves only for a text it accepts (a date order
  // searches only on a full date or an empty box).
  void setSearchWhen(std::function<bool(const QString& text)> when) { m_searchWhen = std::move(when); }

 signals:
  void plusPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void search();

  DataSource& m_source;
  QPointer<QWidget> m_navigationTarget;
  bool m_upperCase = false;
  std::function<bool(const QString&)> m_searchWhen;
};

}  // namespace vantrel::ui
