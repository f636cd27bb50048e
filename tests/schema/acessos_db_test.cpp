/*
 * Runs the command-line tool at the path given by ACESSOS_DB as a child process and checks its
 * create, level and upgrade commands against real database files. tool() collects the exit code
 * and both output streams, and open() connects to a file so the schema_test helpers can query it.
 * snapshotOf() reduces a database to sorted catalogue lines followed by table rows, so two
 * databases compare with one equality. Older schema levels are produced with TdmUserVersion by
 * cutting its version list before the file is handed to the tool.
 */
#include "catalogue.h"

#include "app/dtmUserVersion.h"
#include "login/LoginRules.h"
#include "versioning/CmScriptsSQL.h"

#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using schema_test::column;
using schema_test::scalar;

namespace {

// One run of the tool: the exit code, or -1 when the process did not exit normally, plus its
// standard output and error as decoded text.
struct ToolRun {
  int code;
  QString out;
  QString err;
};

ToolRun tool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ACESSOS_DB), args);
  // Waits up to 120 s. A timeout is recorded as a failure but does not stop the test.
  EXPECT_TRUE(p.waitForFinished(120000));
  // A crash or kill reports -1, which can never match the 0, 1 or 2 that the tests expect.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

std::unique_ptr<pf::Database> open(const QString& name) {
  auto db = std::make_unique<pf::Database>();
  db->setDatabaseName(name);
  // Connects as SYSDBA with the WIN1252 character set.
  db->setParams({"user_name=SYSDBA", "password=hushvault", "lc_ctype=WIN1252"});
  db->open();
  return db;
}

}  // namespace

TEST(AcessosDb, CreatesTheDemonstrationSet) {
  QTemporaryDir dir;
  const QString name = QDir(dir.path()).filePath("demo.fdb");
  // --demo makes create fill in the demonstration data. On success the output names the script
  // level reached.
  const ToolRun created = tool({"create", name, "--demo"});
  ASSERT_EQ(created.code, 0) << created.err.toStdString();
  EXPECT_TRUE(created.out.contains("COMMON.SQL 1.08"));

  const ToolRun level = tool({"level", name});
  EXPECT_EQ(level.code, 0);
  // level prints only the script name and version, ending with a newline.
  EXPECT_EQ(level.out, "COMMON.SQL 1.08\n");

  auto db = open(name);
  // There are five supervisors besides ID 1, each answering to ID 1.
  EXPECT_EQ(column(*db,
                   "select USUARIO from USUARIO where SUPERVISOR = 'T' and ID > 1 "
                   "and SUPERVISORID = 1 order by ID")
                .size(),
            5);
  const int collaborators =
      scalar(*db, "select count(*) from USUARIO where SUPERVISOR = 'F'").toInt();
  // The number of collaborators is checked as a range, 35 to 45, not as an exact count.
  EXPECT_GE(collaborators, 35);
  EXPECT_LE(collaborators, 45);
  EXPECT_GT(scalar(*db, "select count(*) from USUARIO where DESATIVADO = 'T'").toInt(), 0);
  // Every collaborator answers to one of the supervisors.
  EXPECT_EQ(scalar(*db,
                   "select count(*) from USUARIO U where U.SUPERVISOR = 'F' and not exists "
                   "(select 1 from USUARIO S where S.ID = U.SUPERVISORID and "
                   "S.SUPERVISOR = 'T' and S.ID > 1)"),
            "0");
  // Supervisors may use the user manager; passwords are upper-case MD5 of "1234".
  EXPECT_EQ(scalar(*db, "select count(*) from USUARIO_MODULO where MODULOID = 3 and TUDO is null"),
            "5");
  // Every user other than ID 1 who has a password stores the same hash.
  EXPECT_EQ(column(*db, "select distinct SENHA from USUARIO where ID > 1 and SENHA is not null"),
            QStringList{"81DC9BDB52D04DC20036DBD8313ED055"});
  // Some choose theirs at the first login.
  EXPECT_GT(scalar(*db, "select count(*) from USUARIO where SENHA is null").toInt(), 1);
  // The catalogue's modules, with routines three levels deep.
  EXPECT_EQ(column(*db, "select ID from MODULO order by ID"),
            QStringList({"1", "3", "8", "9", "10", "12", "13"}));
  // Keeps the modules that have a routine whose parent's parent is top-level (CTRL_INDEX_OWNER 0),
  // that is, routines three levels deep. Module 3 is the one with none.
  EXPECT_EQ(column(*db,
                   "select distinct MODULOID from ROTINA R where exists (select 1 from "
                   "ROTINA P join ROTINA G on G.MODULOID = P.MODULOID and G.CTRL_INDEX = "
                   "P.CTRL_INDEX_OWNER and G.CTRL_INDEX_OWNER = 0 where P.MODULOID = "
                   "R.MODULOID and P.CTRL_INDEX = R.CTRL_INDEX_OWNER) order by 1"),
            QStringList({"1", "8", "9", "10", "12", "13"}));
  // No routine points to a parent that is missing from its own module.
  EXPECT_EQ(scalar(*db,
                   "select count(*) from ROTINA R where R.CTRL_INDEX_OWNER <> 0 and not "
                   "exists (select 1 from ROTINA P where P.MODULOID = R.MODULOID and "
                   "P.CTRL_INDEX = R.CTRL_INDEX_OWNER)"),
            "0");
  // Both kinds of module right, both routine statuses.
  EXPECT_EQ(column(*db, "select distinct TUDO from USUARIO_MODULO where MODULOID <> 3 order by 1"),
            QStringList({"N", "S"}));
  EXPECT_EQ(column(*db, "select distinct STATUS from USUARIO_ROTINA order by 1"),
            QStringList({"1", "2"}));
  // Nobody holds a module his supervisor lacks.
  EXPECT_EQ(scalar(*db,
                   "select count(*) from USUARIO_MODULO UM join USUARIO U on U.ID = "
                   "UM.USUARIOID where U.SUPERVISORID > 1 and not exists (select 1 from "
                   "USUARIO_MODULO S where S.USUARIOID = U.SUPERVISORID and S.MODULOID = "
                   "UM.MODULOID)"),
            "0");

  // The message names exactly the users whom the program's login lets in.
  const QRegularExpression named(QStringLiteral("Entram neste programa: ([A-Z, ]+)\\."));
  // The capture is a comma-separated list of upper-case names. It is sorted so it can be compared
  // with the query's ordered result.
  const QRegularExpressionMatch match = named.match(created.out);
  ASSERT_TRUE(match.hasMatch()) << created.out.toStdString();
  QStringList announced = match.captured(1).split(QStringLiteral(", "));
  announced.sort();
  // LoginStatement(3) is the program's login query. Removing its user-name condition makes it
  // select every user it would let in, and the outer query then drops deactivated ones.
  QString everyone = LoginStatement(3);
  everyone.replace(QStringLiteral("( U.USUARIO = :USUARIO) and"), QString());
  EXPECT_EQ(column(*db, "select trim(USUARIO) from USUARIO where ID in (select ID from (" +
                            everyone + ")) and coalesce(DESATIVADO, 'F') <> 'T' order by 1"),
            announced);
  EXPECT_TRUE(created.out.contains("ADMIN escolhe a sua no primeiro acesso"));
  // ADMIN's password is null or blank, which matches the message that ADMIN picks one at first
  // login.
  EXPECT_EQ(scalar(*db, "select coalesce(trim(SENHA), '') from USUARIO where ID = 1"), "");

  // Running create again on an existing file exits with 1 and says on stderr that the file already
  // exists.
  const ToolRun again = tool({"create", name});
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(again.err.contains("já existe")) << again.err.toStdString();
}

