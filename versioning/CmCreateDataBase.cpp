/*
 * Creates a new Firebird database and then fills it by running every script of a version module.
 * The free function creates the file on its own connection, closes it, and hands the name to the
 * version object's RunAllScripts. The server/file overload joins its two parts as "server:file".
 * The dialog collects both parts, rejects empty ones, and calls the same path. It sets Created and
 * accepts only when the run reports success.
 */
#include "CmCreateDataBase.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "data/CmDatabase.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

bool CreateNewDatabase(const QString& databaseName, const TCustomVersionFactory& versionClass) {
  // Shows the busy cursor for the whole call, script run included; the guard restores it when it
  // leaves scope, on exceptions too.
  pf::BusyCursor busy;

  // The version object is built before anything touches the server, so a missing factory or a
  // factory that yields null throws before any database file exists.
  std::unique_ptr<TClsCustomVersion> version(versionClass ? versionClass(nullptr) : nullptr);
  if (!version) throw pf::Error(QStringLiteral("No version module to create the database with"));
  {
    TCmDatabase db;
    db.setDatabaseName(databaseName);
    db.setSqlDialect(3);
    db.setParams({QStringLiteral("USER '%1'").arg(pf::sysdbaUser()),
                  QStringLiteral("PASSWORD '%1'").arg(pf::sysdbaPassword()),
                  QStringLiteral("PAGE_SIZE 4096")});
    db.createDatabase();
    db.close();
  }
  return version->RunAllScripts(databaseName);
}

bool CreateNewDatabase(const QString& serverName, const QString& fileName,
                       const TCustomVersionFactory& versionClass) {
  // For example, "srv" and "/data/x.gdb" become "srv:/data/x.gdb", which RunAllScripts and later
  // backups split again at the first ':'.
  return CreateNewDatabase(serverName + u':' + fileName, versionClass);
}

TClsCreateDataBase::TClsCreateDataBase(TCustomVersionFactory versionClass, QWidget* owner)
    : TClsCustomDialog(owner),
      lblServerName(new QLabel(QStringLiteral("Nome Servidor"), pnArea)),
      edtServerName(new QLineEdit(pnArea)),
      lblFile(new QLabel(QStringLiteral("Arquivo Base de Dados Firebird ( *.gdb )"), pnArea)),
      edtFile(new QLineEdit(pnArea)),
      versionClass_(std::move(versionClass)) {
  setObjectName(QStringLiteral("ClsCreateDataBase"));
  setCaption(QStringLiteral("Criar Banco de Dados"));
  lblServerName->setObjectName(QStringLiteral("lblServerName"));
  edtServerName->setObjectName(QStringLiteral("edtServerName"));
  lblFile->setObjectName(QStringLiteral("lblFile"));
  edtFile->setObjectName(QStringLiteral("edtFile"));
  lblServerName->setBuddy(edtServerName);
  lblFile->setBuddy(edtFile);
  edtFile->setMinimumWidth(360);

  auto* area = new QVBoxLayout(pnArea);
  area->setContentsMargins(8, 8, 8, 8);
  area->addWidget(lblServerName);
  area->addWidget(edtServerName);
  area->addSpacing(4);
  area->addWidget(lblFile);
  area->addWidget(edtFile);

  btnOK->setText(QStringLiteral("&Criar"));
  btnCancel->setText(QStringLiteral("&Fechar"));
  setTabOrder(edtServerName, edtFile);
  setTabOrder(edtFile, btnOK);
  setTabOrder(btnOK, btnCancel);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnCriarClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  edtServerName->setFocus();
}

bool TClsCreateDataBase::CreateNewDatabase() {
  // Reads the edits at the moment of the click; the factory given to the constructor is reused for
  // every attempt.
  return ::CreateNewDatabase(edtServerName->text(), edtFile->text(), versionClass_);
}

void TClsCreateDataBase::btnCriarClick() {
  // The fields are taken as typed, blanks included.
  if (edtServerName->text().isEmpty()) {
    pf::showMessage(QStringLiteral("Digite o nome do servidor."));
    return;
  }
  if (edtFile->text().isEmpty()) {
    pf::showMessage(QStringLiteral("Digite o nome do arquivo (*.gdb)"));
    return;
  }
  // A false result shows the retry message and leaves the dialog open for another attempt;
  // exceptions from creation or scripts are not caught here.
  if (CreateNewDatabase()) {
    pf::showMessage(QStringLiteral("Banco de Dados criado com sucesso."));
    // Set before accept, so a caller that reads Created after exec returns sees true.
    Created = true;
    accept();
  } else {
    pf::showMessage(QStringLiteral(
        "Não foi possível criar o banco de dados. Tente novamente.\rCaso o problema persistir "
        "contate o fabricante do software."));
  }
}
