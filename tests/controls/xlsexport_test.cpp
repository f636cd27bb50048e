// The spreadsheet writer: the file name the user gets, the question before replacing a
// file, and files written whole or not at all.

#include "XlsBytes.h"
#include "support/ScriptedDialogs.h"

#include "controls/CmXlsExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>
#include <stdexcept>

using pf::MsgButton;
using pf::MsgIcon;
using testing_support::ScriptedDialogs;
using namespace xls_bytes;

namespace {

// Writes one label at row 0, column 0. kOneCellBytes is what sheet() gives for the same cell, so
// comparing bytes checks both the format and the content.
const TXlsFill kOneCell = [](TCmXlsWriter& w) { w.Label(0, 0, QStringLiteral("A")); };
const QByteArray kOneCellBytes = sheet({{0, 0, "A"}});

// Seeds a target with known bytes, so a test can tell whether the export replaced it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Lists everything in the folder, hidden entries included, so any temporary file the writer leaves
// behind shows up.
QStringList entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each case gets a fresh folder and one scripted save dialog. The completed name must be the
// folder's only entry, and the dialog must be asked once, with the *.xls filter.
TEST(XlsFileName, XlsIsAppendedUnlessTheNameEndsSoInAnyCase) {
  struct Case {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"Lista", "Lista.xls"},           {"Lista.xls", "Lista.xls"},
      {"Lista.Xls", "Lista.Xls"},       {"Lista.XLS", "Lista.XLS"},
      {"Lista.xlsx", "Lista.xlsx.xls"}, {"Lista.txt", "Lista.txt.xls"},
      {"Lista.2024", "Lista.2024.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QString::fromUtf8(c.chosen));
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile(chosen);
    EXPECT_EQ(ExportToXls(kOneCell), TXlsExportResult::Written);
    EXPECT_EQ(entries(dir), QStringList{QString::fromUtf8(c.written)});
    EXPECT_EQ(fileBytes(dir.filePath(QString::fromUtf8(c.written))), kOneCellBytes);
    ASSERT_EQ(dialogs.saveRequests().size(), 1u);
    EXPECT_EQ(dialogs.saveRequests().front().filter, "*.xls");
  }
  // The folder's extension is not the file's.
  EXPECT_EQ(CompleteXlsFileName(QStringLiteral("/tmp/dados.xls/Lista")),
            QStringLiteral("/tmp/dados.xls/Lista.xls"));
}

// An empty path from the dialog counts as a cancel: the fill is never called.
TEST(XlsFileName, CancellingTheDialogWritesNothing) {
  ScriptedDialogs dialogs;
  dialogs.expectSaveFile({});
  bool filled = false;
  EXPECT_EQ(ExportToXls([&](TCmXlsWriter&) { filled = true; }), TXlsExportResult::Cancelled);
  EXPECT_FALSE(filled);
}

// The chosen name is completed to Lista.xls before the existence check, so choosing Lista or
// Lista.xls asks the same question about the same target.
TEST(XlsOverwrite, TheQuestionDecidesWhetherTheOldFileIsReplaced) {
  struct Case {
    const char* chosen;  // the old file is Lista.xls
    MsgButton answer;
    TXlsExportResult result;
    bool replaced;
  } cases[] = {
      {"Lista.xls", MsgButton::No, TXlsExportResult::Cancelled, false},
      {"Lista", MsgButton::No, TXlsExportResult::Cancelled, false},  // completed, then asked
      {"Lista.xls", MsgButton::Cancel, TXlsExportResult::Cancelled, false},  // closed
      {"Lista.xls", MsgButton::Yes, TXlsExportResult::Written, true},
      {"Lista", MsgButton::Yes, TXlsExportResult::Written, true},
  };
  const QByteArray old = "planilha anterior";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + " answered " + std::to_string(int(c.answer)));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Lista.xls"));
    writeFile(target, old);
    ScriptedDialogs dialogs;
    // The question is expected with a warning icon and No as the default. Only Yes writes, and
    // Cancel, the answer when the box is closed, counts as No.
    dialogs.expectSaveFile(dir.filePath(QString::fromUtf8(c.chosen)))
        .expectQuestion(target + " já existe.\nDeseja substituí-lo?", c.answer, MsgIcon::Warning,
                        MsgButton::No);
    EXPECT_EQ(ExportToXls(kOneCell), c.result);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const pf::MessageRequest& asked = dialogs.shown().front();
    EXPECT_EQ(asked.title, "Confirmar Salvar como");
    EXPECT_EQ(asked.text, target + " já existe.\nDeseja substituí-lo?");
    EXPECT_EQ(asked.buttons, (std::vector<MsgButton>{MsgButton::Yes, MsgButton::No}));
    // The old bytes survive unless the answer is Yes. In either case the folder must hold only
    // Lista.xls afterwards.
    EXPECT_EQ(fileBytes(target), c.replaced ? kOneCellBytes : old);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("Lista.xls")});
  }
}

