// Vantrel: the main program. `--quit-after-start` ends it with exit code 0
// as soon as the main window shows (after the logon, when there is one), so
// that a script can check that an installation starts.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QTimer>

#include "app/company_password_dialog.h"
#include "app/data_folder_choice.h"
#include "app/logon_dialog.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/update_database_window.h"
#include "ui/gui_prompt.h"
#include "ui/window_places.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  QApplication::setDesktopFileName("vantrel");
  QApplication::setWindowIcon(QIcon::fromTheme("vantrel"));
  const bool quitAfterStart = QApplication::arguments().contains("--quit-after-start");
  vantrel::ui::GuiPrompt prompt;

  const auto folder = vantrel::app::settleDataFolder(
      vantrel::db::currentDataFolderFacts(vantrel::app::rememberedDataFolder()), prompt,
      vantrel::app::chooseFolderInDialog);
  if (!folder) return 0;

  QLabel splash(QObject::tr("Loading Vantrel..."));
  splash.setWindowTitle(QObject::tr("Loading Vantrel..."));
  splash.setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);
  splash.setStyleSheet("background: black; color: white; padding: 40px; font-size: 18pt;");
  splash.show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();

  auto session = vantrel::app::Session::start(QString::fromStdString(*folder), prompt);
  QApplication::restoreOverrideCursor();
  splash.close();
  if (!session) {
    QApplication::beep();
    return 1;
  }
  // Tables older than the program: Update Database as its menu entry runs
  // it, password first; after an update the reindex follows.
  if (session->needsStructureUpdate() && vantrel::app::checkCompanyPassword(session->context(), nullptr))
    vantrel::app::runUpdateDatabase(session->context(), nullptr);

  vantrel::app::MainWindow window(session->context());
  prompt.setNoticeHandler([&window](const QString& text) { window.showNotice(text); });
  if (vantrel::ui::restoreMainWindow(window))
    window.show();
  else
    window.showMaximized();
  bool ok = session->firstShow(window, [&] {
    vantrel::app::LogonDialog logon(session->context(), &window);
    return logon.exec() == QDialog::Accepted;
  });
  if (!ok) return 0;
  if (quitAfterStart)
    QTimer::singleShot(0, &app, [&window] { QApplication::exit(window.isVisible() ? 0 : 1); });
  const int exitCode = app.exec();
  if (!quitAfterStart) vantrel::ui::saveMainWindow(window);
  return exitCode;
}
