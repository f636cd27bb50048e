/*
 * Runs a script of SQL and interactive-tool commands against one database. Execute reads the
 * shared settings, splits the lines with ParseScript, and hands each statement to runStatement,
 * which handles local commands (switches, SET NAMES, dialect, AUTODDL, nested INPUT) itself. Other
 * text goes to runSql: DROP, CREATE and CONNECT are handled by hand, and anything else is prepared
 * in a private transaction to learn its type, then run as a query, DML, DDL, COMMIT or ROLLBACK.
 * The statement objects of a run come from the database's transaction list by index and are
 * released when the run ends or fails. Failures surface as EISQLException.
 */
#include "CmIBSQLObj.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/FbApi.h"

namespace {

// Pending events get a turn every 256 lines while a long script is split.
constexpr int kParseYield = 256;    // lines between two event-loop turns while splitting
constexpr int kMaxInputDepth = 16;  // nested INPUT files
// 64 MiB, the largest INPUT file that is read.
constexpr qint64 kMaxInputBytes = qint64(64) << 20;

void letEventsRun() {
  // Without an application object there is no event loop to turn, so nothing happens.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QString errorText(const std::exception& e) {
  // The known error types give their own message; any other exception falls back to what(),
  // decoded as local 8-bit text.
  if (auto* db = dynamic_cast<const pf::DatabaseError*>(&e)) return db->message();
  if (auto* pe = dynamic_cast<const pf::Error*>(&e)) return pe->message();
  if (auto* ie = dynamic_cast<const EISQLException*>(&e)) return ie->Message();
  return QString::fromLocal8Bit(e.what());
}

[[noreturn]] void fail(int kind, const QString& message, const QString& statement) {
  throw EISQLException(kind, message, kISQLSourceDatabase, statement);
}

// "ON..." gives on, "OFF..." off, anything else on.
bool onOff(const QString& upper, qsizetype commandLength) {
  // With "SET PLAN OFF" and a command length of 9, the word is "OFF", giving off; "SET PLAN" alone
  // gives an empty word, and so on.
  const QString word = upper.mid(commandLength).trimmed();
  if (word.startsWith(u"OFF")) return false;
  return true;
}

// A quoted name at the start of `text`: it ends at a matching quote followed by a
// blank, a line break or the end. Returns false when there is none.
bool quotedName(const QString& text, QString& name, QString& rest) {
  // The closing quote must be followed by a blank, a line break or the end: "'it's x' user 'u1'"
  // gives the name "it's x" and the rest "user 'u1'".
  if (text.isEmpty() || (text[0] != u'\'' && text[0] != u'"')) return false;
  const QChar quote = text[0];
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] != quote) continue;
    const bool atEnd = i + 1 == text.size();
    if (atEnd || text[i + 1] == u' ' || text[i + 1] == u'\r' || text[i + 1] == u'\n' ||
        text[i + 1] == u'\t') {
      name = text.mid(1, i - 1);
      rest = text.mid(i + 1).trimmed();
      return !name.isEmpty();
    }
  }
  return false;
}

QString unquoted(QString value) {
  // Strips one pair of matching outer quotes: 'x.fdb' and "x.fdb" both give x.fdb, while 'x.fdb"
  // stays as it is.
  if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') &&
      value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

// The word after CREATE / DROP / ALTER names what a DDL statement works on.
int ddlObject(const QString& upper, qsizetype actionLength) {
  static const std::pair<const char16_t*, int> kWords[] = {
      {u"VIEW", obView},           {u"TABLE", obTable},       {u"PROCEDURE", obProcedure},
      {u"DOMAIN", obDomain},       {u"EXTERNAL", obExternal}, {u"FILTER", obFilter},
      {u"EXCEPTION", obException}, {u"ROLE", obRole},         {u"GENERATOR", obGenerator},
      {u"TRIGGER", obTrigger},
  };
  // Only the first word after the action counts: "CREATE TABLE T (...)" gives obTable, and "CREATE
  // UNIQUE INDEX ..." gives obOther.
  QString first = upper.mid(actionLength).trimmed();
  static const QRegularExpression blank(QStringLiteral("\\s"));
  const qsizetype at = first.indexOf(blank);
  if (at >= 0) first = first.left(at);
  for (const auto& [name, code] : kWords)
    if (first == QStringView(name)) return code;
  return obOther;
}

qint64 infoValue(pf::Database* db, unsigned char item) {
  // Answers 0 without a connection, on a failed call, or when the reply starts with another item.
  if (!db || !db->connected()) return 0;
  const unsigned char items[] = {item, isc_info_end};
  unsigned char buffer[64] = {};
  pf::fb::Status status;
  db->attachment()->getInfo(&status, sizeof items, items, sizeof buffer, buffer);
  if (status.failed() || buffer[0] != item) return 0;
  // The reply holds the item, a 2-byte little-endian length, then the value in little-endian
  // bytes, of which at most 8 are used.
  const int length = buffer[1] | (buffer[2] << 8);
  qint64 value = 0;
  for (int i = 0; i < length && i < 8; ++i) value |= qint64(buffer[3 + i]) << (8 * i);
  return value;
}

QString durationText(qint64 ms, QChar lastSeparator) {
  // 3723456 ms with '.' gives "01:02:03.0456"; the milliseconds fill four digits.
  const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
  return QStringLiteral("%1:%2:%3%4%5")
      .arg(h, 2, 10, QChar(u'0'))
      .arg(m, 2, 10, QChar(u'0'))
      .arg(s, 2, 10, QChar(u'0'))
      .arg(lastSeparator)
      .arg(f, 4, 10, QChar(u'0'));
}

}  // namespace

