// The customer number box of the receivables criteria windows: typed
// letters become upper case, as keys typed by users are.
#pragma once

#include <QLineEdit>

namespace vantrel::billing {

class CustomerNumberBox : public QLineEdit {
 public:
  explicit CustomerNumberBox(const QString& text = {}, QWidget* parent = nullptr);
};

}  // namespace vantrel::billing
