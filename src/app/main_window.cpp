#include "app/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include "engine/database.h"
#include "engine/error.h"

namespace vantrel::app {

MainWindow::MainWindow(const QString& dataFolder, QWidget* parent)
    : QMainWindow(parent), m_dataFolder(dataFolder) {
  m_database = std::make_unique<engine::Database>(dataFolder.toStdString());
  m_mdi = new QMdiArea(this);
  m_mdi->setBackground(Qt::black);
  setCentralWidget(m_mdi);
  buildMenus();
  QString name = companyName();
  setWindowTitle(name.isEmpty() ? QStringLiteral("Vantrel") : QStringLiteral("Vantrel - %1").arg(name));
  statusBar()->addWidget(new QLabel(tr("Data folder: %1").arg(dataFolder)));
  resize(1024, 720);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("E&xit"), qApp, &QApplication::closeAllWindows);
}

QString MainWindow::companyName() const {
  auto company = m_database->open("COMPANY");
  company->first();
  if (!company->hasRecord()) return {};
  return QString::fromStdString(company->asString("CO_NAME"));
}

}  // namespace vantrel::app
