// Grabs the consistency window to a PNG file.
#include "forms/FormsTestSupport.h"
#include "validation/CmErrorsForm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>
#include <QTest>

// The window gets findings of kinds 0, 1 and 2 and is grabbed once shown. It is then cleared and
// given only kinds 0 and 1 for a second image in the same folder.
TEST(Screenshots, ConsistencyWindow) {
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  QDir().mkpath(folder);

  TClsErrorsForm w;
  auto add = [&w](int kind, const QString& message) {
    TCmError e;
    e.Kind = kind;
    e.Message = message;
    w.AddFinding(e);
  };
  add(0, QStringLiteral("< USUARIO > - O e-mail não foi informado"));
  add(1, QStringLiteral("< USUARIO > - O usuário não tem acesso a nenhum módulo"));
  add(2, QStringLiteral("< USUARIO > - Falta digitar o primeiro nome"));
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Pending events are processed after exposure so that the grab shows the laid-out findings.
  QCoreApplication::processEvents();
  const QString file = QDir(folder).filePath(QStringLiteral("consistencias.png"));
  // If the PNG cannot be written, the test fails and prints the target path.
  ASSERT_TRUE(w.grab().save(file)) << file.toStdString();

  // The same findings without the error: the question and both answers.
  w.Clear();
  add(0, QStringLiteral("< USUARIO > - O e-mail não foi informado"));
  add(1, QStringLiteral("< USUARIO > - O usuário não tem acesso a nenhum módulo"));
  w.hide();
  w.show();
  QCoreApplication::processEvents();
  const QString warnings = QDir(folder).filePath(QStringLiteral("consistencias_avisos.png"));
  ASSERT_TRUE(w.grab().save(warnings)) << warnings.toStdString();
}
