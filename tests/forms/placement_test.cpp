/*
 * Checks that a window opened through ShowPlaced comes back where its user last left it. The place
 * is kept in an INI file, in a section named after the user and the caption without its date
 * suffix. The fixture publishes its own TCmSQLGlobals, so each form reads the user from Usuario,
 * and it points every form at a fresh prog.INI in a temporary folder. Tests open, move, size and
 * close forms, then reopen them or read the file through pf::IniFile. One test runs itself again
 * under xvfb-run and twm to get a real window-manager frame, and the last one checks how the INI
 * file name follows from the program path.
 */
#include "FormsTestSupport.h"

#include "forms/CmForm.h"
#include "support/ScriptedDialogs.h"

#include "controls/KelvoFormStorage.h"
#include "data/CmSQLGlobals.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Placement : public ::testing::Test {
 protected:
  // Forms built during the test read the current user from the published instance, so it is
  // published before any form exists.
  Placement() { TCmSQLGlobals::Publish(&globals_); }
  // The published pointer is cleared on destruction, so no later code reaches globals_ after this
  // fixture is gone.
  ~Placement() override { TCmSQLGlobals::Publish(nullptr); }

  // A form of the given caption that keeps its placement in this test's file.
  std::unique_ptr<TClsForm> form(const QString& caption, bool sizeable = false) {
    auto f = std::make_unique<TClsForm>();
    f->setCaption(caption);
    f->setSizeable(sizeable);
    // A non-sizeable form keeps this 300x200 even when its section holds another size;
    // OnlyASizeableWindowTakesItsStoredSize relies on that.
    f->resize(300, 200);
    // The file is set before any ShowPlaced, so placement never goes to the program's default INI.
    f->FormStorage()->setIniFileName(ini_);
    return f;
  }

  // Opens the window as the user, moves it, closes it; answers where it opened.
  QPoint openMoveClose(const QString& user, const QString& caption, QPoint moveTo) {
    // The user goes in before the form is shown, because the section is prefixed with it, as in
    // "ANA-Cadastro de Usuários".
    globals_.Usuario = user;
    auto f = form(caption);
    f->ShowPlaced();
    // The position is read before the move, so with no stored place it is wherever ShowPlaced puts
    // a new window.
    const QPoint opened = f->pos();
    f->move(moveTo);
    // Closing is what writes the place; the tests read the file or reopen only after a close.
    f->close();
    return opened;
  }

  // The frame the platform puts around a window.
  static QMargins frameMargins() {
    // The probe is shown with plain show, not ShowPlaced, so it gets a platform frame without
    // writing anything to the file.
    TClsForm probe;
    probe.resize(100, 80);
    probe.show();
    // The offset is client top-left minus frame top-left. Only left and top are needed, so right
    // and bottom stay 0.
    return QMargins(probe.geometry().left() - probe.frameGeometry().left(),
                    probe.geometry().top() - probe.frameGeometry().top(), 0, 0);
  }

  // dir_ is declared before ini_ because members are built in declaration order and ini_ needs
  // dir_.path().
  QTemporaryDir dir_;
  QString ini_ = QDir(dir_.path()).filePath(QStringLiteral("prog.INI"));
  TCmSQLGlobals globals_;
};

}  // namespace

// The first call opens with no stored place, so its position is the starting spot that a new
// section always gets.
TEST_F(Placement, EachUserGetsHisWindowBackWhereHeLeftIt) {
  const QString title = QStringLiteral("Cadastro de Usuários");
  const QPoint centred = openMoveClose(QStringLiteral("ANA"), title + " - (07/03/2026)", {40, 50});
  // The date suffix is not part of the section: same window, same place.
  EXPECT_EQ(openMoveClose(QStringLiteral("ANA"), title, {40, 50}), QPoint(40, 50));
  // BETO has no section of his own yet, so he gets the starting spot even though ANA's window was
  // moved.
  EXPECT_EQ(openMoveClose(QStringLiteral("BETO"), title, {120, 90}), centred);
  EXPECT_EQ(openMoveClose(QStringLiteral("ANA"), title, {40, 50}), QPoint(40, 50));
  // Each user's later opening shows the place he moved to, not the other user's.
  EXPECT_EQ(openMoveClose(QStringLiteral("BETO"), title, {120, 90}), QPoint(120, 90));
  // Another window of the same user has a place of its own.
  EXPECT_EQ(openMoveClose(QStringLiteral("ANA"), QStringLiteral("Outra"), {1, 2}), centred);

  // The file holds the client area, inside the frame of the position moved to.
  const QMargins frame = frameMargins();
  // The file is read only after every form has closed, so all writes are in it.
  const pf::IniFile file(ini_);
  // move() places the frame, but the file keeps the client area. With a frame 4 px wide on the
  // left, moving to x 40 stores Left 44.
  EXPECT_EQ(file.readInteger(QStringLiteral("ANA-Cadastro de Usuários"), QStringLiteral("Left")),
            40 + frame.left());
  EXPECT_EQ(file.readInteger(QStringLiteral("BETO-Cadastro de Usuários"), QStringLiteral("Top")),
            90 + frame.top());
}

