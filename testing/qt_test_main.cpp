// Test main for widget tests: one QApplication for the whole run, on the
// offscreen platform unless the caller chose another, with user settings
// in a folder of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    QString runtime = QDir::tempPath() + "/vantrel-runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
  }
  // Remembered window places and other user settings stay out of the
  // user's own and out of other test runs.
  QByteArray config = (QDir::tempPath() + "/vantrel-config-XXXXXX").toLocal8Bit();
  if (::mkdtemp(config.data())) ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  QDir(QString::fromLocal8Bit(config)).removeRecursively();
  return result;
}