// ---- Exception and settings ----------------------------------------------------

EISQLException::EISQLException(int kind, const QString& message, int source,
                               const QString& statement)
    : std::runtime_error(message.toStdString()),
      message_(message),
      kind_(kind),
      source_(source),
      statement_(statement) {}

std::vector<TISQLSetting>& ISQLSettings() {
  // One list is shared by every runner in the program, and each TCmIBSQLObj constructor resets it
  // to the defaults.
  static std::vector<TISQLSetting> settings;
  return settings;
}

void ResetISQLSettings() {
  ISQLSettings() = {
      {"SystemData", false},       {"Dependencies", true},    {"UseDefaultEditor", true},
      {"ShowQueryPlan", true},     {"AutoCommitDDL", true},   {"ShowStatistics", true},
      {"ShowInListFormat", false}, {"SaveISQLOutput", false}, {"UpdateOnConnect", false},
      {"UpdateOnCreate", false},   {"ClearInput", true},      {"CharacterSet", "None"},
      {"BlobDisplay", "Restrict"}, {"BlobSubtype", "Text"},   {"ISQLTerminator", ";"},
      {"CommitOnExit", 0},         {"ViewStyle", 3},          {"DefaultDialect", 3},
  };
}

// An unknown name gives an empty QVariant, so toString() yields an empty text and toInt() yields
// 0.
QVariant ISQLSetting(const QString& name) {
  for (const TISQLSetting& s : ISQLSettings())
    if (s.Name == name) return s.Value;
  return {};
}

void setISQLSetting(const QString& name, const QVariant& value) {
  for (TISQLSetting& s : ISQLSettings())
    if (s.Name == name) {
      s.Value = value;
      return;
    }
  // An unknown name is appended, so later lookups find it.
  ISQLSettings().push_back({name, value});
}

// ---- Splitting -------------------------------------------------------------------

