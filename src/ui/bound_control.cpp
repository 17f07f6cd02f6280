#include "ui/bound_control.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "engine/error.h"
#include "engine/text.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::ui {

namespace {

// The wheel over a control the user has not focused belongs to the form
// around it: the control never sees it, and it goes up the parents to the
// first that scrolls (handed on here, as Qt hands on only the wheel that
// comes from the window system).
class WheelGuard : public QObject {
 public:
  explicit WheelGuard(QWidget* control) : QObject(control), m_control(control) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel || m_control->hasFocus()) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* parent = m_control->parentWidget(); parent;
         parent = parent->isWindow() ? nullptr : parent->parentWidget()) {
      QWheelEvent passed(parent->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                         wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                         wheel->phase(), wheel->inverted(), wheel->source());
      passed.ignore();
      QCoreApplication::sendEvent(parent, &passed);
      if (passed.isAccepted()) break;
    }
    event->accept();
    return true;
  }

 private:
  QWidget* m_control;
};

QString withoutMnemonic(QString text) {
  text.replace(QLatin1String("&&"), QChar(0x1));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x1), QLatin1Char('&'));
  text = text.trimmed();
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}

}  // namespace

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
  // Focus by click or key only: a wheel turned over the form must not pick a control.
  if (m_widget->focusPolicy() == Qt::WheelFocus) m_widget->setFocusPolicy(Qt::StrongFocus);
  auto* guard = new WheelGuard(m_widget);
  m_widget->installEventFilter(guard);
  // A scrolled box (the memo) receives the wheel in its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(m_widget)) area->viewport()->installEventFilter(guard);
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

QString BoundControl::caption() const {
  if (QWidget* parent = m_widget->parentWidget()) {
    if (auto* form = qobject_cast<QFormLayout*>(parent->layout())) {
      if (auto* label = qobject_cast<QLabel*>(form->labelForField(m_widget))) {
        QString text = withoutMnemonic(label->text());
        if (!text.isEmpty()) return text;
      }
    }
  }
  for (QLabel* label : m_widget->window()->findChildren<QLabel*>()) {
    if (label->buddy() != m_widget) continue;
    QString text = withoutMnemonic(label->text());
    if (!text.isEmpty()) return text;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(m_widget)) {
    QString text = withoutMnemonic(button->text());
    if (!text.isEmpty()) return text;
  }
  return QString::fromStdString(m_fieldName);
}

bool BoundControl::startChange() {
  if (m_locked && m_source) emit m_source->lockedChangeRefused(m_fieldName);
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
  runGuarded(m_source->prompt(), [this] { writePending(); });
}

void BoundControl::storeTypedText(const std::string& text) {
  storeTyped(boundCursor(), m_field, caption().toStdString(), text);
}

void BoundControl::writePending() {
  if (!m_modified) return;
  try {
    writeValue();
  } catch (const std::exception& e) {
    // Leaving the box, the window's own write on leaving it, its post, and
    // the box it left when the focus comes back all meet the same refused
    // text: the user hears of it once, until the focus is back here.
    if (!m_refusalTold) {
      m_refusalTold = true;
      m_source->prompt().error(e.what());
      QTimer::singleShot(0, m_widget, [this] {
        if (!m_widget->hasFocus()) m_widget->setFocus(Qt::OtherFocusReason);
        m_refusalTold = false;
      });
    }
    throw engine::AbortOperation{};
  }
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
      return engine::sameName(name, control->fieldName());
    });
    if (!excepted) control->setLocked(locked);
  }
}

}  // namespace vantrel::ui
