#include "db/closed_cursors.h"

#include "db/cursor_catalog.h"
#include "engine/error.h"

namespace vantrel::db {

ClosedCursors::ClosedCursors(DataModule& data) : m_data(data) {
  // Details first: closing one lets go of its master, which then closes in turn.
  for (bool details : {true, false})
    for (const CursorSpec& cursorInfo : cursorCatalog())
      if ((*cursorInfo.master != '\0') == details && m_data.isOpen(cursorInfo.name))
        m_suspended.push_back(m_data.suspend(cursorInfo.name));
}

ClosedCursors::~ClosedCursors() {
  for (auto it = m_suspended.rbegin(); it != m_suspended.rend(); ++it) {
    try {
      m_data.resume(*it);
    } catch (const engine::Error& e) {
      m_data.prompt().error("Cannot reopen " + it->name + ": " + e.what());
    }
  }
}

}  // namespace vantrel::db