// Splits as the interactive SQL tool does: a terminator inside a string, a quoted name or
// a comment does not end a statement; comments before a statement are not part of it.
QStringList TCmIBSQLObj::ParseScript(const QStringList& lines, const QString& terminator) {
  enum class State { Code, Quoted, Comment };
  QStringList statements;
  QString term = terminator;
  QString acc;  // the statement so far, from its first significant character
  State state = State::Code;
  QChar quote;
  // Ends the current statement: blank text is dropped, SET TERM changes the terminator without
  // becoming a statement, and anything else is added to the list.
  auto finish = [&] {
    const QString text = acc.trimmed();
    acc.clear();
    if (text.isEmpty()) return;
    // "SET TERM ^" and "SET TERMINATOR ^" both switch to "^"; the old terminator has already been
    // consumed and ended this command.
    static const QRegularExpression setTerm(
        QStringLiteral("^SET\\s+TERM(?:INATOR)?(?:\\s+(.*))?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The prefix test spares the regular expression on most statements.
    const QRegularExpressionMatch m = text.startsWith(u"SET", Qt::CaseInsensitive)
                                          ? setTerm.match(text)
                                          : QRegularExpressionMatch();
    if (m.hasMatch()) {
      // An empty new terminator keeps the old one.
      const QString next = m.captured(1).trimmed();
      if (!next.isEmpty()) term = next;
      return;
    }
    statements << text;
  };
  const qsizetype n = lines.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i % kParseYield == 0) letEventsRun();
    const QString& line = lines[i];
    const QStringView view(line);
    // Outside a string, blank lines are skipped and add no line break to the statement.
    if (state != State::Quoted) {
      const QStringView t = view.trimmed();
      if (t.isEmpty()) continue;
      // A stray comment end before any statement text is dropped.
      if (state == State::Code && acc.isEmpty() && t == u"*/") continue;
    }
    // A line break inside a string is data: the interactive tool keeps it as LF.
    if (!acc.isEmpty())
      acc += state == State::Quoted ? QStringLiteral("\n") : QStringLiteral("\r\n");
    const qsizetype size = line.size();
    qsizetype c = 0;
    while (c < size) {
      switch (state) {
        case State::Quoted: {
          // Up to the closing quote; a doubled quote stays inside.
          qsizetype end = line.indexOf(quote, c);
          // A doubled quote is stepped over: in 'it''s' the end is the quote after s.
          while (end >= 0 && end + 1 < size && line[end + 1] == quote)
            end = line.indexOf(quote, end + 2);
          // With no closing quote on this line, the rest is kept and the string goes on in the
          // next line.
          if (end < 0) {
            acc += view.mid(c);
            c = size;
          } else {
            acc += view.mid(c, end + 1 - c);
            c = end + 1;
            state = State::Code;
          }
          break;
        }
        case State::Comment: {
          const qsizetype end = line.indexOf(QStringLiteral("*/"), c);
          const qsizetype stop = end < 0 ? size : end + 2;
          // Comment text is kept only inside a statement that has already begun.
          if (!acc.isEmpty()) acc += view.mid(c, stop - c);
          if (end >= 0) state = State::Code;
          c = stop;
          break;
        }
        case State::Code: {
          const QChar ch = line[c];
          // The first character is compared before the whole terminator, so a terminator longer
          // than one character costs little on ordinary characters.
          if (ch == term[0] && view.mid(c).startsWith(term)) {
            c += term.size();  // before a SET TERM changes it
            finish();
          } else if (ch == u'-' && c + 1 < size && line[c + 1] == u'-') {
            if (!acc.isEmpty()) acc += view.mid(c);
            c = size;
          } else if (ch == u'/' && c + 1 < size && line[c + 1] == u'*') {
            if (!acc.isEmpty()) acc += QStringLiteral("/*");
            c += 2;
            state = State::Comment;
          } else if (ch == u'\'' || ch == u'"') {
            // The opening quote is kept and remembered, so a quote of the other kind inside does
            // not end the string.
            acc += ch;
            quote = ch;
            state = State::Quoted;
            ++c;
          } else if (acc.isEmpty() && ch.isSpace()) {
            ++c;
          } else {
            // A run of ordinary characters.
            qsizetype end = c + 1;
            // The run stops at any character that could begin a terminator, a comment or a string;
            // a lone '-' or '/' then simply starts the next run.
            while (end < size) {
              const QChar e = line[end];
              if (e == term[0] || e == u'-' || e == u'/' || e == u'\'' || e == u'"') break;
              ++end;
            }
            acc += view.mid(c, end - c);
            c = end;
          }
          break;
        }
      }
    }
  }
  // A string or comment left open at the end is a parse error, and because Execute splits first,
  // nothing of the script has run yet.
  if (state != State::Code)
    throw EISQLException(eiParse, QStringLiteral("Unable to parse script"), kISQLSourceDatabase,
                         QString());
  // The end of the script ends the last statement.
  finish();
  return statements;
}

// ---- Runner ------------------------------------------------------------------------

TCmIBSQLObj::TCmIBSQLObj(QObject* owner) : QObject(owner) { ResetISQLSettings(); }

TCmIBSQLObj::~TCmIBSQLObj() {
  // Releasing may throw from the commit of the private transaction, and a destructor must not let
  // that out.
  try {
    releaseRun();
  } catch (...) {
  }
}

// A switch that was never set reads as off.
bool TCmIBSQLObj::Switch(const QString& name) const {
  for (const auto& [n, on] : switches_)
    if (n == name) return on;
  return false;
}

pf::Transaction* TCmIBSQLObj::transactionAt(int index) const {
  // No database, or any index outside the database's transaction list, gives null.
  if (!database_ || index < 0 || index >= database_->transactionCount()) return nullptr;
  return database_->transactions(index);
}

pf::Transaction* TCmIBSQLObj::mainTransaction() const {
  // The dataset's own transaction takes precedence, so DML runs in the transaction the dataset
  // reads in.
  if (dataset_ && dataset_->transaction()) return dataset_->transaction();
  return transactionAt(defaultTransIdx_);
}

