// Vantrel: the main program.
#include <QApplication>
#include <QMessageBox>

#include "app/main_window.h"
#include "db/data_folder.h"
#include "engine/error.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  QString folder = QString::fromStdString(vantrel::db::dataFolder());
  try {
    vantrel::app::MainWindow window(folder);
    window.show();
    return app.exec();
  } catch (const vantrel::engine::Error& e) {
    QMessageBox::critical(nullptr, "Vantrel",
                          QString("Error Main:002. Could Not open COMPANY.DBF -  Please try again or contact Support.\n\n%1")
                              .arg(QString::fromStdString(e.what())));
    return 2;
  }
}
