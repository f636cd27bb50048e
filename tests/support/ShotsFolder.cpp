// The screenshot program writes its PNG files to the folder ACESSOS_SHOTS names, or to
// "screenshots" in the current folder.
#include <gtest/gtest.h>

#include <QDir>

namespace {

class ShotsFolder final : public ::testing::Environment {
 public:
  void SetUp() override {
    QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
    if (folder.isEmpty()) folder = QDir::current().filePath(QStringLiteral("screenshots"));
    folder = QDir(folder).absolutePath();
    qputenv("ACESSOS_SHOTS", folder.toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    std::printf("Screenshots go to %s\n", qPrintable(folder));
  }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ShotsFolder);

}  // namespace
