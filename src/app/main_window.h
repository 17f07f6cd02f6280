// The main window: a multiple-document window over the data folder.
#pragma once

#include <QMainWindow>
#include <memory>

class QMdiArea;

namespace vantrel::engine {
class Database;
}

namespace vantrel::app {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(const QString& dataFolder, QWidget* parent = nullptr);
  ~MainWindow() override;

 private:
  void buildMenus();
  QString companyName() const;

  QString m_dataFolder;
  std::unique_ptr<engine::Database> m_database;
  QMdiArea* m_mdi = nullptr;
};

}  // namespace vantrel::app