// Builds the run's statement objects: main_ on the main (or the dataset's) transaction, ddl_ on
// the DDL transaction, and probe_ on a read-committed transaction owned here, used only to learn
// statement types. Both indexes must name transactions, or the run fails with eiSetup.
void TCmIBSQLObj::setUpStatements() {
  pf::Transaction* mainTr = transactionAt(defaultTransIdx_);
  pf::Transaction* ddlTr = transactionAt(ddlTransIdx_);
  if (!mainTr || !ddlTr) fail(eiSetup, QStringLiteral("Transaction index out of range"), QString());
  try {
    main_ = std::make_unique<pf::Sql>();
    main_->setParamCheck(false);
    main_->setDatabase(database_);
    main_->setTransaction(dataset_ && dataset_->transaction() ? dataset_->transaction() : mainTr);
    ddl_ = std::make_unique<pf::Sql>();
    ddl_->setParamCheck(false);
    ddl_->setDatabase(database_);
    ddl_->setTransaction(ddlTr);
    private_ = std::make_unique<pf::Transaction>();
    private_->setParams(pf::Transaction::readCommittedParams());
    private_->setDefaultDatabase(database_);
    probe_ = std::make_unique<pf::Sql>();
    probe_->setParamCheck(false);
    probe_->setDatabase(database_);
    probe_->setTransaction(private_.get());
  } catch (const std::exception& e) {
    fail(eiSetup, errorText(e), QString());
  }
}

void TCmIBSQLObj::releaseRun() {
  // Statements are dropped before the private transaction they use, and an open private
  // transaction is committed, not rolled back.
  probe_.reset();
  main_.reset();
  ddl_.reset();
  if (private_) {
    if (private_->inTransaction()) private_->commit();
    private_.reset();  // leaves the database's list of transactions
  }
}

void TCmIBSQLObj::Execute() {
  // An empty terminator setting falls back to ';'.
  QString term = ISQLSetting(QStringLiteral("ISQLTerminator")).toString();
  if (term.isEmpty()) term = QStringLiteral(";");
  charset_ = ISQLSetting(QStringLiteral("CharacterSet")).toString();
  dialect_ = ISQLSetting(QStringLiteral("DefaultDialect")).toInt();
  switches_.clear();
  output_ = false;
  lastDatabaseName_.clear();
  plan_.clear();
  // The previous run's counters are cleared; after this run they hold the values of the last
  // statement measured.
  records_ = prepareMs_ = executeMs_ = 0;
  startMemory_ = currentMemory_ = buffers_ = reads_ = writes_ = 0;
  clock_.start();

  // The whole script is split before any statement runs.
  parsed_ = ParseScript(query_, term);
  releaseRun();
  try {
    // Without an open connection no statement objects are built, so until CONNECT or CREATE
    // DATABASE builds them, other SQL fails with "No active connection".
    if (database_ && database_->connected()) setUpStatements();
    for (const QString& statement : parsed_) {
      letEventsRun();
      if (OnQueryProgress) OnQueryProgress();
      runStatement(statement);
    }
  } catch (...) {
    try {
      releaseRun();
    } catch (...) {
    }
    throw;
  }
  // Statistics are written only after every statement has succeeded.
  writeStatistics();
}

void TCmIBSQLObj::runStatement(const QString& text) {
  const QString upper = text.trimmed().toUpper();
  // "SHOW " needs its blank; these commands of the interactive tool are skipped without a word.
  static const char16_t* const kIgnored[] = {u"BLOBDUMP", u"EDIT", u"EXIT",
                                             u"HELP",     u"QUIT", u"SHOW "};
  for (const char16_t* word : kIgnored)
    if (upper.startsWith(QStringView(word))) return;
  // "INSERT ..." matches neither "IN " nor "INPUT", so it goes on to SQL.
  if (upper.startsWith(u"IN ") || upper.startsWith(u"INPUT")) return runInput(text);
  if (upper.startsWith(u"OUT ") || upper.startsWith(u"OUTPUT")) {
    // Only the flag is set; the text itself still goes to runSql.
    output_ = true;
    return runSql(text);
  }
  static const char16_t* const kSwitches[] = {u"SET COUNT", u"SET ECHO",  u"SET LIST",
                                              u"SET PLAN",  u"SET STATS", u"SET TIME"};
  for (const char16_t* command : kSwitches) {
    const QStringView c(command);
    if (!upper.startsWith(c)) continue;
    // "SET STATS OFF" gives the name STATS and, reading from position 10, off; a repeated switch
    // overwrites its entry.
    const QString name = c.mid(4).toString();
    const bool on = onOff(upper, c.size() + 1);
    for (auto& s : switches_)
      if (s.first == name) {
        s.second = on;
        return;
      }
    switches_.emplace_back(name, on);
    return;
  }
  if (upper.startsWith(u"SET NAMES")) {
    // 9 is the length of "SET NAMES". The name keeps its case and is used by the next CONNECT.
    charset_ = text.trimmed().mid(9).trimmed();
    return;
  }
  if (upper.startsWith(u"SET SQL DIALECT")) {
    // 16 skips "SET SQL DIALECT " with its blank, so "SET SQL DIALECT 1" gives 1; a value that is
    // not an integer throws pf::Error.
    const QString number = upper.mid(16).trimmed();
    bool ok = false;
    const int dialect = number.toInt(&ok);
    if (!ok) throw pf::Error(QStringLiteral("'%1' is not a valid integer value").arg(number));
    dialect_ = dialect;
    if (database_) {
      try {
        database_->setSqlDialect(dialect);
      } catch (const std::exception& e) {
        fail(eiDialect, errorText(e), text);
      }
      // Any dialect other than 1 or 2 is reported as obDialect3.
      fire(evDialect, dialect == 1 ? obDialect1 : dialect == 2 ? obDialect2 : obDialect3, dialect);
    }
    return;
  }
  if (upper.startsWith(u"SET AUTODDL") || upper.startsWith(u"SET AUTO")) {
    // 12 and 9 are the lengths of "SET AUTODDL" and "SET AUTO" plus one blank; both forms take ON
    // or OFF.
    autoDDL_ = onOff(upper, upper.startsWith(u"SET AUTODDL") ? 12 : 9);
    fire(evAutoDDL, obAutoDDL, autoDDL_);
    return;
  }
  runSql(text);
}

