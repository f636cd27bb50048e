/*
 * Texts and rules the version run uses when it asks for consent and reports results. VersionNumber
 * turns a dotted level into an integer for comparison. The message builders compose the Portuguese
 * texts shown after a check, an update, or a refused script. DefaultUpgradeConsent supplies the
 * dialog-based consent the run falls back to.
 */
#include "UpgradeConsent.h"

#include "UpgradeDialogs.h"

int VersionNumber(const QString& text) {
  QString digits = text;
  // Every dot is removed, so "1.2.3" gives 123 and "2.0" gives 20.
  digits.remove(u'.');
  bool ok = false;
  const int n = digits.toInt(&ok);
  // Any text that is not a whole number after the dots are removed, such as "1.0b" or an empty
  // level, counts as 0.
  return ok ? n : 0;
}

QString VersionCaption() { return QStringLiteral("Controle de Versão Banco de Dados"); }

QString IncompatibleLevelMessage(const QString& name, const QString& expected,
                                 const QString& rowName, const QString& rowLevel) {
  return QStringLiteral(
             "A Versão deste programa é incompatível com a versão do banco de dados"
             "\r\nAtualize o programa e tente novamente.\r\n\r\nPrograma: ") +
         name + u'-' + expected + QStringLiteral("\r\n") + QStringLiteral("BD: ") + rowName + u'-' +
         rowLevel;
}

QString MissingScriptMessage(const QString& name, const QString& expected) {
  return QStringLiteral(
             "A Versão deste programa é incompatível com a versão do banco de dados"
             "\r\nAtualize o programa e tente novamente.\r\n\r\nFalta o script: ") +
         name + u'-' + expected;
}

QString UpdatedMessage() { return QStringLiteral("Banco de Dados foi atualizado com sucesso."); }

QString ScriptFailedMessage(const QString& script, const QString& statement,
                            const QString& serverMessage) {
  constexpr qsizetype kShown = 2000;  // a statement can be a long block
  // A statement of 2500 characters shows its first 2000 followed by " ...".
  const QString shown =
      statement.size() > kShown ? statement.left(kShown) + QStringLiteral(" ...") : statement;
  QString text = QStringLiteral("Não foi possível atualizar o banco de dados.\r\n\r\nScript: ") +
                 script + QStringLiteral("\r\n");
  // The command section is left out when the server reported no statement.
  if (!shown.isEmpty()) text += QStringLiteral("Comando:\r\n") + shown + QStringLiteral("\r\n");
  return text + QStringLiteral("\r\nMensagem do servidor:\r\n") + serverMessage +
         QStringLiteral(
             "\r\n\r\nO que já foi feito permanece. Corrija a causa e execute a atualização "
             "novamente.");
}

UpgradeConsent& DefaultUpgradeConsent() {
  // A single instance is shared by every caller and built on the first call.
  static DialogUpgradeConsent consent;
  return consent;
}