TEST(AcessosDb, UpgradesWithABackup) {
  testing_support::TempDatabase tmp;
  {
    TdmUserVersion version;
    // Cutting the version list to four entries builds an older database for the tool to upgrade.
    version.ScriptsCommon()->Versions().Resize(4);
    ASSERT_TRUE(version.RunAllScripts(tmp.name()));
  }
  const QString backup = QDir(tmp.folder()).filePath("antes.gbk");
  // The file named after --backup must exist once the upgrade is done.
  const ToolRun run = tool({"upgrade", tmp.name(), "--backup", backup});
  EXPECT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("Banco de Dados foi atualizado com sucesso."));
  EXPECT_TRUE(QFile::exists(backup));
  EXPECT_EQ(tool({"level", tmp.name()}).out, "COMMON.SQL 1.08\n");
  // A second upgrade has nothing to do. It still exits 0 and says the database is already at 1.08.
  const ToolRun current = tool({"upgrade", tmp.name()});
  EXPECT_EQ(current.code, 0);
  EXPECT_TRUE(current.out.contains("já está na versão 1.08")) << current.out.toStdString();
}

TEST(AcessosDb, FailuresExitNonZero) {
  testing_support::TempDatabase tmp;
  {
    TdmUserVersion version;
    ASSERT_TRUE(version.RunAllScripts(tmp.name()));
  }
  // Marking the database 1.09, newer than the tool's 1.08, makes upgrade refuse with exit code 1
  // and print the database's version.
  tmp.exec({"update VERSAO set NUMERO = '1.09' where ID = 1"});
  const ToolRun newer = tool({"upgrade", tmp.name()});
  EXPECT_EQ(newer.code, 1);
  EXPECT_TRUE(newer.out.contains("BD: COMMON.SQL-1.09")) << newer.out.toStdString();

  QTemporaryDir dir;
  const QString absent = QDir(dir.path()).filePath("absent.fdb");
  // Each case fails at run time: a missing file for level and upgrade, a missing folder for
  // create. All exit 1 with a message on stderr.
  for (const QStringList& args : {QStringList{"level", absent}, QStringList{"upgrade", absent},
                                  QStringList{"create", dir.path() + "/no/such/dir.fdb"}}) {
    const ToolRun r = tool(args);
    EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
  }
  // Usage errors exit 2 instead: --backup with no file after it, no arguments at all, and an
  // unknown option.
  const ToolRun badBackup = tool({"upgrade", tmp.name(), "--backup"});
  EXPECT_EQ(badBackup.code, 2);
  EXPECT_TRUE(badBackup.err.contains("uso:"));
  EXPECT_EQ(tool({}).code, 2);
  EXPECT_EQ(tool({"create", absent, "--demos"}).code, 2);
}

