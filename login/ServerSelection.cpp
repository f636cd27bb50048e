/*
 * Decides which database the main connection uses, connects to it, and remembers the name in the
 * [CONNECTION] DATABASENAME entry of the connection file. SelectServer first tries the saved name
 * and opens the server window through showWindow when there is no saved name or the user wants to
 * retry. The window's button calls Conectar, which goes through ConnectTo. ConnectTo runs the
 * injected versionCheck before opening and keeps any exception text in connectFailure_, and
 * RetryQuestion then shows that text.
 */
#include "ServerSelection.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/BusyCursor.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"
#include "platform/IniFile.h"

namespace {

const QString kSection = QStringLiteral("CONNECTION");
const QString kKey = QStringLiteral("DATABASENAME");

}  // namespace

ServerSelectionRules::ServerSelectionRules(pf::Database* dbMain, QString connectionIni)
    : dbMain_(dbMain), connectionIni_(std::move(connectionIni)) {}

// Any failure of the file reads as the empty name, which SelectServer treats as "no saved server".
QString ServerSelectionRules::ReadDatabaseName() const {
  try {
    return pf::IniFile(connectionIni_).readString(kSection, kKey);
  } catch (...) {
    return {};
  }
}

void ServerSelectionRules::WriteDatabaseName(const QString& name) const {
  try {
    pf::IniFile(connectionIni_).writeString(kSection, kKey, name);
  } catch (...) {
  }
}

QString ServerSelectionRules::RetryQuestion() const {
  QString text =
      QStringLiteral("Não foi possível conectar o banco de dados, deseja tentar novamente?");
  // The reason goes on its own line only when it has something besides whitespace.
  if (!connectFailure_.trimmed().isEmpty()) text += u'\n' + connectFailure_.trimmed();
  return text;
}

bool ServerSelectionRules::askRetry() const { return pf::confirmDefaultNo(RetryQuestion()); }

// A saved name is tried without the window. The window opens only when nothing is saved, or when
// that attempt fails and the user accepts the retry. The result is the connection state after all
// of that.
bool ServerSelectionRules::SelectServer() {
  const QString name = ReadDatabaseName();
  if (!name.isEmpty()) {
    if (!ConnectTo(name) && askRetry() && showWindow) showWindow();
  } else if (showWindow) {
    showWindow();
  }
  return dbMain_->connected();
}

bool ServerSelectionRules::RunVersionCheck() {
  pf::BusyCursor busy;
  // With no check registered, every database passes.
  return versionCheck ? versionCheck(dbMain_->databaseName()) : true;
}

// The name is set on the connection before the check, so a refused check leaves it set but not
// opened. Only a successful connection is written back to the file.
bool ServerSelectionRules::ConnectTo(const QString& name) {
  connectFailure_.clear();
  if (name.trimmed().isEmpty()) {
    pf::showMessage(QStringLiteral("Digite o Servidor."));
    return false;
  }
  bool connected = false;
  try {
    dbMain_->setDatabaseName(name);  // as typed
    if (!RunVersionCheck()) return false;
    dbMain_->open();
    connected = dbMain_->connected();
  } catch (...) {
    // Client errors are not shown on their own; the retry question carries their text.
    connectFailure_ = exceptionMessage(std::current_exception());
    // A failure thrown after the open may still leave the connection usable, so the state is read
    // again here.
    connected = dbMain_->connected();
  }
  if (connected) WriteDatabaseName(name);
  return connected;
}

// On failure, declining the retry closes the window (true), and accepting keeps it open for
// another try.
bool ServerSelectionRules::Conectar(const QString& typed) {
  if (ConnectTo(typed)) return true;
  return !askRetry();
}
