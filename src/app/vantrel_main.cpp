// Vantrel: the main program.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "app/logon_dialog.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "db/data_folder.h"
#include "ui/gui_prompt.h"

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
  if (session->needsStructureUpdate())
    prompt.warning(
        "The tables in " + folder.toStdString() + " are older than this program (version " +
        session->context().settings.tableVersion +
        "). Update Database is not available in this version: use a data folder made by this version.");

  vantrel::app::MainWindow window(session->context());
  window.showMaximized();
  bool ok = session->firstShow(window, [&] {
    vantrel::app::LogonDialog logon(session->context(), &window);
    return logon.exec() == QDialog::Accepted;
  });
  if (!ok) return 0;
  return app.exec();
}
