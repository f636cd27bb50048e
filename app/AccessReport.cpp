/*
 * Reads the users and the module names through one query object, then builds the permission tree
 * once with an ADMIN session and reloads it for each user. Each user's tree rows are walked in
 * order, and every checked module or routine becomes one line. Users come out in login order, and
 * within a user the modules are sorted by name. Header and Fields give the same six columns to
 * both the CSV and the XLS output.
 */
#include "AccessReport.h"

#include "app/PermissionCheckTree.h"
#include "app/PermissionTree.h"
#include "controls/CmXlsExport.h"
#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/Cp1252.h"

#include <QHash>

#include <algorithm>

namespace {

// The user ID the tree's session runs as.
constexpr int AdminID = 1;

struct User {
  int id;
  QString login;
  QString fullName;
  QString supervisor;
};

// The tree's view of one user's rights, as ADMIN sees them: ADMIN himself holds all.
class Viewer final : public TPermissionEditor {
 public:
  int id = 0;
  int EditedUserID() const override { return id; }
  bool EditedUserIsSupervisor() const override { return false; }
  void setUserFlagsEnabled(bool) override {}
};

std::vector<User> readUsers(TCmIBSQL& sql, bool deactivated) {
  sql.ExecSQL(QStringLiteral(
      "select U.ID, U.USUARIO, U.PRIMEIRO_NOME, U.ULTIMO_NOME, U.DESATIVADO, U.SUPERVISORID, "
      "S.USUARIO from USUARIO U left outer join USUARIO S on ( S.ID = U.SUPERVISORID )"));
  std::vector<User> users;
  for (; !sql.eof(); sql.next()) {
    // Users whose DESATIVADO is "T" are skipped unless deactivated users are asked for.
    if (!deactivated && sql.field(4).asString().trimmed() == u"T") continue;
    const int id = sql.field(0).asInteger();
    // The outer trim drops the joining space when a name part is empty: an empty first name and
    // last name "Y" give "Y", not " Y".
    const QString name =
        (sql.field(2).asString().trimmed() + u' ' + sql.field(3).asString().trimmed()).trimmed();
    // A user recorded as their own supervisor gets an empty supervisor.
    const QString supervisor =
        sql.field(5).asInteger() == id ? QString() : sql.field(6).asString().trimmed();
    users.push_back({id, sql.field(1).asString().trimmed(), name, supervisor});
  }
  sql.close();
  // The sort is stable, so users with equal logins keep the query's order.
  std::stable_sort(users.begin(), users.end(),
                   [](const User& a, const User& b) { return a.login < b.login; });
  return users;
}

// MODULO's own names, for modules the catalogue does not name.
QHash<int, QString> moduleNames(TCmIBSQL& sql) {
  QHash<int, QString> names;
  sql.ExecSQL(QStringLiteral("select ID, MODULO from MODULO"));
  for (; !sql.eof(); sql.next())
    names.insert(sql.field(0).asInteger(), sql.field(1).asString().trimmed());
  sql.close();
  return names;
}

QString quoted(const QString& field) {
  static const QString special = QStringLiteral(";\"\r\n");
  // A field with no ";", quote, CR or LF goes out unchanged; otherwise quotes are doubled and the
  // field is wrapped, so a"b becomes "a""b".
  if (std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); }))
    return field;
  QString text = field;
  text.replace(u'"', QStringLiteral("\"\""));
  return u'"' + text + u'"';
}

}  // namespace

