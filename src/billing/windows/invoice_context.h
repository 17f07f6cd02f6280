// What the invoicing windows share with the program: the data module and
// its prompt, the report runner, the options of the company record, the
// order picker ("Select an order") and the order last worked on.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "db/option_string.h"

class QWidget;

namespace vantrel::db {
class DataModule;
}
namespace vantrel::documents {
class ReportRunner;
}

namespace vantrel::billing {

using OrderPicker = std::function<std::optional<std::string>(QWidget* parent)>;

struct InvoiceContext {
  db::DataModule& data;
  documents::ReportRunner& reports;
  db::OptionString options;
  OrderPicker pickOrder;      // empty: the order must be typed
  std::string lastOrder;      // pre-fills "Order #"
  char customerSearch = ' ';  // option 18: the customer search's first order
};

}  // namespace vantrel::billing
