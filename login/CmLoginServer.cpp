/*
 * Runs the server selection step. SelectServer builds ServerSelectionRules over dbMain and
 * connection.ini, gives the rules a window to show and a version check, and returns what they
 * decide. The window shows the stored database name and lets the user type another and connect.
 * When a version class exists, it can also create a new database and then fill in that database's
 * name. Each version check makes a fresh version object through VersionObject, which publishes it
 * in CurrentVersion only while the check runs.
 */
#include "CmLoginServer.h"

#include "CmAppGlobals.h"
#include "CmDBDataModule.h"

#include "controls/CmCommon.h"
#include "controls/CmStatusBar.h"
#include "versioning/CmCreateDataBase.h"
#include "versioning/CmCustomVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

namespace {

// CurrentVersion exists while its check runs, and is gone on every way out.
class VersionObject {
 public:
  // VersionClass builds the object and CurrentVersion points at it. The destructor deletes the
  // object and clears CurrentVersion, so the global is cleared even when the check throws.
  explicit VersionObject(QObject* owner) {
    CurrentVersion = VersionClass(owner);
    object_ = CurrentVersion;
  }
  ~VersionObject() {
    delete object_;
    CurrentVersion = nullptr;
  }
  VersionObject(const VersionObject&) = delete;
  VersionObject& operator=(const VersionObject&) = delete;
  QObject* get() const { return object_; }

 private:
  QObject* object_;
};

}  // namespace