TEST_F(Placement, TheClientAreaComesBackExactlyInsideAFrame) {
  globals_.Usuario = QStringLiteral("ANA");
  // Without a frame, geometry and frameGeometry coincide, and the test could not tell the client
  // area from the frame.
  ASSERT_FALSE(frameMargins().isNull()) << "the test needs windows with a frame";
  QRect left;
  QRect leftFrame;
  {
    auto f = form(QStringLiteral("Moldura"), true);
    f->ShowPlaced();
    // setGeometry sets the client rectangle, unlike move, which sets the frame's top-left.
    f->setGeometry(57, 63, 333, 222);  // moved and sized by its user
    left = f->geometry();
    leftFrame = f->frameGeometry();
    f->close();
  }
  // Each start closes the window again and so rewrites the place. Three starts check that what is
  // read back, then written, stays the same.
  for (int start = 1; start <= 3; ++start) {
    auto f = form(QStringLiteral("Moldura"), true);
    f->ShowPlaced();
    EXPECT_EQ(f->geometry(), left) << "start " << start;
    EXPECT_EQ(f->frameGeometry(), leftFrame) << "start " << start;
    f->close();
  }
}

// Under a real window manager the frame is the manager's, and Qt learns it late or not
// at all. The test runs itself again on a virtual X server with twm when both exist.
TEST_F(Placement, ComesBackExactlyUnderAWindowManagerFrame) {
  // The variable marks the child run. Without it this is the parent, which only launches the child
  // and reports its result.
  if (qEnvironmentVariableIsEmpty("ACESSOS_PLACEMENT_UNDER_WM")) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString twm = QStandardPaths::findExecutable(QStringLiteral("twm"));
    if (xvfb.isEmpty() || twm.isEmpty()) GTEST_SKIP() << "needs xvfb-run and twm";
    const QString rc = QDir(dir_.path()).filePath(QStringLiteral("twmrc"));
    QFile config(rc);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Fixed fonts and RandomPlacement, which makes twm place new windows itself instead of waiting
    // for the user to place them.
    config.write(
        "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
        "IconFont \"fixed\"\nIconManagerFont \"fixed\"\nRandomPlacement\n");
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ACESSOS_PLACEMENT_UNDER_WM"), QStringLiteral("1"));
    // xcb makes Qt talk to the X server started by xvfb-run, whatever platform the parent was run
    // with.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // -a lets xvfb-run choose a free display. In the sh script, $0 is this test binary and $1 the
    // twm config. twm is started in the background, then exec replaces the shell with the binary,
    // filtered to this one test.
    run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("twm -f \"$1\" 2>/dev/null & exec \"$0\" --gtest_filter=%1")
                         .arg(QStringLiteral("Placement.ComesBackExactlyUnderAWindowManagerFrame")),
                     QCoreApplication::applicationFilePath(), rc});
    // Up to 120 s for the child, covering X server start, twm and the three reopenings.
    ASSERT_TRUE(run.waitForFinished(120000));
    // The child's merged output is printed only when its exit code is not 0.
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
    return;
  }
  globals_.Usuario = QStringLiteral("ANA");
  QRect left;
  {
    auto f = form(QStringLiteral("Moldura"));
    f->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // The window manager adds its frame after the window is mapped. Until the frame's top is above
    // the client's top there is nothing to test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->frameGeometry().top() < f->geometry().top(); }))
        << "no frame from the window manager";
    f->move(100, 100);  // dragged by its title bar
    // The manager applies the move later, so the test waits until the frame really sits at (100,
    // 100) before reading the client area.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->frameGeometry().topLeft() == QPoint(100, 100); }));
    left = f->geometry();
    f->close();
  }
  for (int start = 1; start <= 3; ++start) {
    auto f = form(QStringLiteral("Moldura"));
    f->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // The wait's result is dropped on purpose: it only gives the manager time, and the next EXPECT
    // reports a mismatch along with the start number.
    static_cast<void>(QTest::qWaitFor([&] { return f->geometry() == left; }));
    EXPECT_EQ(f->geometry(), left) << "start " << start;
    f->close();
  }
}