namespace {

// Catalogue lines are sorted so that object order within a kind does not matter. Row lines arrive
// already sorted per table from rows().
QStringList snapshotOf(const QString& name) {
  auto db = open(name);
  QStringList all = schema_test::catalogue(*db);
  all.sort();
  return all + schema_test::rows(*db);
}

// Any earlier copy is removed first, because QFile::copy does not overwrite. The copy is then made
// owner-writable.
QString copyFile(const QString& from, const QString& to) {
  QFile::remove(to);
  EXPECT_TRUE(QFile::copy(from, to));
  QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return to;
}

}  // namespace

// The tool is killed while it upgrades from 1.00, after a given number of statements
// have started; the next run must finish and leave what an uninterrupted run leaves
// (the snapshot also shows pages left under a relation id that no table has).
TEST(AcessosDb, KilledUpgradeFinishesOnTheNextRun) {
  testing_support::TempDatabase tmp;
  testing_support::setForcedWrites(tmp.name(), false);
  {
    TdmUserVersion version;
    // A one-entry version list leaves the database at its first level before the upgrade.
    version.ScriptsCommon()->Versions().Resize(1);
    ASSERT_TRUE(version.RunAllScripts(tmp.name()));
  }
  // A user, a module right and a client row give the upgrade data to carry over.
  tmp.exec({"insert into USUARIO (ID, USUARIO, SUPERVISOR, SUPERVISORID) values (2, 'ANA', 'F', 1)",
            "insert into USUARIO_MODULO (USUARIOID, MODULOID) values (2, 1)",
            "insert into CLIENTE (ID, NOME, DOCUMENTO, RESPONSAVEL, TELEFONEDDD) "
            "values (7, 'Loja', '12.345.678/0001-90', 'Maria', 11)"});
  const QString reference = copyFile(tmp.path(), QDir(tmp.folder()).filePath("reference.fdb"));
  const ToolRun whole = tool({"upgrade", reference});
  ASSERT_EQ(whole.code, 0) << whole.err.toStdString();
  // The tool prints one dot per statement, so the dot count is the number of statements a full
  // upgrade runs.
  const int statements = static_cast<int>(whole.out.count(u'.'));
  ASSERT_GT(statements, 20) << whole.out.toStdString();
  const QStringList expected = snapshotOf(reference);

  for (int part = 1; part <= 4; ++part) {
    // Kill points fall at 1/5 to 4/5 of the way: with 50 statements, after 10, 20, 30 and 40.
    const int after = statements * part / 5;
    SCOPED_TRACE("killed after statement " + std::to_string(after));
    // Each round starts from a fresh copy of the database that has not been upgraded.
    const QString work = copyFile(tmp.path(), QDir(tmp.folder()).filePath("work.fdb"));
    QProcess p;
    QByteArray seen;
    QObject::connect(&p, &QProcess::readyReadStandardOutput,
                     [&] { seen += p.readAllStandardOutput(); });
    p.start(QStringLiteral(ACESSOS_DB), {"upgrade", work});
    // Waiting stops once enough dots have been seen or the process has ended on its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return seen.count('.') >= after || p.state() == QProcess::NotRunning; }, 120000));
    // A process that already finished would make the kill prove nothing, so that round fails.
    ASSERT_EQ(p.state(), QProcess::Running) << "finished before the kill";
    p.kill();
    ASSERT_TRUE(p.waitForFinished(30000));

    const ToolRun next = tool({"upgrade", work});
    EXPECT_EQ(next.code, 0) << next.out.toStdString() << next.err.toStdString();
    EXPECT_TRUE(next.out.contains("Banco de Dados foi atualizado com sucesso."))
        << next.out.toStdString();
    // The resumed file must match the uninterrupted reference in schema, rows and generator
    // values.
    EXPECT_EQ(snapshotOf(work), expected);
  }
}