TClsLoginServer::TClsLoginServer(ServerSelectionRules& rules, QWidget* owner)
    : TClsHintForm(owner),
      lblServidor(new QLabel(QStringLiteral("Servidor:"), ClientArea())),
      lblServerName(new QLabel(ClientArea())),
      lblEdtServidor(new QLabel(QStringLiteral("Servidor"), ClientArea())),
      edtServidor(new QLineEdit(ClientArea())),
      btCreateDB(new QPushButton(QStringLiteral("Criar Banco de Dados..."), ClientArea())),
      btConectar(new QPushButton(QStringLiteral("C&onectar"), ClientArea())),
      btCancelar(new QPushButton(QStringLiteral("&Cancelar"), ClientArea())),
      rules_(rules) {
  setObjectName(QStringLiteral("ClsLoginServer"));
  setCaption(QStringLiteral("Login"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  lblServidor->setObjectName(QStringLiteral("lblServidor"));
  lblServerName->setObjectName(QStringLiteral("lblServerName"));
  QFont bold = lblServerName->font();
  bold.setBold(true);
  lblServerName->setFont(bold);
  lblServerName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblEdtServidor->setObjectName(QStringLiteral("lblEdtServidor"));
  lblEdtServidor->setBuddy(edtServidor);
  edtServidor->setObjectName(QStringLiteral("edtServidor"));
  edtServidor->setMinimumWidth(380);
  setControlHint(edtServidor, QStringLiteral("<nome servidor>:<caminho do bando de dados>"));
  btCreateDB->setObjectName(QStringLiteral("btCreateDB"));
  setControlHint(btCreateDB, QStringLiteral("Conectar-se ao banco de dados"));
  btConectar->setObjectName(QStringLiteral("btConectar"));
  setControlHint(btConectar, QStringLiteral("Conectar-se ao banco de dados"));
  btCancelar->setObjectName(QStringLiteral("btCancelar"));
  setControlHint(btCancelar, QStringLiteral("Cancelar Conexão"));
  // The hint panel fits the longest hint: the window widens instead of cutting it off.
  QLabel* hintPanel = Info->Panel(Info->HintPanelIndex());
  int widest = 0;
  for (const QWidget* control :
       std::initializer_list<const QWidget*>{edtServidor, btCreateDB, btConectar, btCancelar})
    widest = std::max(widest, hintPanel->fontMetrics().horizontalAdvance(ControlHint(control)));
  // Example: a widest hint of 300 pixels with a 1-pixel frame gives a minimum width of 300 + 2 + 8
  // = 310.
  hintPanel->setMinimumWidth(widest + 2 * hintPanel->frameWidth() + 8);
  btCreateDB->setMinimumHeight(24);
  for (QPushButton* b : {btConectar, btCancelar}) b->setFixedSize(86, 24);

  auto* grid = new QGridLayout(ClientArea());
  grid->setContentsMargins(12, 12, 12, 8);
  auto* top = new QHBoxLayout;
  top->addWidget(lblServidor);
  top->addWidget(lblServerName, 1);
  grid->addLayout(top, 0, 0);
  grid->addWidget(lblEdtServidor, 1, 0);
  grid->addWidget(edtServidor, 2, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btCreateDB);
  buttons->addStretch(1);
  buttons->addWidget(btConectar);
  buttons->addWidget(btCancelar);
  grid->addLayout(buttons, 3, 0);
  setCancelButton(btCancelar);
  connect(btConectar, &QPushButton::clicked, this, &TClsLoginServer::btConectarClick);
  connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btCreateDB, &QPushButton::clicked, this, &TClsLoginServer::btCreateDBClick);
}

void TClsLoginServer::showEvent(QShowEvent* event) {
  TClsHintForm::showEvent(event);
  // Only shows that the program asks for refill the fields, so a restore from minimized keeps what
  // the user typed.
  if (event->spontaneous()) return;
  const QString stored = rules_.ReadDatabaseName();
  lblServerName->setText(stored);
  edtServidor->setText(stored);
  // Creating a database needs a version class, so without one the button is hidden.
  btCreateDB->setVisible(static_cast<bool>(VersionClass));
  edtServidor->setFocus();
}

void TClsLoginServer::btConectarClick() {
  if (rules_.Conectar(edtServidor->text())) {
    accept();
    return;
  }
  // A failed connection keeps the window open so the user can try another name.
  edtServidor->setFocus();
}

void TClsLoginServer::btCreateDBClick() {
  // CreateDataBase is an assignable hook; when it is left empty, the button does nothing.
  if (!CreateDataBase) return;
  const TCreatedDatabase created = CreateDataBase(this);
  // Only the name changes; the user connects with "C&onectar".
  if (created.Created)
    edtServidor->setText(
        ServerSelectionRules::CreatedDatabaseName(created.ServerName, created.FileName));
}

TCreatedDatabase OpenCreateDataBase(QWidget* owner) {
  TClsCreateDataBase dialog(
      [](QObject* o) -> TClsCustomVersion* {
        QObject* made = VersionClass ? VersionClass(o) : nullptr;
        if (auto* version = qobject_cast<TClsCustomVersion*>(made)) return version;
        delete made;
        return nullptr;
      },
      owner);
  dialog.ShowModal();
  // The typed server and file names are returned even when Created is false; btCreateDBClick
  // ignores them in that case.
  return {dialog.Created, dialog.edtServerName->text(), dialog.edtFile->text()};
}

bool SelectServer(TClsDBDataModule& module, const TServerSelectionHooks& hooks) {
  // When the hooks give no path, the connection.ini beside the executable is used.
  const QString ini =
      hooks.ConnectionIni.isEmpty()
          ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("connection.ini"))
          : hooks.ConnectionIni;
  ServerSelectionRules rules(module.dbMain, ini);
  TClsLoginServer window(rules);
  window.CreateDataBase = hooks.CreateDataBase ? hooks.CreateDataBase : OpenCreateDataBase;
  // The lambdas capture window, hooks and rules by reference. This holds because
  // rules.SelectServer below calls them before this function returns.
  rules.versionCheck = [&window, &hooks, &rules](const QString& name) {
    if (!VersionClass) return true;  // no schema of its own to check
    VersionObject version(&window);
    auto* custom = qobject_cast<TClsCustomVersion*>(version.get());
    // When a CheckVersion hook is present, it alone decides. Otherwise a version object that is
    // not a TClsCustomVersion passes, and a custom one checks the database name.
    const bool ok = hooks.CheckVersion ? hooks.CheckVersion(version.get(), name)
                                       : (!custom || custom->CheckVersion(name));
    // A server that could not be reached fails here, before dbMain connects.
    if (!ok && custom) rules.setConnectFailure(custom->LastError());
    return ok;
  };
  rules.showWindow = [&window] { window.ShowModal(); };
  return rules.SelectServer();
}
