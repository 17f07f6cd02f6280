// The desktop user's own settings (QSettings, organisation "Vantrel", an
// INI file in the user's configuration folder): window places and the data
// folder this user chose.
#pragma once

#include <QSettings>

namespace vantrel::ui {

QSettings userSettings();

}  // namespace vantrel::ui
