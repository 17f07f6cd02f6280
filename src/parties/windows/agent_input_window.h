// The "Agent / Driver Input" window: every edited field of an agent in one
// form, a navigator, "&Search" and "&Close". It works on the Agents cursor
// and, opened after an add in the agent search, completes the record left
// in insert mode: closing posts it, the navigator's Cancel drops it.
// Leaving the ZIP fills city, state and country; "Send Text Message" texts
// the agent and keeps the address it was sent to.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "engine/cursor.h"

namespace vantrel::db {
class DataModule;
}

namespace vantrel::ui {
class BoundForm;
class CursorLease;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::parties {

class AgentInputWindow : public QWidget {
  Q_OBJECT

 public:
  // Keeps `agents` (the Agents cursor) for the window's life; goes to `key`
  // unless it is blank or the cursor is inserting (a new agent from the
  // search). The caller of the search hands its lease over, since releasing
  // it in between would post the new agent unfinished.
  AgentInputWindow(db::DataModule& data, ui::CursorLease agents, const std::string& key,
                   QWidget* parent = nullptr);
  // Acquires the Agents cursor itself.
  AgentInputWindow(db::DataModule& data, const std::string& key, QWidget* parent = nullptr);
  ~AgentInputWindow() override;

  // "&Search": posts a pending edit, runs the agent search, goes to the code.
  void search();
  // Leaving ZIP: city, state and country from the ZIP table.
  void fillZip();
  // "Send Text Message": on OK the window's To box goes into SMS_NUM.
  void sendTextMessage();

  engine::Cursor& agent() const;
  ui::BoundForm* form() const { return m_form; }
  ui::RecordNavigator* navigator() const { return m_navigator; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  db::DataModule& m_data;
  std::unique_ptr<ui::CursorLease> m_zipCodes;
  std::unique_ptr<ui::DataSource> m_source;
  ui::BoundForm* m_form = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
};

// Completes an agent added in the agent search: the window opens modally
// on the record still being inserted (the lease handed over) and returns
// once it is closed.
void runNewAgentWindow(db::DataModule& data, ui::CursorLease agents, const std::string& key, QWidget* parent);

// Whether AGENTS holds `code` (blank-padded or not).
bool agentExists(db::DataModule& data, const std::string& code);

}  // namespace vantrel::parties
