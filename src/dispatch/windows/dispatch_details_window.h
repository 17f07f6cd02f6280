// "Dispatch Tracking Details": the board's current order in a compact
// window: pickup and delivery blocks, agents or drivers, confirmed pieces
// and weight, proof of delivery and the status. A status change offers the
// customer's notification. Read-only users see the order without changing it.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "orders/order_field_rules.h"

class QComboBox;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::ui {
class BoundControl;
class BoundForm;
class CursorLease;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::dispatch {

class DispatchDetailsWindow : public QDialog {
  Q_OBJECT

 public:
  // `emailOption` is option position 12.
  DispatchDetailsWindow(db::DataModule& data, char emailOption, QWidget* parent = nullptr);
  ~DispatchDetailsWindow() override;

  // An agent (or driver) picked from the agent search goes into the order.
  void assignAgent(orders::AgentSlot slot);
  // The status list closed up on a status.
  void statusChosen();
  // "&Close": posts the order and closes.
  void closeDetails();

  ui::DataSource& source() const { return *m_source; }
  QWidget* fieldWidget(const std::string& field) const;
  ui::BoundControl* control(const std::string& field) const;
  bool readOnly() const { return m_readOnly; }

 private:
  db::DataModule& m_data;
  char m_emailOption;
  bool m_readOnly;
  std::vector<ui::CursorLease> m_lookups;
  std::unique_ptr<ui::DataSource> m_source;
  std::vector<ui::BoundForm*> m_forms;
  std::string m_statusOnEntry;
};

}  // namespace vantrel::dispatch
