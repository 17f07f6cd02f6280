/*
 * Builds a row of tool buttons, one for each requested NavigatorButton, that move or change the
 * DataSource's cursor. A click goes to press, which runs inside runGuarded either the replacement
 * action set with setAction or runDefault. It then refreshes which buttons are enabled, and emits
 * pressed only on success. The source's changed signal also refreshes the enabled states, so they
 * follow edits made elsewhere.
 */
#include "ui/record_navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "engine/cursor.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::ui {

namespace {

// The caption and tooltip of a button, both Latin-1 literals.
struct ButtonLook {
  const char* text;
  const char* hint;
};

ButtonLook lookOf(NavigatorButton button) {
  switch (button) {
    case NavigatorButton::kFirst:
      return {"|<", "First record"};
    case NavigatorButton::kPrior:
      return {"<", "Prior record"};
    case NavigatorButton::kNext:
      return {">", "Next record"};
    case NavigatorButton::kLast:
      return {">|", "Last record"};
    case NavigatorButton::kInsert:
      return {"+", "Insert record"};
    case NavigatorButton::kDelete:
      return {"-", "Delete record"};
    case NavigatorButton::kEdit:
      return {"Edit", "Edit record"};
    case NavigatorButton::kPost:
      return {"Post", "Post edit"};
    case NavigatorButton::kCancel:
      return {"Cancel", "Cancel edit"};
    case NavigatorButton::kRefresh:
      return {"Refresh", "Refresh data"};
  }
  // Reached only for a value outside the enum: the caption is "?" and there is no tooltip.
  return {"?", ""};
}

}  // namespace

std::vector<NavigatorButton> RecordNavigator::allButtons() {
  return {NavigatorButton::kFirst,  NavigatorButton::kPrior,  NavigatorButton::kNext, NavigatorButton::kLast,
          NavigatorButton::kInsert, NavigatorButton::kDelete, NavigatorButton::kEdit, NavigatorButton::kPost,
          NavigatorButton::kCancel, NavigatorButton::kRefresh};
}

// Buttons are laid out in the order given. A button listed twice gets two widgets, and the map
// keeps only the last one.
RecordNavigator::RecordNavigator(DataSource& source, std::vector<NavigatorButton> buttons, QWidget* parent)
    : QWidget(parent), m_source(source) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  for (NavigatorButton which : buttons) {
    ButtonLook look = lookOf(which);
    auto* button = new QToolButton(this);
    button->setText(QString::fromLatin1(look.text));
    button->setToolTip(QString::fromLatin1(look.hint));
    // With no focus, clicking a button leaves the keyboard focus in the form.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, which] { press(which); });
    layout->addWidget(button);
    m_buttons[which] = button;
  }
  // The stretch keeps the buttons packed to the left.
  layout->addStretch();
  connect(&m_source, &DataSource::changed, this, [this] { updateButtons(); });
  updateButtons();
}

void RecordNavigator::setAction(NavigatorButton button, std::function<void()> action) {
  m_actions[button] = std::move(action);
}

QToolButton* RecordNavigator::button(NavigatorButton button) const {
  auto it = m_buttons.find(button);
  return it == m_buttons.end() ? nullptr : it->second;
}

// Enabled states are refreshed whether or not the action failed. Only a successful action emits
// pressed.
void RecordNavigator::press(NavigatorButton button) {
  auto custom = m_actions.find(button);
  bool done = runGuarded(m_source.prompt(), [&] {
    if (custom != m_actions.end()) {
      custom->second();
    } else {
      runDefault(button);
    }
  });
  updateButtons();
  if (done) emit pressed(button);
}

// Each move calls post before touching the cursor, so an error from post stops the move.
void RecordNavigator::runDefault(NavigatorButton button) {
  engine::Cursor& cursor = m_source.cursor();
  switch (button) {
    case NavigatorButton::kFirst:
      m_source.post();
      cursor.first();
      return;
    case NavigatorButton::kPrior:
      m_source.post();
      cursor.prior();
      // Stepping back from the first record lands on bof, and going to first puts the cursor back
      // on a real record.
      if (cursor.bof()) cursor.first();
      return;
    case NavigatorButton::kNext:
      m_source.post();
      cursor.next();
      // In the same way, a step past the last record returns to the last one.
      if (cursor.eof()) cursor.last();
      return;
    case NavigatorButton::kLast:
      m_source.post();
      cursor.last();
      return;
    case NavigatorButton::kInsert:
      m_source.post();
      cursor.append();
      return;
    case NavigatorButton::kDelete:
      // Nothing happens unless the user answers OK, which is also the default answer.
      if (m_source.prompt().confirm(kDeleteQuestion, {Button::kOk, Button::kCancel}, Button::kOk) !=
          Button::kOk)
        return;
      if (cursor.state() == engine::CursorState::kInsert) {
        m_source.cancel();  // the new record was never stored: dropping it is its delete
        return;
      }
      m_source.cancel();
      cursor.deleteRecord();
      // Deleting the last record leaves the cursor at eof, so it moves to the new last record.
      if (cursor.eof()) cursor.last();
      return;
    case NavigatorButton::kEdit:
      m_source.edit();
      return;
    case NavigatorButton::kPost:
      m_source.post();
      return;
    case NavigatorButton::kCancel:
      m_source.cancel();
      return;
    case NavigatorButton::kRefresh:
      m_source.post();
      cursor.refresh();
      return;
  }
}

void RecordNavigator::updateButtons() {
  engine::Cursor& cursor = m_source.cursor();
  const bool editing = m_source.isEditing();
  // Editing counts as having a record, so moves stay enabled while editing even when the cursor
  // has no record.
  const bool hasRecord = cursor.hasRecord() || editing;
  const bool writable = !cursor.isReadOnly();
  for (auto& [which, button] : m_buttons) {
    bool enabled = true;
    switch (which) {
      case NavigatorButton::kFirst:
      case NavigatorButton::kPrior:
      case NavigatorButton::kNext:
      case NavigatorButton::kLast:
        enabled = hasRecord;
        break;
      case NavigatorButton::kInsert:
        enabled = writable;
        break;
      case NavigatorButton::kDelete:
        // Delete and Edit need a stored record, and Edit is also off while an edit is pending.
        enabled = writable && cursor.hasRecord();
        break;
      case NavigatorButton::kEdit:
        enabled = writable && !editing && cursor.hasRecord();
        break;
      case NavigatorButton::kPost:
      case NavigatorButton::kCancel:
        enabled = editing;
        break;
      case NavigatorButton::kRefresh:
        enabled = true;
        break;
    }
    button->setEnabled(enabled);
  }
}

}  // namespace vantrel::ui
