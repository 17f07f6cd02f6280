// Vantrel: the main program.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "app/company_password_dialog.h"
#include "app/logon_dialog.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/update_database_window.h"
#include "db/data_folder.h"
#include "ui/gui_prompt.h"
#include "ui/window_places.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  vantrel::ui::GuiPrompt prompt;

  QLabel splash(QObject::tr("Loading Vantrel..."));
  splash.setWindowTitle(QObject::tr("Loading Vantrel..."));
  splash.setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);
  splash.setStyleSheet("background: black; color: white; padding: 40px; font-size: 18pt;");
  splash.show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();

  QString folder = QString::fromStdString(vantrel::db::dataFolder());
  auto session = vantrel::app::Session::start(folder, prompt);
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
  const int exitCode = app.exec();
  vantrel::ui::saveMainWindow(window);
  return exitCode;
}
