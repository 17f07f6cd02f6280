/*
 * Each call builds a new QSettings for the per-user INI store.
 */
#include "ui/user_settings.h"

namespace vantrel::ui {

QSettings userSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "Vantrel", "Vantrel");
}

}  // namespace vantrel::ui
