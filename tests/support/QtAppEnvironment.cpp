// One QApplication for a widget test binary: link this object library and the
// application exists from before the first test to after the last. Form placements go
// to a temporary folder instead of beside the binary, and closing the last window does
// not end the application.
#include "controls/KelvoFormStorage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

class QtAppEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "acessos_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString ini = QDir(dir_.path()).filePath(QStringLiteral("acessos_tests.INI"));
    TKelvoFormStorage::setNamingRoutine([ini] { return ini; });
  }
  void TearDown() override {
    TKelvoFormStorage::setNamingRoutine(nullptr);
    app_.reset();
  }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
