// acessos-db: creates, inspects and upgrades the suite's database from the command line.

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "app/AccessReport.h"
#include "app/SharedSettings.h"
#include "data/CmIBSQL.h"
#include "dtmUserVersion.h"
#include "login/KelvoHash.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "versioning/CmCreateDataBase.h"
#include "versioning/UpgradeConsent.h"
#include "versioning/UpgradeGuard.h"

namespace {

// The upgrade's progress callback sets this and endProgress() clears it, so text from out() and
// err() always starts on a fresh line after the dots.
bool progressLine = false;  // a line of progress dots is open on stdout

void endProgress() {
  if (!progressLine) return;
  std::fputc('\n', stdout);
  std::fflush(stdout);
  progressLine = false;
}

// Converts to the local 8-bit encoding for the terminal and flushes, so lines keep their order
// with the progress dots.
void out(const QString& text) {
  endProgress();
  std::fputs(text.toLocal8Bit().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void err(const QString& text) {
  endProgress();
  // Every error line carries the tool's name as a prefix.
  std::fputs(("acessos-db: " + text).toLocal8Bit().constData(), stderr);
  std::fputc('\n', stderr);
}

// Checks the known error types in turn; an SQL error adds its statement on a second line when it
// has one, and any other exception falls back on what().
QString errorText(const std::exception& e) {
  if (auto* d = dynamic_cast<const pf::DatabaseError*>(&e)) return d->message();
  if (auto* p = dynamic_cast<const pf::Error*>(&e)) return p->message();
  if (auto* s = dynamic_cast<const EISQLException*>(&e))
    return s->Message() + (s->Statement().isEmpty() ? QString() : "\n" + s->Statement());
  return QString::fromLocal8Bit(e.what());
}

// Messages go to the terminal; questions are answered yes: the command line is the consent.
class ConsoleDialogs final : public pf::DialogService {
 public:
  // Carriage returns, which dialog texts use between lines, are removed before printing.
  pf::MsgButton message(const pf::MessageRequest& request) override {
    QString text = request.text;
    text.remove(u'\r');
    out(text);
    // Answers Yes or Ok, whichever the request lists first; failing both, the first button, or Ok
    // when there are no buttons.
    for (pf::MsgButton b : request.buttons)
      if (b == pf::MsgButton::Yes || b == pf::MsgButton::Ok) return b;
    return request.buttons.empty() ? pf::MsgButton::Ok : request.buttons.front();
  }
  // No dialog is ever shown; 0 is returned as its result.
  int execDialog(QDialog&) override { return 0; }
};

// The backup the command line asked for, then the usual check for other connections.
class ToolConsent final : public UpgradeConsent {
 public:
  explicit ToolConsent(QString backupFile) : backupFile_(std::move(backupFile)) {}
  // A backup is offered only when --backup named a file.
  bool AskBackup() override { return !backupFile_.isEmpty(); }
  // A failed backup is reported but does not stop the upgrade here: made stays empty, and
  // UpgradeGuardRules decides without a backup file.
  bool ConfirmUpgrade(TCmDatabase& database, bool skipBackup) override {
    QString made;
    if (!skipBackup) {
      try {
        UpgradeGuardRules::RunBackup(database.databaseName(), backupFile_, {});
        made = backupFile_;
        out(QStringLiteral("Backup gravado em %1").arg(made));
      } catch (const std::exception& e) {
        err(QStringLiteral("backup falhou: %1").arg(errorText(e)));
      }
    }
    return UpgradeGuardRules(&database).CanUpgrade(made, skipBackup);
  }

 private:
  QString backupFile_;
};

// ---- Demonstration set --------------------------------------------------------

struct Routine {
  int index;
  int owner;  // CTRL_INDEX of the parent, 0 at the top
  const char* name;
  // Written to ATIVO; the two routines that give 0 are stored as inactive.
  int active = 1;
};

struct DemoModule {
  int id;
  const char* name;
  std::vector<Routine> routines;
};

// Built once on first use; each module id also appears in the shared catalogue, and each routine's
// owner is an index listed earlier in the same module.
const std::vector<DemoModule>& demoModules() {
  static const std::vector<DemoModule> modules = {
      {1,
       "CAIXA",
       {{1, 0, "Cadastros"},
        {2, 1, "Clientes"},
        {3, 2, "Incluir cliente"},
        {4, 2, "Alterar limite de crédito"},
        {5, 1, "Formas de pagamento"},
        {6, 0, "Movimento"},
        {7, 6, "Abertura de caixa"},
        {8, 6, "Fechamento de caixa"},
        {9, 8, "Sangria"},
        {10, 8, "Suprimento"},
        {11, 0, "Relatórios"},
        {12, 11, "Vendas do dia"},
        {13, 11, "Resumo por operador", 0}}},
      {8,
       "BALANÇO",
       {{1, 0, "Plano de contas"},
        {2, 1, "Contas"},
        {3, 2, "Incluir conta"},
        {4, 2, "Excluir conta"},
        {5, 0, "Lançamentos"},
        {6, 5, "Diário"},
        {7, 6, "Estornar lançamento"},
        {8, 5, "Razão"},
        {9, 0, "Demonstrativos"},
        {10, 9, "Balancete"},
        {11, 9, "DRE"},
        {12, 10, "Balancete comparativo"}}},
      {9,
       "TRÂMITE FREE",
       {{1, 0, "Processos"},
        {2, 1, "Abertura"},
        {3, 2, "Anexar documentos"},
        {4, 1, "Tramitação"},
        {5, 4, "Encaminhar"},
        {6, 4, "Arquivar"},
        {7, 0, "Consultas"},
        {8, 7, "Por interessado"},
        {9, 8, "Histórico completo"}}},
      {10,
       "TRÂMITE MÓVEL",
       {{1, 0, "Sincronização"},
        {2, 1, "Enviar"},
        {3, 1, "Receber"},
        {4, 3, "Reenviar pendentes"},
        {5, 0, "Dispositivos"},
        {6, 5, "Cadastrar"},
        {7, 6, "Bloquear dispositivo"}}},
      {12,
       "AGENDA",
       {{1, 0, "Compromissos"},
        {2, 1, "Agenda pessoal"},
        {3, 2, "Compartilhar"},
        {4, 1, "Agenda da equipe"},
        {5, 4, "Reservar sala"},
        {6, 0, "Contatos"},
        {7, 6, "Importar contatos"},
        {8, 7, "Mesclar duplicados"}}},
      {13,
       "NOTAS",
       {{1, 0, "Notas fiscais"},
        {2, 1, "Emissão"},
        {3, 2, "Cancelar nota"},
        {4, 2, "Carta de correção"},
        {5, 1, "Consulta"},
        {6, 0, "Configuração"},
        {7, 6, "Certificado digital"},
        {8, 7, "Renovar certificado"},
        {9, 6, "Séries", 0}}},
  };
  return modules;
}

struct Person {
  const char* login;
  const char* first;
  const char* last;
};

constexpr Person kSupervisors[] = {
    {"MARCIA", "Márcia", "Albuquerque"},   {"ROBERTO", "Roberto", "Nogueira"},
    {"JULIANA", "Juliana", "Conceição"},   {"CARLOS", "Carlos", "Magalhães"},
    {"FERNANDA", "Fernanda", "Guimarães"},
};

constexpr Person kCollaborators[] = {
    {"JOAO", "João", "Silva"},
    {"JOSE", "José", "Santos"},
    {"ANA", "Ana", "Oliveira"},
    {"PAULO", "Paulo", "Souza"},
    {"LUCIA", "Lúcia", "Pereira"},
    {"ANTONIO", "Antônio", "Lima"},
    {"FRANCISCA", "Francisca", "Costa"},
    {"MARCOS", "Marcos", "Ribeiro"},
    {"PATRICIA", "Patrícia", "Almeida"},
    {"RAFAEL", "Rafael", "Carvalho"},
    {"ALINE", "Aline", "Gomes"},
    {"BRUNO", "Bruno", "Martins"},
    {"CAMILA", "Camila", "Rocha"},
    {"DIEGO", "Diego", "Barbosa"},
    {"ELAINE", "Elaine", "Araújo"},
    {"FABIO", "Fábio", "Cardoso"},
    {"GABRIELA", "Gabriela", "Teixeira"},
    {"HELIO", "Hélio", "Correia"},
    {"IRENE", "Irene", "Mendes"},
    {"JORGE", "Jorge", "Pinto"},
    {"KATIA", "Kátia", "Moreira"},
    {"LEANDRO", "Leandro", "Freitas"},
    {"MONICA", "Mônica", "Dias"},
    {"NELSON", "Nelson", "Castro"},
    {"OTAVIO", "Otávio", "Campos"},
    {"PRISCILA", "Priscila", "Vieira"},
    {"RENATO", "Renato", "Fernandes"},
    {"SANDRA", "Sandra", "Lopes"},
    {"TIAGO", "Tiago", "Monteiro"},
    {"VANESSA", "Vanessa", "Duarte"},
    {"WAGNER", "Wagner", "Batista"},
    {"ADRIANA", "Adriana", "Farias"},
    {"CESAR", "César", "Cavalcanti"},
    {"DEBORA", "Débora", "Rezende"},
    {"EDUARDO", "Eduardo", "Sampaio"},
    {"FLAVIA", "Flávia", "Macedo"},
    {"GUSTAVO", "Gustavo", "Antunes"},
    {"HELENA", "Helena", "Brandão"},
    {"IGOR", "Igor", "Peixoto"},
    {"JANAINA", "Janaína", "Queiroz"},
};

// Shared by the supervisors and by every collaborator who gets a password; only its PasswordHash
// result is written.
constexpr const char* kDemoPassword = "1234";

// Writes the demonstration set into a newly created database over its own connection and a single
// read-committed transaction, which is committed only at the end of fill().
class DemoWriter {
 public:
  explicit DemoWriter(const QString& databaseName) {
    db_.setDatabaseName(databaseName);
    db_.setParams(pf::sysdbaParams());
    tr_.setParams(pf::Transaction::readCommittedParams());
    tr_.setDefaultDatabase(&db_);
    db_.setDefaultTransaction(&tr_);
    db_.open();
    sql_.setDatabase(&db_);
    sql_.setTransaction(&tr_);
  }

  // Advances the named generator by one and returns the new value, which becomes the next row id.
  int nextId(const QString& generator) {
    sql_.ExecSQL(QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(generator));
    return sql_.field(0).asInteger();
  }

  // Closes first so no earlier result set stays open, then binds the values by position.
  void exec(const QString& text, const QVariantList& values) {
    sql_.close();
    sql_.setSql(text);
    for (int i = 0; i < values.size(); ++i) sql_.param(i).setValue(values[i]);
    sql_.prepare();
    sql_.execQuery();
    sql_.close();
  }

  void fill() {
    // Module rows and their routines; routine ids by module and CTRL_INDEX.
    std::map<std::pair<int, int>, int> routineIds;
    // Module rows use update or insert, so an existing row with the same id is updated; routine
    // rows are plain inserts with new ids.
    for (const DemoModule& m : demoModules()) {
      exec(QStringLiteral("update or insert into MODULO (ID, MODULO) values (:ID, :MODULO)"),
           {m.id, QString::fromUtf8(m.name)});
      for (const Routine& r : m.routines) {
        const int id = nextId(QStringLiteral("GEN_ROTINA_ID"));
        // Kept so that grants can name a routine by module and CTRL_INDEX; grantRoutine's at()
        // throws for a pair that was never stored.
        routineIds[{m.id, r.index}] = id;
        exec(QStringLiteral("insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, "
                            "NOME, ATIVO, STATUS) values (:ID, :MODULOID, :CTRL_INDEX, "
                            ":CTRL_INDEX_OWNER, :NOME, :ATIVO, 0)"),
             {id, m.id, r.index, r.owner, QString::fromUtf8(r.name), r.active});
      }
    }
    // Hashed once and shared by every user added with a password.
    const QString hash = PasswordHash(QString::fromLatin1(kDemoPassword));
    // Writes one user and returns the generated id; no password stores null, a deactivated user
    // gets a note in OBSERVACAO, and the e-mail is the lower-cased login at a fixed domain.
    auto addUser = [&](const Person& p, bool supervisor, int supervisorId, bool deactivated,
                       bool withPassword) {
      const int id = nextId(QStringLiteral("GEN_USUARIO_ID"));
      exec(
          QStringLiteral("insert into USUARIO (ID, USUARIO, SENHA, PRIMEIRO_NOME, ULTIMO_NOME, "
                         "OBSERVACAO, SUPERVISOR, SUPERVISORID, EMAIL, DESATIVADO) values (:ID, "
                         ":USUARIO, :SENHA, :PRIMEIRO_NOME, :ULTIMO_NOME, :OBSERVACAO, "
                         ":SUPERVISOR, :SUPERVISORID, :EMAIL, :DESATIVADO)"),
          {id, QString::fromLatin1(p.login), withPassword ? QVariant(hash) : QVariant(),
           QString::fromUtf8(p.first), QString::fromUtf8(p.last),
           deactivated ? QStringLiteral("Desligado da empresa") : QString(), supervisor ? "T" : "F",
           supervisorId, QString::fromLatin1(p.login).toLower() + QStringLiteral("@exemplo.com.br"),
           deactivated ? "T" : "F"});
      return id;
    };
    // A null tudo stores null in TUDO; "S" and "N" are the only other values passed.
    auto grantModule = [&](int user, int module, const char* tudo) {
      exec(QStringLiteral("insert into USUARIO_MODULO (USUARIOID, MODULOID, TUDO) "
                          "values (:USUARIOID, :MODULOID, :TUDO)"),
           {user, module, tudo ? QVariant(QString::fromLatin1(tudo)) : QVariant()});
    };
    auto grantRoutine = [&](int user, int module, int index, int status) {
      exec(QStringLiteral("insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) "
                          "values (:USUARIOID, :ROTINAID, :STATUS)"),
           {user, routineIds.at({module, index}), status});
    };
    // The first top routine, and the second one in part with its first child.
    auto topRoutines = [](const DemoModule& m) {
      std::vector<const Routine*> tops;
      for (const Routine& r : m.routines)
        if (r.owner == 0) tops.push_back(&r);
      return tops;
    };
    // Returns the first routine, in list order, whose owner is the given index, or null when there
    // is none.
    auto firstChild = [](const DemoModule& m, int owner) -> const Routine* {
      for (const Routine& r : m.routines)
        if (r.owner == owner) return &r;
      return nullptr;
    };

    const auto& modules = demoModules();
    int collaborator = 0;
    for (int s = 0; s < 5; ++s) {
      // Every supervisor reports to id 1 and gets a password.
      const int sup = addUser(kSupervisors[s], true, 1, false, true);
      grantModule(sup, 3, nullptr);  // supervisors use the user manager
      std::map<int, bool> whole;     // module -> held whole
      for (size_t m = 0; m < modules.size(); ++m) {
        const DemoModule& mod = modules[m];
        // The pattern rotates with module and supervisor: 0 skips the module, 1 grants it whole
        // and 2 grants it in part. Worked: supervisor 0 skips CAIXA, gets module 8 whole and
        // module 9 in part; supervisor 1 gets CAIXA whole.
        const int pattern = static_cast<int>((m + static_cast<size_t>(s)) % 3);
        if (pattern == 0) continue;
        whole[mod.id] = pattern == 1;
        grantModule(sup, mod.id, pattern == 1 ? "S" : "N");
        if (pattern == 2) {
          const auto tops = topRoutines(mod);
          // In part means the first top routine with status 1, plus the second top routine with
          // status 2 and its first child with status 1.
          grantRoutine(sup, mod.id, tops[0]->index, 1);
          if (tops.size() > 1) {
            grantRoutine(sup, mod.id, tops[1]->index, 2);
            if (const Routine* child = firstChild(mod, tops[1]->index))
              grantRoutine(sup, mod.id, child->index, 1);
          }
        }
      }
      // Five supervisors with eight collaborators each use all 40 collaborators once, in list
      // order, through the running counter.
      for (int c = 0; c < 8; ++c, ++collaborator) {
        // Collaborators 3, 10, 17, 24, 31 and 38 are deactivated, and every fifth one (4, 9, 14
        // and so on) gets no password.
        const bool deactivated = collaborator % 7 == 3;
        const int user =
            addUser(kCollaborators[collaborator], false, sup, deactivated, collaborator % 5 != 4);
        for (size_t m = 0; m < modules.size(); ++m) {
          const DemoModule& mod = modules[m];
          // A collaborator gets only modules its supervisor holds, and of those only the ones
          // where c plus m is odd; collaborator 0, for example, takes modules at odd m.
          if (!whole.count(mod.id) || (c + static_cast<int>(m)) % 2 == 0) continue;
          // The grant is whole only when the supervisor's grant is whole and c is 0, 3 or 6;
          // otherwise it is partial, with the first top routine alone.
          if (whole[mod.id] && c % 3 == 0) {
            grantModule(user, mod.id, "S");
          } else {
            grantModule(user, mod.id, "N");
            grantRoutine(user, mod.id, topRoutines(mod)[0]->index, 1);
          }
        }
      }
    }
    // A single commit covers everything; an exception thrown earlier skips it and reaches
    // createCommand's handler.
    tr_.commit();
  }

 private:
  TCmDatabase db_;
  TCmTransaction tr_;
  TCmIBSQL sql_;
};

// ---- Commands ------------------------------------------------------------------

bool isLocal(const QString& name) {
  // Worked: "C:\dados\x.fdb" has its colon at index 1 and is local, "servidor:/dados/x.fdb" is
  // remote, and "C:" on its own is treated as remote.
  const qsizetype colon = name.indexOf(u':');
  return colon < 0 || (colon == 1 && name.size() > 2);  // "C:\..." is a local path
}

int createCommand(const QString& name, bool demo) {
  // The existence check runs only for local names, since a remote file cannot be seen from here.
  if (isLocal(name) && QFileInfo::exists(name)) {
    err(QStringLiteral("o arquivo %1 já existe").arg(name));
    return 1;
  }
  try {
    // A false result and an exception both give exit code 1.
    if (!CreateNewDatabase(name, CreateUserVersion)) {
      err(QStringLiteral("não foi possível criar o banco de dados %1").arg(name));
      return 1;
    }
  } catch (const std::exception& e) {
    err(QStringLiteral("não foi possível criar o banco de dados %1: %2").arg(name, errorText(e)));
    return 1;
  }
  out(QStringLiteral("Banco de dados criado: %1 (COMMON.SQL %2)")
          .arg(name, TdmUserVersion::CommonLevel()));
  // With --demo, a failed fill leaves the created database in place and returns 1.
  if (!demo) return 0;
  try {
    DemoWriter(name).fill();
  } catch (const std::exception& e) {
    err(QStringLiteral("falha ao gravar os dados de demonstração: %1").arg(errorText(e)));
    return 1;
  }
  // Only ADMIN and the supervisors hold the user manager's module, so only they log in.
  QStringList logins{QStringLiteral("ADMIN")};
  // The printed login list is ADMIN followed by each supervisor.
  for (const Person& p : kSupervisors) logins << QString::fromLatin1(p.login);
  // The counts come from the tables above, so they follow any change to them.
  out(QStringLiteral("Dados de demonstração gravados: 5 supervisores, %1 colaboradores, %2 "
                     "módulos. Entram neste programa: %3. Senha dos supervisores: %4; ADMIN "
                     "escolhe a sua no primeiro acesso. Os colaboradores não entram neste "
                     "programa, só nos outros módulos do conjunto.")
          .arg(std::size(kCollaborators))
          .arg(demoModules().size())
          .arg(logins.join(QStringLiteral(", ")), QString::fromLatin1(kDemoPassword)));
  return 0;
}

int levelCommand(const QString& name) {
  try {
    TdmUserVersion version;
    // Prints each VERSAO row as script and number; an empty table prints a notice and still exits
    // with 0.
    const auto rows = version.ReadVersionRows(name);
    if (rows.empty()) out(QStringLiteral("VERSAO está vazia"));
    for (const TVersionRow& r : rows) out(r.Script + u' ' + r.Numero);
    return 0;
  } catch (const std::exception& e) {
    err(QStringLiteral("não foi possível ler VERSAO de %1: %2").arg(name, errorText(e)));
    return 1;
  }
}

int upgradeCommand(const QString& name, const QString& backupFile) {
  TdmUserVersion version;
  ToolConsent consent(backupFile);
  version.setUpgradeConsent(&consent);
  bool current = false;
  try {
    // Read before upgrading so that, once CheckVersion succeeds, the tool can say the database was
    // already current: exactly one COMMON.SQL row at CommonLevel().
    const auto rows = version.ReadVersionRows(name);
    current = rows.size() == 1 && rows[0].Script == u"COMMON.SQL" &&
              rows[0].Numero == TdmUserVersion::CommonLevel();
  } catch (const std::exception& e) {
    err(QStringLiteral("não foi possível ler VERSAO de %1: %2").arg(name, errorText(e)));
    return 1;
  }
  // One dot per statement run, so a long upgrade shows that it is moving.
  version.IBSQLObj()->OnQueryProgress = [] {
    // The first dot of a run is preceded by a label, and later calls add dots to the same line;
    // out(), err() or endProgress() close that line.
    std::fputs(progressLine ? "." : "Atualizando .", stdout);
    std::fflush(stdout);
    progressLine = true;
  };
  bool ok = false;
  try {
    ok = version.CheckVersion(name);
  } catch (const std::exception& e) {
    err(errorText(e));
    return 1;
  }
  // Closes the dot line before the final message.
  endProgress();
  if (!ok) {
    // LastError is used when it has text; otherwise a generic message is printed.
    err(version.LastError().isEmpty() ? QStringLiteral("o banco de dados não foi atualizado")
                                      : version.LastError());
    return 1;
  }
  // A successful upgrade prints nothing more unless the database was already current before the
  // call.
  if (current)
    out(QStringLiteral("O banco de dados já está na versão %1.")
            .arg(TdmUserVersion::CommonLevel()));
  return 0;
}

int reportCommand(const QString& name, bool all, const QString& csvFile) {
  std::vector<TAccessLine> lines;
  try {
    TCmDatabase db;
    TCmTransaction tr;
    db.setDatabaseName(name);
    db.setParams(pf::sysdbaParams());
    tr.setParams(pf::Transaction::readCommittedParams());
    tr.setDefaultDatabase(&db);
    db.setDefaultTransaction(&tr);
    db.open();
    // Opens with the sysdba parameters and a read-committed transaction, which is committed after
    // the build if it is still active.
    lines = TAccessReport::Build(&db, &tr, all);
    if (tr.inTransaction()) tr.commit();
  } catch (const std::exception& e) {
    err(QStringLiteral("não foi possível ler as permissões de %1: %2").arg(name, errorText(e)));
    return 1;
  }
  // Without --csv the report goes to stdout in UTF-8, as a header line and then one CSV line per
  // entry; with --csv, TAccessReport::Csv produces the file's bytes.
  if (csvFile.isEmpty()) {
    std::fputs(TAccessReport::CsvLine(TAccessReport::Header()).toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    for (const TAccessLine& line : lines) {
      std::fputs(TAccessReport::CsvLine(TAccessReport::Fields(line)).toUtf8().constData(), stdout);
      std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return 0;
  }
  // QSaveFile writes to a temporary file and replaces csvFile only on commit(), so a failed write
  // leaves any earlier file untouched.
  QSaveFile file(csvFile);
  if (!file.open(QIODevice::WriteOnly) || file.write(TAccessReport::Csv(lines)) < 0 ||
      !file.commit()) {
    err(QStringLiteral("não foi possível gravar %1: %2").arg(csvFile, file.errorString()));
    return 1;
  }
  out(QStringLiteral("%1 linhas gravadas em %2").arg(lines.size()).arg(csvFile));
  return 0;
}

// report NAME [--all] [--csv FILE], the options in any order.
int reportArguments(const QStringList& args) {
  bool all = false;
  QString csvFile;
  // args[0] is "report" and args[1] is the name; each option may appear once, and --csv needs a
  // non-empty value after it. Worked: "report db --csv out.csv --all" is accepted, while a
  // repeated --all returns -1.
  for (qsizetype i = 2; i < args.size(); ++i) {
    if (args[i] == u"--all" && !all) {
      all = true;
    } else if (args[i] == u"--csv" && csvFile.isEmpty() && i + 1 < args.size() &&
               !args[i + 1].isEmpty()) {
      csvFile = args[++i];
    } else {
      // -1 makes main print the usage and exit with 2.
      return -1;
    }
  }
  return reportCommand(args[1], all, csvFile);
}

void usage() {
  err(
      QStringLiteral("uso:\n  acessos-db create NOME [--demo]\n  acessos-db level NOME\n"
                     "  acessos-db upgrade NOME [--backup ARQUIVO]\n"
                     "  acessos-db report NOME [--all] [--csv ARQUIVO]\n"
                     "NOME é um caminho local (servidor embutido) ou \"servidor:caminho\".\n"
                     "report lista as permissões de cada usuário ativo (com --all, também dos "
                     "desativados): no terminal, ou em ARQUIVO como CSV em Windows-1252 "
                     "separado por \";\"."));
}

}  // namespace

int main(int argc, char* argv[]) {
  // The report reads the rights through the permission tree, which is a widget: it needs
  // the module catalogue and a widget application, never shown.
  const bool report = argc > 1 && std::string_view(argv[1]) == "report";
  // report is taken from the raw argv because the application type must be chosen before
  // arguments() can be read.
  std::unique_ptr<QCoreApplication> app;
  if (report) {
    // A value the user already set is kept; otherwise the offscreen platform avoids needing a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Called before the QApplication exists, so the focus controller's pre-routine runs when the
    // application is constructed.
    InitializeSharedSettings();
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  ConsoleDialogs console;
  // Library code that would open a dialog prints to the console instead; the service is reset
  // before console goes out of scope.
  pf::setDialogService(&console);
  QStringList args = QCoreApplication::arguments().mid(1);
  // 2 stands for a command line that matched no form.
  int rc = 2;
  const QString command = args.value(0);
  // Each command accepts only its exact argument count; report is matched only when argv[1] named
  // it, and its name must not look like an option.
  if (command == u"create" && (args.size() == 2 || (args.size() == 3 && args[2] == u"--demo")))
    rc = createCommand(args[1], args.size() == 3);
  else if (command == u"level" && args.size() == 2)
    rc = levelCommand(args[1]);
  else if (command == u"upgrade" && args.size() == 2)
    rc = upgradeCommand(args[1], QString());
  else if (command == u"upgrade" && args.size() == 4 && args[2] == u"--backup")
    rc = upgradeCommand(args[1], args[3]);
  else if (report && args.size() >= 2 && !args[1].startsWith(u"--"))
    rc = reportArguments(args);
  // A bad report option (-1) and an unmatched command line both show the usage and exit with 2.
  if (rc < 0 || rc == 2) {
    usage();
    rc = 2;
  }
  pf::setDialogService(nullptr);
  return rc;
}