void TCmIBSQLObj::runInput(const QString& statement) {
  // The file name is everything after the first blank, unquoted: "INPUT 'a b.sql'" reads a b.sql.
  const QString trimmed = statement.trimmed();
  // The name keeps its case: file systems here tell upper from lower case.
  const QString fileName = unquoted(trimmed.mid(trimmed.indexOf(u' ') + 1).trimmed());
  auto refuse = [&](const QString& why) {
    throw EISQLException(eiInput, why, kISQLSourceFile, fileName);
  };
  const QFileInfo info(fileName);
  // Devices and pipes never end or never answer: only regular files are read.
  if (info.exists() && !info.isFile())
    refuse(QStringLiteral("Not a regular file: %1").arg(fileName));
  // A missing file has an empty canonical path, so the cycle test is skipped and the open below
  // reports the error.
  const QString path = info.canonicalFilePath();
  // The chain holds the canonical paths of the files being read, so a file reached through another
  // path is still caught.
  if (!path.isEmpty() && inputChain_.contains(path))
    refuse(QStringLiteral("INPUT of a file that is already being read: %1")
               .arg((inputChain_ + QStringList{path}).join(QStringLiteral(" -> "))));
  if (inputChain_.size() >= kMaxInputDepth)
    refuse(QStringLiteral("INPUT nested more than %1 levels deep: %2")
               .arg(kMaxInputDepth)
               .arg(fileName));
  const QString tooLarge =
      QStringLiteral("File larger than %1 bytes: %2").arg(kMaxInputBytes).arg(fileName);
  // The size is checked before reading and again after.
  if (info.size() > kMaxInputBytes) refuse(tooLarge);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) refuse(file.errorString());
  const QByteArray bytes = file.read(kMaxInputBytes + 1);  // it may have grown meanwhile
  if (bytes.size() > kMaxInputBytes) refuse(tooLarge);
  // The bytes are decoded as Windows-1252, and CRLF becomes LF so that each line ends once when
  // split.
  QString text = pf::fromCp1252(bytes.constData(), bytes.size());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The nested runner shares the database, dataset, transaction indexes, AUTODDL state and
  // callbacks. Its terminator, switches and statistics start afresh, and any failure it throws
  // ends this run as well.
  TCmIBSQLObj nested(this);
  nested.inputChain_ = inputChain_ + QStringList{path};
  nested.setQuery(text.split(u'\n'));
  nested.setDatabase(database_);
  nested.setDataset(dataset_);
  nested.setDefaultTransIDX(defaultTransIdx_);
  nested.setDDLTransIDX(ddlTransIdx_);
  nested.setAutoDDL(autoDDL_);
  nested.OnDataOutput = OnDataOutput;
  nested.OnISQLEvent = OnISQLEvent;
  nested.OnQueryProgress = OnQueryProgress;
  nested.Execute();
}

void TCmIBSQLObj::fire(int event, int subEvent, const QVariant& data) {
  // Events go out only when a handler is set, and the database travels with each one.
  if (OnISQLEvent) OnISQLEvent(event, subEvent, data, database_);
}