TEST_F(Placement, OnlyASizeableWindowTakesItsStoredSize) {
  globals_.Usuario = QStringLiteral("ANA");
  // Both sections are written before any form is shown, with a size that differs from the 300x200
  // that form() sets.
  pf::IniFile file(ini_);
  for (const char* section : {"ANA-Fixa", "ANA-Livre"}) {
    const QString s = QString::fromLatin1(section);
    file.writeInteger(s, QStringLiteral("Left"), 30);
    file.writeInteger(s, QStringLiteral("Top"), 20);
    file.writeInteger(s, QStringLiteral("Width"), 450);
    file.writeInteger(s, QStringLiteral("Height"), 320);
  }
  auto fixed = form(QStringLiteral("Fixa"));
  fixed->ShowPlaced();
  // The fixed window takes the stored Left/Top but not the stored Width/Height.
  EXPECT_EQ(fixed->geometry(), QRect(30, 20, 300, 200));
  auto sizeable = form(QStringLiteral("Livre"), true);
  sizeable->ShowPlaced();
  EXPECT_EQ(sizeable->geometry(), QRect(30, 20, 450, 320));
  // Only a sizeable window writes its new size on close, and it replaces the 450 written above.
  sizeable->resize(500, 350);
  sizeable->close();
  EXPECT_EQ(file.readInteger(QStringLiteral("ANA-Livre"), QStringLiteral("Width")), 500);
}

TEST_F(Placement, AModalShowSetsTheSectionFirst) {
  globals_.Usuario = QStringLiteral("ANA");
  testing_support::ScriptedDialogs dialogs;
  QString section;
  // The dialog is intercepted while the modal show runs, so the section read here is the one set
  // before the modal loop starts.
  dialogs.expectDialog(QStringLiteral("frmModal"), [&](QDialog& d) {
    section = static_cast<TClsForm&>(d).FormStorage()->IniSection();
    return int(QDialog::Accepted);
  });
  // The caption carries a date suffix, which the section drops: "ANA-Modal".
  auto f = form(QStringLiteral("Modal - (01/01/2026)"));
  f->setObjectName(QStringLiteral("frmModal"));
  EXPECT_EQ(f->ShowModal(), QDialog::Accepted);
  EXPECT_EQ(section, QStringLiteral("ANA-Modal"));
  // After ShowModal the storage stays active.
  EXPECT_TRUE(f->FormStorage()->Active());
}

// Without ShowPlaced the storage is not active, and closing writes nothing.
TEST_F(Placement, AWindowShownWithoutPlacementStoresNothing) {
  auto f = form(QStringLiteral("Solta"));
  EXPECT_FALSE(f->FormStorage()->Active());
  f->show();
  f->move(10, 10);
  f->close();
  // The file is not even created.
  EXPECT_FALSE(QFile::exists(ini_));
}

TEST_F(Placement, AFileThatCannotBeWrittenDoesNotStopTheWindowClosing) {
  // A plain file named "arquivo" is created so that "arquivo/prog.INI" cannot be written: its
  // parent is not a folder.
  QFile blocker(QDir(dir_.path()).filePath(QStringLiteral("arquivo")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  globals_.Usuario = QStringLiteral("ANA");
  auto f = form(QStringLiteral("Bloqueada"));
  f->FormStorage()->setIniFileName(blocker.fileName() + QStringLiteral("/prog.INI"));
  f->ShowPlaced();
  // A failed write on close neither throws nor keeps the window open.
  EXPECT_NO_THROW(f->close());
  EXPECT_FALSE(f->isVisible());
  f->ShowPlaced();
  // Destroying the form while it is shown also goes through the failing write without an
  // exception.
  EXPECT_NO_THROW(f.reset());  // destroyed while shown
}

TEST(PlacementFile, IsTheProgramsNameWithTheExtensionIni) {
  struct Case {
    const char* program;
    const char* ini;
  } cases[] = {
      {"C:/Kelvo/prog.exe", "C:/Kelvo/prog.INI"},
      {"/opt/acessos/Acessos", "/opt/acessos/Acessos.INI"},
      {"/opt/v1.2/prog.old.exe", "/opt/v1.2/prog.old.INI"},
  };
  // Only the last suffix of the file name is replaced, or ".INI" is added when there is none. Dots
  // in folder names ("v1.2") and earlier dots in the name ("prog.old") stay.
  for (const Case& c : cases)
    EXPECT_EQ(TKelvoFormStorage::IniFileNameFor(QString::fromLatin1(c.program)),
              QString::fromLatin1(c.ini));

  // The installed routine is saved and cleared to see the default name, then put back so other
  // tests keep it.
  const TKelvoFormStorage::NamingRoutine installed = TKelvoFormStorage::InstalledNamingRoutine();
  TKelvoFormStorage::setNamingRoutine(nullptr);
  const QDir programDir(QCoreApplication::applicationDirPath());
  // The default is the running binary's folder plus its base name, here the test binary
  // forms_tests.
  EXPECT_EQ(TKelvoFormStorage::DefaultIniFileName(),
            programDir.filePath(QStringLiteral("forms_tests.INI")));
  TKelvoFormStorage::setNamingRoutine(installed);
  // A new form's storage takes its file name from the installed naming routine.
  EXPECT_EQ(TClsForm().FormStorage()->IniFileName(), installed());
}
