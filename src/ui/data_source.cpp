/*
 * Wraps a cursor for bound controls. It registers as the cursor's observer and re-emits each
 * cursor event as the changed signal, keeps the list of attached controls, and runs the write,
 * post and cancel steps across them. When built from a lease it owns it, and the lease is released
 * only after the destructor body has removed the observer.
 */
#include "ui/data_source.h"

#include <algorithm>

#include "engine/text.h"
#include "ui/bound_control.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::ui {

DataSource::DataSource(engine::Cursor& cursor, Prompt& prompt, EditMode mode, QObject* parent)
    : QObject(parent), m_cursor(&cursor), m_prompt(&prompt), m_mode(mode) {
  m_cursor->addObserver(this);
}

DataSource::DataSource(CursorLease lease, Prompt& prompt, EditMode mode, QObject* parent)
    : DataSource(lease.cursor(), prompt, mode, parent) {
  m_lease.emplace(std::move(lease));
}

DataSource::~DataSource() {
  m_cursor->removeObserver(this);
  // Controls still attached are told the source is gone, so they stop calling it.
  for (BoundControl* control : m_controls) control->sourceGone();
}

bool DataSource::isEditing() const { return m_cursor->state() != engine::CursorState::kBrowse; }

void DataSource::setMoneyFields(const std::vector<std::string>& names) { m_moneyFields = names; }

bool DataSource::isMoney(std::string_view field) const {
  return std::any_of(m_moneyFields.begin(), m_moneyFields.end(),
                     [&](const std::string& name) { return engine::sameName(name, field); });
}

bool DataSource::beginTyping() {
  if (isEditing()) return true;
  // Only an auto-edit source starts an edit on typing, and only on a writable cursor with a
  // record; edit() then reports a refused lock.
  if (!autoEdit() || m_cursor->isReadOnly() || !m_cursor->hasRecord()) return false;
  return edit();
}

bool DataSource::edit() {
  if (isEditing()) return true;
  if (m_cursor->tryEdit()) return true;
  m_prompt->warning(kRecordLockedText);
  return false;
}

void DataSource::updateRecord() {
  // A control's write may refresh the others; copy the list first.
  std::vector<BoundControl*> controls = m_controls;
  for (BoundControl* control : controls) control->writePending();
}

void DataSource::post() {
  if (!isEditing()) return;
  updateRecord();
  m_cursor->post();
}

void DataSource::cancel() {
  // The controls drop their text first, so no pending write reaches the record after the cancel.
  for (BoundControl* control : m_controls) control->discardPending();
  if (isEditing()) m_cursor->cancel();
}

void DataSource::attach(BoundControl* control) { m_controls.push_back(control); }

void DataSource::detach(BoundControl* control) {
  m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void DataSource::cursorChanged(engine::Cursor&, engine::CursorEvent event) { emit changed(event); }

}  // namespace vantrel::ui
