// The "Customer Search" window of every place that picks a customer. Its
// first sort order comes from option 18; in add mode (a new order) "+" in
// the search box adds the typed number as Add does.
#pragma once

#include "parties/party_search_window.h"

namespace vantrel::parties {

class CustomerSearchWindow : public PartySearchWindow {
  Q_OBJECT

 public:
  CustomerSearchWindow(db::DataModule& data, char option18, bool addMode = false, QWidget* parent = nullptr);

 protected:
  AddResult addFromText(engine::Cursor& working, const std::string& text, std::string& key) override;
};

// Runs the search modally and returns how it ended.
SearchOutcome runCustomerSearch(db::DataModule& data, char option18, bool addMode, QWidget* parent);

}  // namespace vantrel::parties
