#include "db/data_module.h"

#include "db/cursor_catalog.h"
#include "db/record_rules.h"
#include "engine/error.h"

namespace vantrel::db {

void postChangesFirst(engine::Cursor& cursor) {
  if (cursor.state() != engine::CursorState::kBrowse) cursor.post();
}

DataModule::DataModule(engine::Database& database, ui::Prompt& prompt) : m_database(database), m_prompt(prompt) {}

DataModule::~DataModule() {
  // Details first, so a detail's pending edit posts while its master is open.
  for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
    if (it->second.cursor && *findCursorSpec(it->first)->master) close(it->first, it->second);
  for (auto& [name, s] : m_slots) close(name, s);
}

DataModule::Slot& DataModule::slot(std::string_view name) {
  const CursorSpec* spec = findCursorSpec(name);
  if (!spec) throw engine::Error(engine::ErrorCode::kNotFound, "no cursor named " + std::string(name));
  auto it = m_slots.find(spec->name);
  if (it == m_slots.end()) it = m_slots.emplace(spec->name, Slot{}).first;
  return it->second;
}

void DataModule::open(const std::string& name, Slot& s) {
  const CursorSpec& spec = *findCursorSpec(name);
  engine::Cursor* master = nullptr;
  if (*spec.master) master = &acquire(spec.master);
  try {
    auto cursor = m_database.open(spec.table);
    s.hooks = makeRecordRules(spec.name, *this);
    if (s.hooks) cursor->setHooks(s.hooks.get());
    if (*spec.openIndex) cursor->setIndex(spec.openIndex);
    if (*spec.filter) cursor->setFilter(spec.filter);
    if (master) {
      if (!*spec.openIndex && !*spec.standardIndex) cursor->setIndex(spec.linkField);
      cursor->setMasterLink(master, spec.linkField, spec.linkField);
    }
    cursor->first();
    s.cursor = std::move(cursor);
  } catch (...) {
    s.hooks.reset();
    if (master) release(spec.master);
    throw;
  }
}

void DataModule::close(const std::string& name, Slot& s) noexcept {
  if (!s.cursor) return;
  const CursorSpec& spec = *findCursorSpec(name);
  try {
    if (spec.postFirst)
      postChangesFirst(*s.cursor);
    else if (s.cursor->state() != engine::CursorState::kBrowse)
      s.cursor->cancel();
  } catch (const engine::Error& e) {
    m_prompt.error(std::string("Changes to ") + spec.name + " could not be saved: " + e.what());
    try {
      s.cursor->cancel();
    } catch (...) {
    }
  } catch (...) {
  }
  s.cursor.reset();
  s.hooks.reset();
  if (*spec.master) release(spec.master);
}

engine::Cursor& DataModule::acquire(std::string_view name) {
  Slot& s = slot(name);
  if (s.uses < 0) s.uses = 0;
  if (s.uses == 0 && !s.cursor) open(findCursorSpec(name)->name, s);
  ++s.uses;
  return *s.cursor;
}

engine::Cursor& DataModule::acquire(std::string_view name, std::string_view index) {
  engine::Cursor& c = acquire(name);
  c.setIndex(index);
  return c;
}

void DataModule::release(std::string_view name) noexcept {
  const CursorSpec* spec = findCursorSpec(name);
  if (!spec) return;
  auto it = m_slots.find(spec->name);
  if (it == m_slots.end()) return;
  Slot& s = it->second;
  if (s.cursor && spec->postFirst) {
    try {
      postChangesFirst(*s.cursor);
    } catch (const engine::Error& e) {
      m_prompt.error(std::string("Changes to ") + spec->name + " could not be saved: " + e.what());
    }
  }
  if (s.uses > 0) --s.uses;
  if (s.uses == 0) close(spec->name, s);
}

int DataModule::useCount(std::string_view name) const {
  const CursorSpec* spec = findCursorSpec(name);
  auto it = spec ? m_slots.find(spec->name) : m_slots.end();
  return it == m_slots.end() ? 0 : it->second.uses;
}

bool DataModule::isOpen(std::string_view name) const {
  const CursorSpec* spec = findCursorSpec(name);
  auto it = spec ? m_slots.find(spec->name) : m_slots.end();
  return it != m_slots.end() && it->second.cursor;
}

engine::Cursor* DataModule::openCursor(std::string_view name) {
  const CursorSpec* spec = findCursorSpec(name);
  auto it = spec ? m_slots.find(spec->name) : m_slots.end();
  return it == m_slots.end() ? nullptr : it->second.cursor.get();
}

engine::Cursor& DataModule::cursor(std::string_view name) {
  if (engine::Cursor* c = openCursor(name)) return *c;
  throw engine::Error(engine::ErrorCode::kInvalidState, "cursor " + std::string(name) + " is not open");
}

void DataModule::setStandardIndexes() {
  for (auto& [name, s] : m_slots) {
    const char* tag = findCursorSpec(name)->standardIndex;
    if (s.cursor && *tag) s.cursor->setIndex(tag);
  }
}

DataModule::Suspended DataModule::suspend(std::string_view name) {
  const CursorSpec* spec = findCursorSpec(name);
  Suspended out;
  out.name = spec ? spec->name : std::string(name);
  Slot& s = slot(name);
  if (!s.cursor) return out;
  out.wasOpen = true;
  out.index = s.cursor->index();
  close(out.name, s);
  return out;
}

void DataModule::resume(const Suspended& suspended) {
  if (!suspended.wasOpen) return;
  Slot& s = slot(suspended.name);
  open(suspended.name, s);
  s.cursor->setIndex(suspended.index);
}

std::unique_ptr<engine::Cursor> DataModule::activeCustomers() {
  return m_database.query("SELECT CUST_NUM, NAME, CITY_ST FROM CUSTOMER WHERE INACTIVE = FALSE ORDER BY CUST_NUM");
}

std::unique_ptr<engine::Cursor> DataModule::activeAgents() {
  return m_database.query("SELECT AIRPORT, NAME, CITY_ST FROM AGENTS WHERE INACTIVE = FALSE ORDER BY AIRPORT");
}

bool DataModule::takeStampAdded() {
  bool was = m_stampAdded;
  m_stampAdded = false;
  return was;
}

}  // namespace vantrel::db