void TCmIBSQLObj::runSql(const QString& text) {
  const QString upper = text.trimmed().toUpper();
  // The statement objects are dropped before the database is dropped.
  if (upper.startsWith(u"DROP DATABASE")) {
    if (!database_ || !database_->connected())
      fail(eiPrepare, QStringLiteral("No active connection"), text);
    const QString name = database_->databaseName();
    try {
      main_.reset();
      ddl_.reset();
      probe_.reset();
      database_->dropDatabase();
    } catch (const std::exception& e) {
      fail(eiDDL, errorText(e), text);
    }
    fire(evDrop, obDatabase, name);
    return;
  }
  if (upper.startsWith(u"CREATE DATABASE") || upper.startsWith(u"CREATE SCHEMA"))
    return createDatabase(text);
  if (upper.startsWith(u"CONNECT")) return connectDatabase(text);

  if (!database_ || !database_->connected() || !main_)
    fail(eiPrepare, QStringLiteral("No active connection"), text);
  pf::SqlType type = pf::SqlType::Unknown;
  try {
    // A transaction left open by an earlier probe is committed first.
    if (private_->inTransaction()) private_->commit();
    private_->startTransaction();
    probe_->setSql(text);
    // Only preparing, in the private transaction, tells the statement type without running the
    // text or touching the main transaction.
    probe_->prepare();
    type = probe_->sqlType();
    probe_->close();
    probe_->freeHandle();
    private_->commit();
  } catch (const std::exception& e) {
    try {
      probe_->freeHandle();
      // On failure the handle is freed and the probe's transaction rolled back; errors there are
      // dropped so that the prepare error is the one reported.
      if (private_->inTransaction()) private_->rollback();
    } catch (...) {
    }
    fail(eiPrepare, errorText(e), text);
  }
  switch (type) {
    case pf::SqlType::Select:
    case pf::SqlType::ExecProcedure:
    case pf::SqlType::SelectForUpdate: return runQuery(text);
    case pf::SqlType::Insert:
    case pf::SqlType::Update:
    case pf::SqlType::Delete: return runDml(text);
    case pf::SqlType::DDL:
    case pf::SqlType::SetGenerator: return runDdl(text);
    case pf::SqlType::Commit: return endTransactions(true);
    case pf::SqlType::Rollback: return endTransactions(false);
    default: return;  // SET TRANSACTION and the like run nothing
  }
}

void TCmIBSQLObj::beginStatistics() {
  // Memory and I/O counters are read only when statistics are on.
  if (!statistics_) return;
  startMemory_ = infoValue(database_, isc_info_current_memory);
}

void TCmIBSQLObj::endStatistics() {
  if (!statistics_) return;
  currentMemory_ = infoValue(database_, isc_info_current_memory);
  buffers_ = infoValue(database_, isc_info_num_buffers);
  reads_ = infoValue(database_, isc_info_reads);
  writes_ = infoValue(database_, isc_info_writes);
}

void TCmIBSQLObj::prepareAndExecute(pf::Sql& sql, const QString& text) {
  pf::Transaction* tr = sql.transaction();
  // A transaction that has not started yet is started here.
  if (tr && !tr->inTransaction()) tr->startTransaction();
  qint64 t0 = clock_.elapsed();
  sql.setSql(text);
  sql.prepare();
  // Prepare and execute times are measured separately and describe only the last statement.
  prepareMs_ = clock_.elapsed() - t0;
  t0 = clock_.elapsed();
  sql.execQuery();
  executeMs_ = clock_.elapsed() - t0;
}

void TCmIBSQLObj::runQuery(const QString& text) {
  try {
    beginStatistics();
    // With a dataset the query runs in it, so its rows stay open for display.
    if (dataset_) {
      dataset_->close();
      prepareAndExecute(*dataset_, text);
      try {
        plan_ = dataset_->plan();
      } catch (const std::exception&) {
        plan_.clear();
      }
      if (plan_.isEmpty()) plan_ = QStringLiteral("Plan could not be retreived");
      records_ = dataset_->recordCount();
    } else {
      prepareAndExecute(*main_, text);
      records_ = main_->recordCount();
      main_->close();
      // A prepared statement would keep its tables in use for later DDL.
      main_->freeHandle();
    }
    endStatistics();
  } catch (const std::exception& e) {
    // The object that ran the query is closed, and an error from the close is dropped.
    try {
      (dataset_ ? dataset_.data() : main_.get())->close();
    } catch (...) {
    }
    fail(eiQuery, errorText(e), text);
  }
}

void TCmIBSQLObj::runDml(const QString& text) {
  try {
    beginStatistics();
    // The transaction is taken anew for each statement: the dataset's when it has one, else the
    // default one.
    main_->setTransaction(mainTransaction());
    prepareAndExecute(*main_, text);
    try {
      plan_ = main_->plan();
    } catch (const std::exception&) {
      plan_.clear();
    }
    // For DML the count is the rows affected, which the evRowsAffected event also reports.
    records_ = main_->rowsAffected();
    main_->close();
    main_->freeHandle();
    fire(evRowsAffected, obOther, records_);
    endStatistics();
  } catch (const std::exception& e) {
    try {
      main_->close();
    } catch (...) {
    }
    fail(eiDML, errorText(e), text);
  }
}

