// The data module: the one shared owner of the data folder's cursors for
// the whole run. Windows acquire the named cursors they need and release
// them when they close; a cursor opens at its first acquire and closes,
// after posting a pending edit, at its last release. The record rules that
// must hold whichever window edits a table run inside the table operations
// (see record_rules.cpp).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "db/current_user.h"
#include "engine/database.h"
#include "ui/cursor_lease.h"
#include "ui/prompt.h"

namespace vantrel::db {

class RecordRules;

class DataModule : public ui::CursorPool {
 public:
  DataModule(engine::Database& database, ui::Prompt& prompt);
  // Every open cursor posts a pending edit and closes.
  ~DataModule() override;

  engine::Database& database() { return m_database; }
  ui::Prompt& prompt() { return m_prompt; }
  CurrentUser& user() { return m_user; }
  const CurrentUser& user() const { return m_user; }

  // Use counts. acquire opens the cursor at the first use (with its link,
  // filter and open tag); release posts a pending edit and, at the last
  // use, closes it. A cursor's master is acquired with it.
  engine::Cursor& acquire(std::string_view name) override;
  engine::Cursor& acquire(std::string_view name, std::string_view index);
  void release(std::string_view name) noexcept override;
  int useCount(std::string_view name) const;
  bool isOpen(std::string_view name) const;
  // An open cursor; throws engine::Error(kInvalidState) when it is closed.
  engine::Cursor& cursor(std::string_view name);
  // The cursor when it is open, else nullptr.
  engine::Cursor* openCursor(std::string_view name);

  // Sets the standard tag of every open cursor (at start-up and after a reindex).
  void setStandardIndexes();

  // Maintenance on a cursor's table: suspend closes the cursor (posting a
  // pending edit) but keeps its use count; resume reopens it with the tag
  // it had, when it was open.
  struct Suspended {
    std::string name;
    bool wasOpen = false;
    std::string index;
  };
  Suspended suspend(std::string_view name);
  void resume(const Suspended& suspended);

  // The two ready-made queries: active customers and active agents.
  std::unique_ptr<engine::Cursor> activeCustomers();
  std::unique_ptr<engine::Cursor> activeAgents();

  // While the master waybill charges window removes orders from a master,
  // deleting a detail line clears the order's master waybill number.
  void setRemovingOrdersFromMaster(bool on) { m_removingFromMaster = on; }
  bool removingOrdersFromMaster() const { return m_removingFromMaster; }
  // Raised when a chain-of-custody stamp is saved; reading clears it.
  bool takeStampAdded();
  void raiseStampAdded() { m_stampAdded = true; }

 private:
  struct Slot {
    int uses = 0;
    std::unique_ptr<engine::Cursor> cursor;
    std::unique_ptr<engine::CursorHooks> hooks;
  };
  Slot& slot(std::string_view name);
  void open(const std::string& name, Slot& s);
  void close(const std::string& name, Slot& s) noexcept;

  engine::Database& m_database;
  ui::Prompt& m_prompt;
  CurrentUser m_user;
  std::map<std::string, Slot, std::less<>> m_slots;  // by catalog name
  bool m_removingFromMaster = false;
  bool m_stampAdded = false;
};

// Posts a pending edit or insert of the cursor.
void postChangesFirst(engine::Cursor& cursor);

}  // namespace vantrel::db
