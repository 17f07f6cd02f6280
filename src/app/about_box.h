// The About box: product, version, connection type and data folder.
#pragma once

#include <QDialog>

#include "app/app_context.h"

namespace vantrel::app {

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  AboutBox(AppContext& context, QWidget* parent = nullptr);
};

}  // namespace vantrel::app
