/*
 * Binds a check box and a drop-down to a single cursor field through BoundControl. A user change
 * follows a fixed order: startChange (which can refuse, and reports a locked field), then set the
 * widget, markPending, and commit, which writes through writeValue. showValue goes the other way,
 * from the field to the widget, whenever refresh runs. The drop-down lists meanings and stores
 * codes, finding the entry by the field's display text. While the field can't change, the
 * drop-down swallows the keys, wheel and popup that would pick another entry, yet still calls
 * startChange so the window can say why.
 */
#include "ui/bound_choices.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include "ui/field_text.h"

namespace vantrel::ui {

// --- BoundCheckBox ---

BoundCheckBox::BoundCheckBox(DataSource& source, std::string fieldName, const QString& text, QWidget* parent)
    : QCheckBox(text, parent), BoundControl(this, source, std::move(fieldName)) {
  bind();
}

void BoundCheckBox::nextCheckState() {
  // The target state comes from what the user saw before the change is started. If startChange
  // refuses, the box keeps its stored state.
  bool wanted = !isChecked();
  if (!startChange()) return;
  setChecked(wanted);
  markPending();
  commit();
}

void BoundCheckBox::showValue() {
  engine::Value v = value();
  // A null field shows as unchecked.
  setChecked(!v.isNull() && v.logical());
}

// Only true or false is written, so a null field holds a logical value after its first change.
void BoundCheckBox::writeValue() { boundCursor().setBool(fieldName(), isChecked()); }

// --- BoundLookupCombo ---

BoundLookupCombo::BoundLookupCombo(DataSource& source, std::string fieldName, LookupList lookup,
                                   QWidget* parent)
    : QComboBox(parent), BoundControl(this, source, std::move(fieldName)), m_lookup(std::move(lookup)) {
  // As wide as its longest entry, never stretched by the layout.
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  fillItems();
  // activated fires only for a pick by the user, never for setCurrentIndex, so showValue does not
  // loop back into chosenByUser.
  connect(this, &QComboBox::activated, this, [this](int index) { chosenByUser(index); });
  bind();
}

void BoundLookupCombo::setLookup(LookupList lookup) {
  m_lookup = std::move(lookup);
  // Refilling and then refreshing shows the field's code in the new list. refresh also clears the
  // pending flag, so an unwritten pick is dropped.
  fillItems();
  refresh();
}

void BoundLookupCombo::fillItems() {
  // Blocking signals keeps other listeners from seeing the entries go and come back during the
  // refill.
  const QSignalBlocker blocker(this);
  clear();
  for (const LookupItem& item : m_lookup.items())
    addItem(QString::fromStdString(item.meaning), QString::fromStdString(item.value));
}

void BoundLookupCombo::showPopup() {
  if (canChange()) {
    QComboBox::showPopup();
  } else {
    // canChange is false here, so startChange refuses; on a locked field it first emits
    // lockedChangeRefused.
    startChange();  // refused: lets the window say why
  }
}

void BoundLookupCombo::keyPressEvent(QKeyEvent* event) {
  // Read-only: keys that would pick another entry do nothing; Tab, Enter and
  // Escape still reach the window.
  if (!canChange()) {
    switch (event->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
        // Ignored keys travel on to the window, so tabbing out, Enter and Escape still work.
        event->ignore();
        return;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        startChange();  // refused: lets the window say why
        event->accept();
        return;
      default:
        // Only printable text, which would jump to a matching entry, reports the refusal; other
        // keys are swallowed without a word.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) startChange();
        event->accept();
        return;
    }
  }
  QComboBox::keyPressEvent(event);
}

void BoundLookupCombo::wheelEvent(QWheelEvent* event) {
  if (!canChange()) {
    // An ignored wheel event goes on to the parent instead of changing the entry.
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

void BoundLookupCombo::chosenByUser(int index) {
  // No change is taken while the field is being shown.
  if (isShowing()) return;
  // Picking the entry that is already stored changes nothing and takes no lock.
  std::optional<size_t> stored = m_lookup.find(ui::displayText(field(), value(), false));
  // For example, with the stored code at index 2, picking entry 2 again with nothing pending
  // returns before startChange.
  if (stored && static_cast<int>(*stored) == index && !hasPendingChange()) return;
  if (!startChange()) {
    // On refusal, refresh puts the stored entry back in place of the user's pick.
    refresh();
    return;
  }
  setCurrentIndex(index);
  markPending();
  commit();
}

void BoundLookupCombo::showValue() {
  engine::Value v = value();
  std::optional<size_t> at = m_lookup.find(ui::displayText(field(), v, false));
  // A code missing from the list shows as a blank entry (index -1).
  setCurrentIndex(at ? static_cast<int>(*at) : -1);
}

void BoundLookupCombo::writeValue() {
  int index = currentIndex();
  if (index < 0) {
    // A blank entry clears the field, leaving it null.
    boundCursor().clear(fieldName());
  } else {
    // The entry's code, not its meaning, is stored into the field.
    storeText(boundCursor(), field(), m_lookup.items()[static_cast<size_t>(index)].value);
  }
}

}  // namespace vantrel::ui