void TCmIBSQLObj::runDdl(const QString& text) {
  const QString upper = text.trimmed().toUpper();
  int action = evOther;
  qsizetype length = 0;
  // CREATE, DROP and ALTER set the event; other DDL, such as SET GENERATOR, is reported as evOther
  // with obOther.
  if (upper.startsWith(u"CREATE"))
    action = evCreate, length = 6;
  else if (upper.startsWith(u"DROP"))
    action = evDrop, length = 4;
  else if (upper.startsWith(u"ALTER"))
    action = evAlter, length = 5;
  const int object = action == evOther ? obOther : ddlObject(upper, length);
  pf::Transaction* tr = ddl_->transaction();
  try {
    beginStatistics();
    prepareAndExecute(*ddl_, text);
    ddl_->close();
    ddl_->freeHandle();
    // With AUTODDL each DDL statement is committed at once; without it, the change waits for
    // COMMIT.
    if (autoDDL_) tr->commit();
    endStatistics();
  } catch (const std::exception& e) {
    try {
      ddl_->close();
      ddl_->freeHandle();
      // Without AUTODDL the transaction is left as it is, together with the earlier uncommitted
      // DDL.
      if (autoDDL_ && tr->inTransaction()) tr->rollback();
    } catch (...) {
    }
    fail(eiDDL, errorText(e), text);
  }
  // The event carries the name of the database last created or connected in this run, and is empty
  // otherwise.
  fire(action, object, lastDatabaseName_);
}