// Anything that goes wrong ends the export without a message, with no file or with the
// old file as it was, and no temporary file left behind.
TEST(XlsWriteErrors, AFolderThatCannotBeWrittenFailsSilently) {
  // A plain file named arquivo stands where the second target needs a folder.
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("arquivo")), "x");
  const QString targets[] = {
      dir.filePath(QStringLiteral("falta/Lista.xls")),    // no such folder
      dir.filePath(QStringLiteral("arquivo/Lista.xls")),  // a file where the folder should be
  };
  for (const QString& target : targets) {
    SCOPED_TRACE(target.toStdString());
    ScriptedDialogs dialogs;  // fails the test on any message
    dialogs.expectSaveFile(target);
    EXPECT_EQ(ExportToXls(kOneCell), TXlsExportResult::Failed);
    EXPECT_FALSE(QFile::exists(target));
    // Only the seed file may remain: no target and no temporary file.
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("arquivo")});
  }
}

// The fills fail in three ways: a thrown exception, a row out of range, and a negative column. The
// first two write a cell before failing. In every case the old file must come back byte for byte.
TEST(XlsWriteErrors, AnErrorWhileWritingKeepsTheOldFile) {
  const QByteArray old = "planilha anterior";
  const struct Case {
    const char* what;
    TXlsFill fill;
  } cases[] = {
      {"the rows' source fails",
       [](TCmXlsWriter& w) {
         w.Label(0, 0, QStringLiteral("A"));
         throw std::runtime_error("dataset closed");
       }},
      {"a row beyond the sheet",
       [](TCmXlsWriter& w) {
         w.Label(0, 0, QStringLiteral("A"));
         // kMaxRow + 1 is one past the last row that Label accepts. The label test shows kMaxRow
         // itself written as 0xFFFF.
         w.Label(TCmXlsWriter::kMaxRow + 1, 0, QStringLiteral("B"));
       }},
      {"a negative column", [](TCmXlsWriter& w) { w.Label(1, -1, QStringLiteral("B")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Lista.xls"));
    writeFile(target, old);
    ScriptedDialogs dialogs;
    // The overwrite question is answered Yes, so the failed write is attempted over an existing
    // file.
    dialogs.expectSaveFile(target).expectMessage(QStringLiteral(" já existe."), MsgButton::Yes);
    EXPECT_EQ(ExportToXls(c.fill), TXlsExportResult::Failed);
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("Lista.xls")});
  }
}

// A real write error: the process may not write files beyond a few hundred bytes.
TEST(XlsWriteErrors, AShortWriteKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("Lista.xls"));
  const QByteArray old = "planilha anterior";
  writeFile(target, old);

  // RLIMIT_FSIZE caps the size of the files this process writes. Going past the cap raises
  // SIGXFSZ, which by default ends the process. Ignoring the signal makes the oversized write fail
  // with an error instead.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // WriteXlsFile is called directly, without dialogs. A hundred nine-character labels go well past
  // 300 bytes.
  const bool written = WriteXlsFile(target, [](TCmXlsWriter& w) {
    for (int row = 0; row < 100; ++row) w.Label(row, 0, QStringLiteral("Conceição"));
  });
  // The limit and the handler are restored before any check, so a failed expectation does not
  // leave later tests capped.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(fileBytes(target), old);
  EXPECT_EQ(entries(dir), QStringList{QStringLiteral("Lista.xls")});
}

// Characters missing from the code page become '?'. An empty label is still written at the last
// row and column, 0xFFFF each. A 70000-character text is cut to kMaxTextBytes.
TEST(XlsLabels, TextIsWrittenInTheCodePageAndCutToWhatALabelHolds) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("Lista.xls"));
  const QString longText(70000, u'a');
  ASSERT_TRUE(WriteXlsFile(target, [&](TCmXlsWriter& w) {
    w.Label(0, 1, QStringLiteral("€ 5 – 中"));
    w.Label(TCmXlsWriter::kMaxRow, TCmXlsWriter::kMaxCol, {});
    w.Label(2, 0, longText);
  }));
  const QByteArray cut(TCmXlsWriter::kMaxTextBytes, 'a');
  EXPECT_EQ(fileBytes(target), sheet({{0, 1, "\x80 5 \x96 ?"}, {0xFFFF, 0xFFFF, ""}, {2, 0, cut}}));
}

}  // namespace