std::vector<TAccessLine> TAccessReport::Build(pf::Database* database, pf::Transaction* transaction,
                                              bool deactivated) {
  TCmIBSQL sql;
  sql.setDatabase(database);
  sql.setTransaction(transaction);
  const std::vector<User> users = readUsers(sql, deactivated);
  const QHash<int, QString> stored = moduleNames(sql);

  TCmSQLGlobals session;
  session.UsuarioID = AdminID;
  Viewer viewer;
  // The check tree hands a routine held whole down to the routines under it.
  TPermissionCheckTree checks;
  TPermissionTree tree(database, transaction, &session, &viewer, &checks);
  tree.BuildPermissionTree();
  pf::Field* id = tree.TREE.fieldByName(QStringLiteral("ID"));
  pf::Field* path = tree.TREE.fieldByName(QStringLiteral("PARENTINDEX"));
  pf::Field* name = tree.TREE.fieldByName(QStringLiteral("NAME"));
  pf::Field* checked = tree.TREE.fieldByName(QStringLiteral("CHECKED"));
  pf::Field* module = tree.TREE.fieldByName(QStringLiteral("MODULOID"));

  std::vector<TAccessLine> lines;
  for (const User& user : users) {
    // Set before LoadPermissions, so EditedUserID answers with this user while the tree loads.
    viewer.id = user.id;
    tree.LoadPermissions(user.id);
    std::vector<TAccessLine> own;
    QStringList names;  // the routine names on the way down to the current row
    QString moduleName;
    bool whole = false;
    for (tree.TREE.first(); !tree.TREE.eof(); tree.TREE.next()) {
      // Depth is the count of colons in PARENTINDEX; top-level rows have none.
      const int depth = static_cast<int>(path->asString().count(u':'));
      // A top-level row with a non-positive ID is a module row: it resets the module name, the
      // whole-module flag and the routine path for the rows under it.
      if (id->asInteger() <= 0 && depth == 0) {
        moduleName = name->asString();
        // An empty tree name falls back to the MODULO table's name for the row's MODULOID.
        if (moduleName.isEmpty()) moduleName = stored.value(module->asInteger());
        whole = checked->asInteger() == 1;
        names.clear();
      } else {
        // Keeps only the names above this row's level, then appends its own, so the path has depth
        // names: at depth 2 one ancestor is kept and this name added.
        names.resize(std::max(depth - 1, 0));
        names << name->asString();
      }
      // Unchecked rows add no line but have already updated the module and path state; any CHECKED
      // value other than 0 counts as held.
      if (checked->asInteger() == 0) continue;
      // A depth-0 row gets an empty routine path, so the module's own line has no routine.
      own.push_back({user.login, user.fullName, user.supervisor, moduleName,
                     depth == 0 ? QString() : names.join(QStringLiteral(" > ")), whole});
    }
    // By module name; a module's lines keep the tree's order.
    std::stable_sort(own.begin(), own.end(), [](const TAccessLine& a, const TAccessLine& b) {
      return a.Module < b.Module;
    });
    // Appended user by user, keeping the users' login order.
    lines.insert(lines.end(), own.begin(), own.end());
  }
  return lines;
}

QStringList TAccessReport::Header() {
  return {QStringLiteral("Usuário"),    QStringLiteral("Nome completo"),
          QStringLiteral("Supervisor"), QStringLiteral("Módulo"),
          QStringLiteral("Rotina"),     QStringLiteral("Módulo inteiro")};
}

QStringList TAccessReport::Fields(const TAccessLine& line) {
  return {line.Login,       line.FullName,
          line.Supervisor,  line.Module,
          line.RoutinePath, line.WholeModule ? QStringLiteral("S") : QStringLiteral("N")};
}

QString TAccessReport::CsvLine(const QStringList& fields) {
  QStringList cells;
  for (const QString& field : fields) cells << quoted(field);
  return cells.join(u';');
}

QByteArray TAccessReport::Csv(const std::vector<TAccessLine>& lines) {
  QByteArray bytes = pf::toCp1252(CsvLine(Header())) + "\r\n";
  for (const TAccessLine& line : lines) bytes += pf::toCp1252(CsvLine(Fields(line))) + "\r\n";
  return bytes;
}

void TAccessReport::WriteXls(TCmXlsWriter& writer, const std::vector<TAccessLine>& lines) {
  const QStringList header = Header();
  // The header fills row 0, so the lines start at row 1.
  for (int col = 0; col < header.size(); ++col) writer.Label(0, col, header[col]);
  int row = 0;
  for (const TAccessLine& line : lines) {
    const QStringList fields = Fields(line);
    ++row;
    for (int col = 0; col < fields.size(); ++col) writer.Label(row, col, fields[col]);
  }
}