void TCmIBSQLObj::endTransactions(bool commit) {
  try {
    pf::Transaction* mainTr = mainTransaction();
    pf::Transaction* ddlTr = ddl_ ? ddl_->transaction() : nullptr;
    // Main goes before DDL; when both are one transaction, the second pass finds it ended and
    // skips it.
    for (pf::Transaction* tr : {mainTr, ddlTr}) {
      if (!tr || !tr->inTransaction()) continue;
      if (commit)
        tr->commit();
      else
        tr->rollback();
    }
  } catch (const std::exception& e) {
    // The statement text in the error is COMMIT or ROLLBACK, not the script text.
    fail(commit ? eiCommit : eiRollback, errorText(e),
         commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
  }
  fire(evTransactionEnd, obOther, false);
}

void TCmIBSQLObj::closeForReconnect() {
  if (!database_) return;
  pf::Transaction* mainTr = mainTransaction();
  const bool active = mainTr && mainTr->inTransaction();
  main_.reset();
  ddl_.reset();
  probe_.reset();
  if (private_) {
    try {
      // The private transaction is rolled back here, and an error from that is dropped.
      if (private_->inTransaction()) private_->rollback();
    } catch (...) {
    }
    private_.reset();
  }
  try {
    database_->close();
  } catch (const std::exception& e) {
    // A failed close while the main transaction is running is reported with a request to COMMIT or
    // ROLLBACK; otherwise the connection is forced shut.
    if (active)
      fail(eiConnect,
           errorText(e) + QStringLiteral("\r\nCommit or Rollback the current transaction"),
           QString());
    database_->forceClose();
  }
}

void TCmIBSQLObj::newTransactions() {
  // Transactions created here stay owned by created_, and the database only refers to them.
  auto make = [this] {
    auto tr = std::make_unique<pf::Transaction>();
    tr->setParams(pf::Transaction::readCommittedParams());
    tr->setDefaultDatabase(database_);
    pf::Transaction* raw = tr.get();
    created_.push_back(std::move(tr));
    return raw;
  };
  pf::Transaction* mainTr = make();
  pf::Transaction* ddlTr = make();
  // The new main transaction becomes the database's default, and both indexes are looked up so
  // that setUpStatements finds them by position.
  database_->setDefaultTransaction(mainTr);
  defaultTransIdx_ = database_->findTransaction(mainTr);
  ddlTransIdx_ = database_->findTransaction(ddlTr);
  setUpStatements();
}

void TCmIBSQLObj::createDatabase(const QString& text) {
  QString body = text.trimmed();
  // Drops the first two words: "CREATE DATABASE 'x.fdb' PAGE_SIZE 8192" leaves "'x.fdb' PAGE_SIZE
  // 8192".
  body = body.mid(body.indexOf(u' ') + 1).trimmed();  // after CREATE
  body = body.mid(body.indexOf(u' ') + 1).trimmed();  // after DATABASE / SCHEMA
  QString name, rest;
  // The name must be quoted; a bare name is a parse error.
  if (!quotedName(body, name, rest))
    fail(eiParse, QStringLiteral("An error occured parsing CREATE statement."), text);
  if (!database_) fail(eiPrepare, QStringLiteral("No active connection"), text);
  // Double quotes in the clauses become single quotes, because the USER and PASSWORD values are
  // matched in single quotes below.
  rest.replace(u'"', u'\'');
  closeForReconnect();
  try {
    const QStringList previous = database_->params();
    database_->setDatabaseName(name);
    database_->setParams(rest.isEmpty() ? QStringList() : QStringList{rest});
    database_->setSqlDialect(dialect_);
    database_->createDatabase();
    // Later reconnects need connection parameters, not creation clauses.
    QStringList params;
    // "USER 'u1' PASSWORD 'p1'" in the clauses gives user_name=u1 and password=p1; when neither is
    // present, the previous parameters are restored.
    static const QRegularExpression user(QStringLiteral("\\bUSER\\s+'([^']*)'"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression password(QStringLiteral("\\bPASSWORD\\s+'([^']*)'"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto u = user.match(rest), p = password.match(rest);
    if (u.hasMatch()) params << QStringLiteral("user_name=") + u.captured(1);
    if (p.hasMatch()) params << QStringLiteral("password=") + p.captured(1);
    database_->setParams(params.isEmpty() ? previous : params);
    newTransactions();
  } catch (const EISQLException&) {
    throw;
  } catch (const std::exception& e) {
    fail(eiCreate, errorText(e), text);
  }
  lastDatabaseName_ = name;
  fire(evCreate, obDatabase, name);
}

void TCmIBSQLObj::connectDatabase(const QString& text) {
  // 7 skips "CONNECT". A quoted name may hold blanks, while an unquoted one ends at the first
  // blank.
  QString body = text.trimmed().mid(7).trimmed();
  QString name, rest;
  if (!quotedName(body, name, rest)) {
    const qsizetype blank = body.indexOf(QRegularExpression(QStringLiteral("\\s")));
    name = blank < 0 ? body : body.left(blank);
    rest = blank < 0 ? QString() : body.mid(blank).trimmed();
  }
  const QStringList words =
      rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  // The words after the name must come in pairs: "CONNECT db.fdb USER 'u1' PASSWORD 'p1'" gives
  // USER_NAME=u1 and PASSWORD=p1, and an unknown keyword or a lone word is a parse error.
  if (name.isEmpty() || words.size() % 2 != 0)
    fail(eiParse, QStringLiteral("An error occured parsing CONNECT statement."), text);
  QStringList params;
  for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
    const QString key = words[i].toUpper();
    const QString value = words[i + 1];
    if (key == u"USER" || key == u"USERNAME")
      params << QStringLiteral("USER_NAME=") + unquoted(value);
    else if (key == u"PASS" || key == u"PASSWORD")
      params << QStringLiteral("PASSWORD=") + unquoted(value);
    else if (key == u"ROLE")
      params << QStringLiteral("SQL_ROLE_NAME=") + value;
    else if (key == u"CACHE")
      params << QStringLiteral("NUM_BUFFERS=") + unquoted(value);
    else
      fail(eiParse, QStringLiteral("An error occured parsing CONNECT statement."), text);
  }
  if (!database_) fail(eiPrepare, QStringLiteral("No active connection"), text);
  closeForReconnect();
  try {
    // This run's SET NAMES character set and dialect are added after the parsed parameters; NONE
    // adds no character set.
    if (!charset_.isEmpty() && charset_.toUpper() != u"NONE")
      params << QStringLiteral("lc_ctype=") + charset_;
    params << QStringLiteral("isc_dpb_sql_dialect=") + QString::number(dialect_);
    database_->setDatabaseName(name);
    database_->setParams(params);
    database_->open();
    newTransactions();
  } catch (const EISQLException&) {
    throw;
  } catch (const std::exception& e) {
    fail(eiConnect, errorText(e), text);
  }
  lastDatabaseName_ = name;
  fire(evConnect, obDatabase, name);
}

void TCmIBSQLObj::writeStatistics() {
  try {
    // Each entry is a label and a value joined by "~|".
    const QString sep = QStringLiteral("~|");
    statisticsList_
        << QStringLiteral("Execution Time (hh:mm:ss.ssss)") + sep + durationText(executeMs_, u'.')
        << QStringLiteral("Prepare Time (hh:mm:ss.ssss)") + sep + durationText(prepareMs_, u':')
        << QStringLiteral("Starting Memory") + sep + QString::number(startMemory_)
        << QStringLiteral("Current Memory") + sep + QString::number(currentMemory_)
        << QStringLiteral("Delta Memory") + sep + QString::number(currentMemory_ - startMemory_)
        << QStringLiteral("Number of Buffers") + sep + QString::number(buffers_)
        << QStringLiteral("Reads") + sep + QString::number(reads_)
        << QStringLiteral("Writes") + sep + QString::number(writes_)
        << QStringLiteral("Plan") + sep +
               (plan_.isEmpty() ? QStringLiteral("Not Available") : plan_)
        << QStringLiteral("Records Fetched") + sep + QString::number(records_);
    // Entries are appended, and the run's objects released, only when a run ends without error.
    releaseRun();
  } catch (const std::exception& e) {
    fail(eiStatistics, errorText(e), QString());
  }
}
