#include "ui/bound_control.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "engine/error.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::ui {

BoundControl::BoundControl(QWidget* self, DataSource& source, std::string fieldName)
    : m_widget(self), m_source(&source), m_fieldName(std::move(fieldName)) {
  m_fieldIndex = source.cursor().fieldIndex(m_fieldName);
  if (m_fieldIndex < 0) {
    throw engine::Error(engine::ErrorCode::kFieldNotFound,
                        "Field " + m_fieldName + " not found in " + source.cursor().tableName());
  }
  m_field = source.cursor().field(m_fieldIndex);
}

BoundControl::~BoundControl() {
  if (m_source) m_source->detach(this);
}

void BoundControl::bind() {
  m_source->attach(this);
  QObject::connect(m_source, &DataSource::changed, m_widget,
                   [this](engine::CursorEvent event) { cursorChanged(event); });
  applyReadOnly(!canChange());
  refresh();
}

void BoundControl::setLocked(bool locked) {
  m_locked = locked;
  if (locked) {
    QPalette palette = m_widget->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      palette.setColor(role, Qt::blue);
    m_widget->setPalette(palette);
  } else {
    m_widget->setPalette(QPalette());
  }
  applyReadOnly(!canChange());
}

bool BoundControl::canChange() const { return !m_locked && m_source && !m_source->cursor().isReadOnly(); }

engine::Value BoundControl::value() const {
  if (!m_source) return {};
  engine::Cursor& c = m_source->cursor();
  if (c.state() == engine::CursorState::kBrowse && !c.hasRecord()) return {};
  return c.value(m_fieldIndex);
}

bool BoundControl::startChange() {
  if (!canChange()) return false;
  return m_source->beginTyping();
}

void BoundControl::refresh() {
  m_showing = true;
  showValue();
  m_showing = false;
  m_modified = false;
}

void BoundControl::commit() {
  if (!m_modified || !m_source) return;
  if (runGuarded(m_source->prompt(), [this] { writePending(); })) return;
  QTimer::singleShot(0, m_widget, [w = m_widget] { w->setFocus(Qt::OtherFocusReason); });
}

void BoundControl::writePending() {
  if (!m_modified) return;
  writeValue();
  refresh();
}

void BoundControl::sourceGone() {
  m_source = nullptr;
  applyReadOnly(true);
}

void BoundControl::cursorChanged(engine::CursorEvent event) {
  // A field set elsewhere must not wipe what the user is typing here.
  if (event == engine::CursorEvent::kFieldChanged && m_modified) return;
  refresh();
}

bool BoundControl::isChangingKey(const QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
      event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
      event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord) ||
      event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfLine))
    return true;
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  return !text.isEmpty() && text.at(0).isPrint();
}

void setControlsLocked(QWidget& root, bool locked, const std::vector<std::string>& except) {
  for (QWidget* child : root.findChildren<QWidget*>()) {
    auto* control = dynamic_cast<BoundControl*>(child);
    if (!control) continue;
    bool excepted = std::any_of(except.begin(), except.end(), [&](const std::string& name) {
      return sameFieldName(name, control->fieldName());
    });
    if (!excepted) control->setLocked(locked);
  }
}

}  // namespace vantrel::ui
