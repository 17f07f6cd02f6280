// Vantrel_Admin: the administrator's program, for repairs made while nobody
// uses Vantrel: Reset after an update went wrong, the customer import,
// satellite offices into orders, old orders deleted. It opens on the data
// folder Vantrel would use (VANTREL_DATA, the program's folder, this user's
// choice) and works on whichever folder its window shows. Closing the
// window ends it. `--quit-after-start` ends it once the window shows, so
// that a script can check that an installation starts.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include "app/admin_windows.h"
#include "app/data_folder_choice.h"
#include "billing/windows/customer_import_dialog.h"
#include "db/data_folder.h"
#include "engine/database.h"
#include "ui/gui_prompt.h"

namespace {

// The customer import, told which company's data folder is shown.
void importCustomers(vantrel::ui::Prompt& prompt, const QString& dataFolder, QWidget* parent) {
  QString company;
  vantrel::ui::runGuarded(prompt, [&] {
    vantrel::engine::Database database(dataFolder.toStdString());
    auto record = database.open("COMPANY", {false, true});
    if (record->hasRecord()) company = QString::fromStdString(record->asString("CO_NAME"));
  });
  vantrel::billing::CustomerImportDialog dialog(prompt, QString(), company, parent);
  dialog.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel_Admin");
  QApplication::setDesktopFileName("vantrel");
  QApplication::setWindowIcon(QIcon::fromTheme("vantrel"));
  vantrel::ui::GuiPrompt prompt;

  const vantrel::db::DataFolderChoice choice = vantrel::db::chooseDataFolder(
      vantrel::db::currentDataFolderFacts(vantrel::app::rememberedDataFolder()));
  const QString folder = choice.folder.empty() ? QDir::currentPath() : QString::fromStdString(choice.folder);

  vantrel::app::ResetWindow window(
      folder, prompt, vantrel::app::chooseFolderInDialog,
      [&prompt](const QString& dataFolder, QWidget* parent) { importCustomers(prompt, dataFolder, parent); });
  QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
  window.show();
  if (QApplication::arguments().contains("--quit-after-start"))
    QTimer::singleShot(0, &app, [&window] { QApplication::exit(window.isVisible() ? 0 : 1); });
  return app.exec();
}
