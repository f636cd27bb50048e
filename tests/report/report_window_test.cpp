// "Exportar permissões..." in the main window: the access review written as a worksheet.

#include "ReportFixture.h"
#include "support/LoginSteps.h"

#include "app/MainMenu.h"
#include "app/SharedSettings.h"
#include "app/dtmSenha.h"
#include "data/CmSQLGlobals.h"
#include "login/CmDBDataModule.h"
#include "platform/Cp1252.h"
#include "platform/Database.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <map>

using report_test::handBuiltLines;
using testing_support::ScriptedDialogs;

namespace {

// The module catalogue, as the program fills it at start.
class SharedSettings final : public ::testing::Environment {
 public:
  // gtest calls a registered environment's SetUp before the first test of the binary, so
  // InitializeSharedSettings runs once for all tests here.
  void SetUp() override { InitializeSharedSettings(); }
};
// The environment is registered during static initialization. gtest takes ownership of it, and the
// pointer is kept only so that the call has somewhere to go.
const auto* const settings = ::testing::AddGlobalTestEnvironment(new SharedSettings);

// The label cells of a worksheet, row by row; empty when the file is not one.
QList<QStringList> cellsOf(const QString& path) {
  QFile file(path);
  // An absent or unreadable file yields an empty list, which the tests then report through
  // ASSERT_FALSE(rows.isEmpty()).
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = file.readAll();
  // Reads a little-endian 16-bit value: the bytes 0x34 then 0x12 give 0x1234.
  auto word = [&](qsizetype at) {
    return static_cast<int>(static_cast<uchar>(b[at]) | static_cast<uchar>(b[at + 1]) << 8);
  };
  // Nested ordered maps sort the cells by row, then by column, whatever order the records come in.
  // A repeated row and column keeps the last text read.
  std::map<int, std::map<int, QString>> cells;
  qsizetype at = 0;
  // The stream is a run of records, each a 4-byte head (type, then body length) followed by the
  // body. The loop stops once fewer than 4 bytes remain for a head.
  while (at + 4 <= b.size()) {
    const int type = word(at);
    const int length = word(at + 2);
    // Only records of type 0x0204 are kept. In them the row is at offset 4, the column at 6, the
    // text byte count at 10 and the text from 12 on, decoded through pf::fromCp1252.
    if (type == 0x0204) {
      const int size = word(at + 10);
      cells[word(at + 4)][word(at + 6)] = pf::fromCp1252(b.mid(at + 12, size));
    }
    // Every record, kept or not, is skipped by its stated body length.
    at += 4 + length;
  }
  QList<QStringList> rows;
  for (const auto& [row, columns] : cells) {
    QStringList texts;
    for (const auto& [col, text] : columns) {
      while (texts.size() < col) texts << QString();
      texts << text;
    }
    rows << texts;
  }
  return rows;
}

class ExportWindow : public report_test::HandBuiltSuite {
 protected:
  // Logged in as ADMIN, the window shown.
  void SetUp() override {
    // The connection steps log in as ADMIN against the fixture's database name_.
    const TConnectSteps steps = testing_support::adminConnectSteps(name_);
    module_ = TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
    ASSERT_TRUE(module_->LoggedIn());
    senha_ = TClsDataModule::Create<TdmSenha>();
    window_ = std::make_unique<TfrmMainForm>();
    // The update check is replaced with a no-op so that the window starts no real check during the
    // test.
    window_->UpdateCheckWork = [](const std::atomic<bool>&) {};
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Waits for any update thread the window started, so that it has finished before the test
    // clicks.
    if (auto t = window_->updateThread()) t->wait();
  }
  void TearDown() override {
    // Released in reverse order of creation: the window first, the login module last.
    window_.reset();
    senha_.reset();
    module_.reset();
  }

  QPushButton& exportButton() {
    auto* button = window_->findChild<QPushButton*>(QStringLiteral("btnExportar"));
    EXPECT_NE(button, nullptr);
    return *button;
  }
  // Every path the tests choose lies under the fixture's temporary directory dir_.
  QString file(const QString& name) const { return QDir(dir_->path()).filePath(name); }

  std::unique_ptr<TClsDBDataModule> module_;
  std::unique_ptr<TdmSenha> senha_;
  std::unique_ptr<TfrmMainForm> window_;
};

// This is the first worksheet row. The remaining rows must equal handBuiltLines.
const QStringList kHeader = {"Usuário", "Nome completo", "Supervisor",
                             "Módulo",  "Rotina",        "Módulo inteiro"};

TEST_F(ExportWindow, WritesTheUsersTheTreeShowsToTheChosenSpreadsheet) {
  // The mnemonic ampersand is removed before the caption is compared.
  EXPECT_EQ(exportButton().text().remove(u'&'), QStringLiteral("Exportar permissões..."));
  {
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile(file(QStringLiteral("ativos")));  // ".xls" is added
    QTest::mouseClick(&exportButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.done());
    ASSERT_EQ(dialogs.saveRequests().size(), 1u);
    // The save dialog is offered the xls filter alone.
    EXPECT_EQ(dialogs.saveRequests()[0].filter, QStringLiteral("*.xls"));
  }
  QList<QStringList> rows = cellsOf(file(QStringLiteral("ativos.xls")));
  ASSERT_FALSE(rows.isEmpty());
  // takeFirst removes the header, so the remaining rows line up with handBuiltLines(false), the
  // expectation while Desativados is unchecked.
  EXPECT_EQ(rows.takeFirst(), kHeader);
  EXPECT_EQ(rows, handBuiltLines(false));

  // Deactivated users while the tree shows them; the existing file replaced on Yes.
  QTest::mouseClick(window_->chbDesativados, Qt::LeftButton, {}, QPoint(6, 8));
  ASSERT_TRUE(window_->chbDesativados->isChecked());
  {
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile(file(QStringLiteral("ativos.xls")));
    dialogs.expectMessage(QStringLiteral("já existe."), pf::MsgButton::Yes);
    QTest::mouseClick(&exportButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.done());
  }
  rows = cellsOf(file(QStringLiteral("ativos.xls")));
  ASSERT_FALSE(rows.isEmpty());
  // The header is dropped unchecked here, because the first export already compared it.
  rows.removeFirst();
  EXPECT_EQ(rows, handBuiltLines(true));
}

TEST_F(ExportWindow, CancellingWritesNothingAndAFailureIsSaid) {
  {
    ScriptedDialogs dialogs;
    // An empty name from the save dialog is the cancelled case, and no message is scripted for it.
    dialogs.expectSaveFile(QString());
    QTest::mouseClick(&exportButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.done());
  }
  // The folder does not exist, so writing there has to fail.
  const QString missing = file(QStringLiteral("nao-existe/acessos.xls"));
  {
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile(missing);
    dialogs.expectMessage(QStringLiteral("Não foi possível gravar o arquivo"));
    QTest::mouseClick(&exportButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.done());
  }
  // The failed export leaves no file behind.
  EXPECT_FALSE(QFile::exists(missing));
  // The tree and the window go on as before.
  EXPECT_NE(window_->FindUserItem(3), nullptr);
}

}  // namespace
