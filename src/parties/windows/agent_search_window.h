// The "Agent / Driver Search" window. An added agent is left in insert mode
// on the working copy for the agent input window to complete. The working
// copy is the caller's acquired Agents cursor: a release posts a pending
// edit, so the search must not acquire and release it itself.
#pragma once

#include "parties/windows/party_search_window.h"

namespace vantrel::parties {

class AgentSearchWindow : public PartySearchWindow {
  Q_OBJECT

 public:
  AgentSearchWindow(db::DataModule& data, engine::Cursor& agents, QWidget* parent = nullptr);

 protected:
  AddResult addFromText(engine::Cursor& working, const std::string& text, std::string& key) override;
};

// Runs the search modally and returns how it ended.
SearchOutcome runAgentSearch(db::DataModule& data, engine::Cursor& agents, QWidget* parent);

}  // namespace vantrel::parties
