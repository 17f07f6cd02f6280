// The "Shipping Labels" window: the order, the number of labels, the label
// type and "Suppress HAWB#"; Preview checks the order (asking the order
// search when it is empty or not on file), normalises the count, asks the
// laser positions for "Laser", and shows the labels in the preview, from
// which they print. The rules are in documents/label_run.h.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/shipping_labels.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vantrel::engine {
class Database;
}
namespace vantrel::ui {
class Prompt;
}

namespace vantrel::documents {

class LabelWorkFolder;
class ReportRunner;

// "Shipping Label Dialog": where on the sheet the laser labels print.
class LaserPositionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LaserPositionsDialog(QWidget* parent = nullptr);
  LaserPositions positions() const;
  // CB1 .. CB6: left column 1, 3, 5, right column 2, 4, 6.
  QCheckBox* box(int number) const { return m_boxes[static_cast<size_t>(number - 1)]; }

 private:
  std::array<QCheckBox*, 6> m_boxes{};
};

class ShippingLabelsWindow : public QWidget {
  Q_OBJECT

 public:
  // The picker shows "Select an order" and returns the order chosen.
  using OrderPicker = std::function<std::optional<std::string>(QWidget* parent)>;
  // How the laser positions are asked; nullopt = cancelled.
  using PositionsAsker = std::function<std::optional<LaserPositions>(QWidget* parent)>;

  ShippingLabelsWindow(engine::Database& database, ReportRunner& runner, ui::Prompt& prompt, OrderPicker pick,
                       const std::string& lastOrder, QWidget* parent = nullptr);
  ~ShippingLabelsWindow() override;

  void setPositionsAsker(PositionsAsker ask) { m_askPositions = std::move(ask); }

  // "&Search": the chosen order and its pieces as the count.
  void search();
  // "&Preview".
  void preview();

  QLineEdit* orderBox() const { return m_order; }
  QLineEdit* countBox() const { return m_count; }
  QComboBox* typeBox() const { return m_type; }
  QCheckBox* suppressBox() const { return m_suppress; }

 private:
  bool orderOnFile(const std::string& order);
  void takeOrder(const std::string& order);

  engine::Database& m_database;
  ReportRunner& m_runner;
  ui::Prompt& m_prompt;
  OrderPicker m_pick;
  PositionsAsker m_askPositions;
  // The lists of this window's runs: a preview reads its list again for
  // every page it makes and every copy it prints, so each stays until the
  // window is gone, and then with the runner until the program ends.
  std::vector<std::shared_ptr<LabelWorkFolder>> m_work;
  QLineEdit* m_order = nullptr;
  QLineEdit* m_count = nullptr;
  QComboBox* m_type = nullptr;
  QCheckBox* m_suppress = nullptr;
};

}  // namespace vantrel::documents
