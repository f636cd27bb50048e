// The access review from the command line, run as the database tool.

#include "ReportFixture.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using report_test::handBuiltLines;
using report_test::tool;

namespace {

// The report's header, which is the first line of both the terminal output and the CSV file.
const QStringList kHeader = {"Usuário", "Nome completo", "Supervisor",
                             "Módulo",  "Rotina",        "Módulo inteiro"};

// A CSV line split into its fields: ";" separates, a quoted field may hold ";" and
// doubled quotes.
QStringList fieldsOf(const QString& line) {
  QStringList fields;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one literal quote, a single quote ends the
      // quoting, and ';' is plain text.
      if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u';') {
      // Only an unquoted ';' ends a field, so a;"b;c" gives two fields, a and b;c.
      fields << field;
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no ';' after it, so even an empty line gives one empty field.
  return fields << field;
}

QList<QStringList> parse(const QStringList& lines) {
  QList<QStringList> rows;
  for (const QString& line : lines) rows << fieldsOf(line);
  return rows;
}

// Terminal lines: UTF-8, one per line.
QStringList terminalLines(const QByteArray& out) {
  QStringList lines = QString::fromUtf8(out).split(u'\n');
  EXPECT_EQ(lines.takeLast(), QString());  // the last line ends too
  return lines;
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, and the checks on its content then fail.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using HandBuilt = report_test::HandBuiltSuite;

TEST_F(HandBuilt, TheFileHoldsTheExpectedLinesInWindows1252WithCrLf) {
  const QString csv = QDir(dir_->path()).filePath(QStringLiteral("acessos.csv"));
  const auto run = tool({"report", name_, "--csv", csv});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QByteArray bytes = readFile(csv);
  ASSERT_TRUE(bytes.endsWith("\r\n"));
  // Every line ends in CR LF, and no field holds a bare line break.
  QList<QByteArray> raw = bytes.split('\n');
  raw.removeLast();
  for (const QByteArray& line : raw) EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
  QStringList lines;
  // chopped(1) drops the CR before the line is decoded from Windows-1252.
  for (const QByteArray& line : raw) lines << pf::fromCp1252(line.chopped(1));
  QList<QStringList> rows = parse(lines);
  ASSERT_FALSE(rows.isEmpty());
  // The header comes first, then exactly the hand-built lines without deactivated users.
  EXPECT_EQ(rows.takeFirst(), kHeader);
  EXPECT_EQ(rows, handBuiltLines(false));

  // Accented text as single Windows-1252 bytes; quotes doubled inside a quoted field.
  EXPECT_TRUE(
      bytes.startsWith("Usu\xE1rio;Nome completo;Supervisor;M\xF3"
                       "dulo;Rotina;M\xF3"
                       "dulo inteiro\r\n"));
  EXPECT_TRUE(
      bytes.contains("\r\nCHEFE;Chefe Gon\xE7"
                     "alves;ADMIN;Kelvo Caixa;;S\r\n"));
  EXPECT_TRUE(
      bytes.contains("\r\nZECA;\"Jos\xE9 \"\"Zeca\"\" Ara\xFAjo; Filho\";CHEFE;"
                     "\"Estoque; \"\"Central\"\"\";Entradas > Notas;N\r\n"));
  EXPECT_TRUE(
      bytes.contains(";Cadastros > Clientes > Limite de cr\xE9"
                     "dito;"));
  EXPECT_FALSE(bytes.contains("\xC3"));  // nothing in UTF-8
  // The tool names the written file on stdout.
  EXPECT_TRUE(run.out.contains(csv.toUtf8()));
}

TEST_F(HandBuilt, TheTerminalShowsTheSameLinesInUtf8AndAllAddsDeactivatedUsers) {
  const auto active = tool({"report", name_});
  ASSERT_EQ(active.code, 0) << active.err.toStdString();
  QList<QStringList> rows = parse(terminalLines(active.out));
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.takeFirst(), kHeader);
  EXPECT_EQ(rows, handBuiltLines(false));
  EXPECT_TRUE(
      active.out.contains("Chefe Gon\xC3\xA7"
                          "alves"));

  // The options in either order.
  for (const QStringList& args :
       {QStringList{"report", name_, "--all"},
        QStringList{"report", name_, "--all", "--csv",
                    QDir(dir_->path()).filePath(QStringLiteral("todos.csv"))},
        QStringList{"report", name_, "--csv",
                    QDir(dir_->path()).filePath(QStringLiteral("todos2.csv")), "--all"}}) {
    const auto all = tool(args);
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    QStringList lines;
    // The CSV is split on CR LF, and the empty piece after the final one is dropped. Without
    // --csv, the lines come from stdout.
    if (args.contains(QStringLiteral("--csv"))) {
      const QString csv = args[args.indexOf(QStringLiteral("--csv")) + 1];
      lines = pf::fromCp1252(readFile(csv)).split(QStringLiteral("\r\n"));
      lines.removeLast();
    } else {
      lines = terminalLines(all.out);
    }
    rows = parse(lines);
    ASSERT_FALSE(rows.isEmpty());
    // The header is dropped without a check here, since the first test already checks it.
    rows.removeFirst();
    EXPECT_EQ(rows, handBuiltLines(true)) << args.join(u' ').toStdString();
  }
}

TEST_F(HandBuilt, FailuresExitNonZeroWithTheMessageOnStderr) {
  const QString missingFolder =
      QDir(dir_->path()).filePath(QStringLiteral("nao-existe/acessos.csv"));
  struct Case {
    QStringList args;
    int code;
    QString message;
  };
  // Exit code 1 for a file that cannot be read or written, and 2 for a bad command line. Each puts
  // its message on stderr and writes nothing to stdout.
  const Case cases[] = {
      {{"report", QDir(dir_->path()).filePath("nenhum.fdb")}, 1, "não foi possível ler"},
      {{"report", name_, "--csv", missingFolder}, 1, "não foi possível gravar"},
      {{"report", name_, "--csv"}, 2, "acessos-db report NOME [--all] [--csv ARQUIVO]"},
      {{"report", name_, "--todos"}, 2, "acessos-db report NOME [--all] [--csv ARQUIVO]"},
      {{"report", name_, "--all", "--all"}, 2, "acessos-db report NOME"},
      {{"report"}, 2, "acessos-db report NOME"},
  };
  for (const Case& c : cases) {
    const auto run = tool(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  }
  // The failed write leaves no file behind.
  EXPECT_FALSE(QFile::exists(missingFolder));
}

TEST(DemoSet, ListsEveryActiveUserWithHisModulesAndRoutines) {
  QTemporaryDir dir;
  const QString name = QDir(dir.path()).filePath(QStringLiteral("demo.fdb"));
  const auto created = tool({"create", name, "--demo"});
  ASSERT_EQ(created.code, 0) << created.err.toStdString();
  const auto active = tool({"report", name});
  ASSERT_EQ(active.code, 0) << active.err.toStdString();
  const QStringList lines = terminalLines(active.out);
  const auto all = tool({"report", name, "--all"});
  ASSERT_EQ(all.code, 0) << all.err.toStdString();
  const QStringList allLines = terminalLines(all.out);

  // Logins in order of first appearance, skipping the header line.
  auto usersIn = [](const QStringList& lines) {
    QStringList users;
    for (const QString& line : lines.mid(1))
      if (!users.contains(line.section(u';', 0, 0))) users << line.section(u';', 0, 0);
    return users;
  };
  // ADMIN, 5 supervisors and 34 active collaborators, by login; the 6 deactivated ones
  // only with --all.
  const QStringList users = usersIn(lines);
  EXPECT_EQ(users.size(), 40);
  QStringList sorted = users;
  sorted.sort();
  // The report lists users in login order.
  EXPECT_EQ(users, sorted);
  const QStringList deactivated = {"PAULO", "ALINE", "HELIO", "OTAVIO", "ADRIANA", "IGOR"};
  for (const QString& login : deactivated) {
    EXPECT_FALSE(users.contains(login)) << login.toStdString();
    EXPECT_TRUE(usersIn(allLines).contains(login)) << login.toStdString();
  }
  EXPECT_EQ(usersIn(allLines).size(), 46);
  // Every line of the active-only report also appears in the --all report.
  for (const QString& line : lines) EXPECT_TRUE(allLines.contains(line)) << line.toStdString();

  // ADMIN holds the 6 modules and their 56 active routines; the inactive ones nowhere.
  EXPECT_EQ(lines.filter(QRegularExpression("^ADMIN;")).size(), 6 + 56);
  EXPECT_TRUE(allLines.filter("Séries").isEmpty());
  EXPECT_TRUE(allLines.filter("Resumo por operador").isEmpty());

  for (const char* expected : {
           // A module held whole: a routine two levels down without a row of its own.
           "JOAO;João Silva;MARCIA;Kelvo Balanço;Lançamentos > Razão;S",
           "JOAO;João Silva;MARCIA;Kelvo Balanço;;S",
           // A routine held whole hands its routines down; held in part, only those held.
           "MARCIA;Márcia Albuquerque;ADMIN;Kelvo Notas;Notas fiscais > Emissão > Cancelar nota;N",
           "MARCIA;Márcia Albuquerque;ADMIN;Kelvo Notas;Configuração;N",
           "MARCIA;Márcia Albuquerque;ADMIN;Kelvo Notas;Configuração > Certificado digital > "
           "Renovar certificado;N",
       })
    EXPECT_TRUE(lines.contains(QString(expected))) << expected;
  // The line count for each user shows how far each grant expands into the routines below it.
  EXPECT_EQ(lines.filter(QRegularExpression("^MARCIA;")).size(), 41);
  EXPECT_EQ(lines.filter(QRegularExpression("^JOAO;")).size(), 19);
}

}  // namespace
