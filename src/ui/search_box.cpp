/*
 * A line edit that drives incremental search on a DataSource's cursor. keyPressEvent edits the
 * text itself and calls search. search posts any pending edit and moves the cursor to the nearest
 * key: to the first record for an empty box, or to the last when nothing is at or after the key.
 * Edits that bypass the key handler reach search through textEdited.
 */
#include "ui/search_box.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "engine/cursor.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::ui {

IncrementalSearchBox::IncrementalSearchBox(DataSource& source, QWidget* parent)
    : QLineEdit(parent), m_source(source) {
  // Keys are handled below; this catches a paste or a word deleted with Ctrl.
  connect(this, &QLineEdit::textEdited, this, [this] { search(); });
}

void IncrementalSearchBox::changeOrder(std::string_view tag) {
  runGuarded(m_source.prompt(), [&] {
    m_source.post();
    m_source.cursor().setIndex(tag);
    m_source.cursor().first();
  });
  // clear does not emit textEdited, so emptying the box here does not search again.
  clear();
  setFocus(Qt::OtherFocusReason);
}

void IncrementalSearchBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (m_navigationTarget) {
        // To the widget that takes the target's focus (a grid's rows).
        QWidget* target = m_navigationTarget;
        while (target->focusProxy()) target = target->focusProxy();
        // A copy is sent rather than moving focus, so the box keeps the focus while the grid moves
        // its row.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(target, &copy);
        event->accept();
        return;
      }
      break;
    case Qt::Key_Escape:
      if (text().isEmpty()) {
        event->ignore();  // nothing to empty: the window's Cancel
        return;
      }
      clear();
      search();
      event->accept();
      return;
    case Qt::Key_Backspace:
      if (!text().isEmpty()) {
        // The last character is removed wherever the caret is, since the caret is kept at the end.
        setText(text().chopped(1));
        search();
      }
      event->accept();
      return;
    default:
      break;
  }
  const QString typed = event->text();
  bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && typed.size() == 1 && typed.at(0).isPrint()) {
    if (typed == QLatin1String("+")) {
      emit plusPressed();
    } else {
      // setText does not emit textEdited, so search is called here and runs once per key.
      setText(text() + (m_upperCase ? typed.toUpper() : typed));
      search();
    }
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void IncrementalSearchBox::search() {
  setCursorPosition(static_cast<int>(text().size()));
  if (m_searchWhen && !m_searchWhen(text())) return;
  const std::string key = text().toStdString();
  runGuarded(m_source.prompt(), [&] {
    m_source.post();
    engine::Cursor& cursor = m_source.cursor();
    if (key.empty()) {
      cursor.first();
      return;
    }
    cursor.findNearest({engine::Value(key)});
    if (!cursor.hasRecord()) cursor.last();
  });
}

}  // namespace vantrel::ui
