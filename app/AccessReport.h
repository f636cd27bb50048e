#pragma once
// Who holds what: one line per module and routine each user holds, read the way the
// permission tree of the user editor shows it, for auditors and their spreadsheets.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TCmXlsWriter;

namespace pf {
class Database;
class Transaction;
}  // namespace pf

struct TAccessLine {
  QString Login;
  QString FullName;
  QString Supervisor;  // the supervisor's login; empty for ADMIN and unknown supervisors
  QString Module;
  QString RoutinePath;  // "Lançamentos > Razão"; empty on the module's own line
  bool WholeModule = false;
  bool operator==(const TAccessLine&) const = default;
};

class TAccessReport {
 public:
  // Every active user (with `deactivated` also the others), by login; each user's modules
  // by name, and the routines of a module in the order the tree shows them.
  static std::vector<TAccessLine> Build(pf::Database* database, pf::Transaction* transaction,
                                        bool deactivated);

  // Column titles and the cells of one line.
  static QStringList Header();
  static QStringList Fields(const TAccessLine& line);

  // A line of ";"-separated fields; a field with ";", a quote or a line break is quoted,
  // its quotes doubled.
  static QString CsvLine(const QStringList& fields);
  // Header and lines in Windows-1252, each ended by CR LF.
  static QByteArray Csv(const std::vector<TAccessLine>& lines);
  // Header in row 0, the lines below it.
  static void WriteXls(TCmXlsWriter& writer, const std::vector<TAccessLine>& lines);
};
