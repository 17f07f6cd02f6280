// The "Customer Search" window of every place that picks a customer. Its
// first sort order comes from option 18; in add mode (a new order) "+" in
// the search box inserts a blank customer and opens the Customer Input
// window on it; once that window is closed the search goes on, the new
// customer among the ones it finds.
#pragma once

#include "parties/windows/party_search_window.h"

namespace vantrel::parties {

class CustomerSearchWindow : public PartySearchWindow {
  Q_OBJECT

 public:
  CustomerSearchWindow(db::DataModule& data, char option18, bool addMode = false, QWidget* parent = nullptr);

  // "+" in add mode.
  void addInInputWindow();

 protected:
  AddResult addFromText(engine::Cursor& working, const std::string& text, std::string& key) override;

 private:
  db::DataModule& m_data;
  char m_option18;
};

// Runs the search modally and returns how it ended.
SearchOutcome runCustomerSearch(db::DataModule& data, char option18, bool addMode, QWidget* parent);

}  // namespace vantrel::parties
