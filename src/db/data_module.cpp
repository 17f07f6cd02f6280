/*
 * Pools one cursor per catalog entry in m_slots; each slot holds a use count, the cursor and the
 * record-rule hooks that cursor points at. acquire opens a cursor at its first use, after
 * acquiring its master. release posts pending edits of postFirst cursors and, at zero uses, closes
 * the cursor, which releases the master in turn. close never throws: a failed post is reported
 * through the prompt and the edit is cancelled. suspend and resume close and reopen a cursor
 * around maintenance without touching its use count.
 */
#include "db/data_module.h"

#include "db/cursor_catalog.h"
#include "db/record_rules.h"
#include "engine/error.h"

namespace vantrel::db {

// Only a cursor outside browse state has an edit or insert to post; in browse state nothing
// happens.
void postChangesFirst(engine::Cursor& cursor) {
  if (cursor.state() != engine::CursorState::kBrowse) cursor.post();
}

DataModule::DataModule(engine::Database& database, ui::Prompt& prompt)
    : m_database(database), m_prompt(prompt) {}

// Closing a detail releases its master, which may close that master during this first pass; close
// returns at once on any slot already closed by then.
DataModule::~DataModule() {
  // Details first, so a detail's pending edit posts while its master is open.
  for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
    if (it->second.cursor && *findCursorSpec(it->first)->master) close(it->first, it->second);
  for (auto& [name, s] : m_slots) close(name, s);
}

// Slots are keyed by the catalog's own name, so every name that findCursorSpec resolves to one
// entry shares one slot. Unknown names throw kNotFound.
DataModule::Slot& DataModule::slot(std::string_view name) {
  const CursorSpec* cursorInfo = findCursorSpec(name);
  if (!cursorInfo) throw engine::Error(engine::ErrorCode::kNotFound, "no cursor named " + std::string(name));
  auto it = m_slots.find(cursorInfo->name);
  if (it == m_slots.end()) it = m_slots.emplace(cursorInfo->name, Slot{}).first;
  return it->second;
}

void DataModule::open(const std::string& name, Slot& s) {
  const CursorSpec& cursorInfo = *findCursorSpec(name);
  engine::Cursor* master = nullptr;
  // From here the detail holds one use of its master, until close or the failure path below gives
  // it back.
  if (*cursorInfo.master) master = &acquire(cursorInfo.master);
  try {
    auto cursor = m_database.open(cursorInfo.table);
    s.hooks = makeRecordRules(cursorInfo.name, *this);
    if (s.hooks) cursor->setHooks(s.hooks.get());
    if (*cursorInfo.openIndex) cursor->setIndex(cursorInfo.openIndex);
    if (*cursorInfo.filter) cursor->setFilter(cursorInfo.filter);
    if (master) {
      if (!*cursorInfo.openIndex && !*cursorInfo.standardIndex) cursor->setIndex(cursorInfo.linkField);
      cursor->setMasterLink(master, cursorInfo.linkField, cursorInfo.linkField);
    }
    cursor->first();
    // The slot gets the cursor only after first() succeeds, so a failed open leaves the slot
    // closed.
    s.cursor = std::move(cursor);
  } catch (...) {
    s.hooks.reset();
    if (master) release(cursorInfo.master);
    throw;
  }
}

void DataModule::close(const std::string& name, Slot& s) noexcept {
  if (!s.cursor) return;
  const CursorSpec& cursorInfo = *findCursorSpec(name);
  try {
    if (cursorInfo.postFirst)
      postChangesFirst(*s.cursor);
    else if (s.cursor->state() != engine::CursorState::kBrowse)
      s.cursor->cancel();
  } catch (const engine::Error& e) {
    // The user is shown the failed post and the edit is cancelled. Errors from that cancel, or of
    // any other type, are swallowed to keep close noexcept.
    m_prompt.error(std::string("Changes to ") + cursorInfo.name + " could not be saved: " + e.what());
    try {
      s.cursor->cancel();
    } catch (...) {
    }
  } catch (...) {
  }
  // The cursor is destroyed before its hooks, because it holds only a raw pointer to them.
  s.cursor.reset();
  s.hooks.reset();
  if (*cursorInfo.master) release(cursorInfo.master);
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
  // The tag is set on the shared cursor on every call, so every holder of that cursor sees the new
  // order.
  c.setIndex(index);
  return c;
}

void DataModule::release(std::string_view name) noexcept {
  const CursorSpec* cursorInfo = findCursorSpec(name);
  if (!cursorInfo) return;
  auto it = m_slots.find(cursorInfo->name);
  if (it == m_slots.end()) return;
  Slot& s = it->second;
  // A postFirst cursor posts on every release, not only the last, so an edit is saved as soon as
  // any window lets go.
  if (s.cursor && cursorInfo->postFirst) {
    try {
      postChangesFirst(*s.cursor);
    } catch (const engine::Error& e) {
      m_prompt.error(std::string("Changes to ") + cursorInfo->name + " could not be saved: " + e.what());
    }
  }
  // An extra release at zero leaves the count at zero and calls close on a closed slot, which
  // returns at once.
  if (s.uses > 0) --s.uses;
  if (s.uses == 0) close(cursorInfo->name, s);
}

// Unknown or never-acquired names give 0 here, false from isOpen and nullptr from openCursor; none
// of them creates a slot or throws.
int DataModule::useCount(std::string_view name) const {
  const CursorSpec* cursorInfo = findCursorSpec(name);
  auto it = cursorInfo ? m_slots.find(cursorInfo->name) : m_slots.end();
  return it == m_slots.end() ? 0 : it->second.uses;
}

bool DataModule::isOpen(std::string_view name) const {
  const CursorSpec* cursorInfo = findCursorSpec(name);
  auto it = cursorInfo ? m_slots.find(cursorInfo->name) : m_slots.end();
  return it != m_slots.end() && it->second.cursor;
}

engine::Cursor* DataModule::openCursor(std::string_view name) {
  const CursorSpec* cursorInfo = findCursorSpec(name);
  auto it = cursorInfo ? m_slots.find(cursorInfo->name) : m_slots.end();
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
  const CursorSpec* cursorInfo = findCursorSpec(name);
  Suspended out;
  out.name = cursorInfo ? cursorInfo->name : std::string(name);
  // Throws for an unknown name; a closed cursor returns with wasOpen false and nothing changed.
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
  // open acquires the master again, balancing the release done by suspend's close; the saved tag
  // then overrides the tag that open set.
  open(suspended.name, s);
  s.cursor->setIndex(suspended.index);
}

// The query cursor belongs to the caller and is not pooled in m_slots.
std::unique_ptr<engine::Cursor> DataModule::activeCustomers() {
  return m_database.query(
      "SELECT CUST_NUM, NAME, CITY_ST FROM CUSTOMER WHERE INACTIVE = FALSE ORDER BY CUST_NUM");
}

std::unique_ptr<engine::Cursor> DataModule::activeAgents() {
  return m_database.query(
      "SELECT AIRPORT, NAME, CITY_ST FROM AGENTS WHERE INACTIVE = FALSE ORDER BY AIRPORT");
}

bool DataModule::takeStampAdded() {
  bool was = m_stampAdded;
  m_stampAdded = false;
  return was;
}

}  // namespace vantrel::db
