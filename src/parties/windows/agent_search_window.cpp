// The agent search.
#include "parties/windows/agent_search_window.h"

namespace vantrel::parties {

// Everything specific to agents goes into the Setup given to PartySearchWindow. The caller's
// Agents cursor is passed by address, so it must outlive the window.
AgentSearchWindow::AgentSearchWindow(db::DataModule& data, engine::Cursor& agents, QWidget* parent)
    : PartySearchWindow(data,
                        Setup{"TAgentSearch",
                              tr("Agent / Driver Search"),
                              "AGENTS",
                              "AgentSrch",
                              "Agents",
                              &agents,
                              "AIRPORT",
                              &agentSearchOrders(),
                              0,
                              {{"AIRPORT", {}}, {"NAME", {}}, {"ADDRESS", {}}, {"INACTIVE", tr("Inactive")}},
                              tr("Include Inactive Agents"),
                              QRect(25, 110, 680, 400)},
                        parent) {}

AddResult AgentSearchWindow::addFromText(engine::Cursor& working, const std::string& text, std::string& key) {
  // Adding from typed text is left to addAgent with this window's prompt, and key is passed
  // through to it.
  return addAgent(working, text, prompt(), key);
}

SearchOutcome runAgentSearch(db::DataModule& data, engine::Cursor& agents, QWidget* parent) {
  AgentSearchWindow window(data, agents, parent);
  window.exec();
  // The outcome is read from the window after exec returns and before the window is destroyed.
  return window.outcome();
}

}  // namespace vantrel::parties
