// The whole road of a change, from the main window of the program logged in as a
// demonstration supervisor, through the user editor, to the stored rows and the next
// login; read back on a connection of the test's own.
#include "RoadFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>

#include "app/CadUsuario.h"
#include "app/PermissionCheckTree.h"
#include "controls/CmCheckBox.h"
#include "controls/CmSpockEdit.h"
#include "data/CmSQLGlobals.h"
#include "forms/CmLocateForm.h"
#include "login/KelvoHash.h"
#include "login/LoginRules.h"
#include "platform/Transaction.h"
#include "support/ScriptedDialogs.h"
#include "validation/CmErrorHandler.h"

using testing_support::ScriptedDialogs;

namespace road_test {
namespace {

// Module ids of the demonstration set and the names the tree shows for them.
constexpr int kCaixa = 1, kBalanco = 8, kTramite = 9, kMovel = 10, kAgenda = 12;
// Texts of the module rows as the tree shows them, passed to findNode to locate those rows.
const QString kAgendaRow = QStringLiteral("Kelvo Agenda");
const QString kBalancoRow = QStringLiteral("Kelvo Balanço");

// Casts the dialog the main window opened to the editor, then shows it and waits until it is
// exposed and active so key clicks reach it. For any other dialog class the expectation fails and
// null is returned, and every caller then rejects the dialog.
TfrmCadUsuario* editorOf(QDialog& d) {
  auto* editor = qobject_cast<TfrmCadUsuario*>(&d);
  EXPECT_NE(editor, nullptr) << d.objectName().toStdString();
  if (!editor) return nullptr;
  d.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_TRUE(activate(d));
  return editor;
}

// Types into an edit as the user does: focus, then the keys.
void type(QWidget* edit, const QString& text) {
  // Focus goes first, so handlers that react to focus run as they do for a user typing.
  edit->setFocus();
  QTest::keyClicks(edit, text);
}

// Ctrl+G, with the editor the active window again after any window it opened.
void pressSave(TfrmCadUsuario& e) {
  // A window the editor opened, such as the locate form or the error handler, may have taken
  // activation. The Ctrl+G shortcut only reaches the editor once it is the active window again.
  EXPECT_TRUE(activate(e));
  QTest::keyClick(&e, Qt::Key_G, Qt::ControlModifier);
}

// Selects the user's row in the main window.
void selectRow(TfrmMainForm& w, int id) {
  // FindUserItem gives null for a user who is not in the tree, for example one hidden while
  // deactivated users are hidden.
  QTreeWidgetItem* row = w.FindUserItem(id);
  ASSERT_NE(row, nullptr) << id;
  // Every ancestor is expanded, so the row is visible and scrollToItem and visualItemRect work on
  // it.
  for (QTreeWidgetItem* up = row->parent(); up; up = up->parent()) up->setExpanded(true);
  w.TreeUser->setCurrentItem(row);
  w.TreeUser->scrollToItem(row);
  // The edit button is enabled only for rows the logged user may edit. The tests that follow
  // depend on this.
  ASSERT_TRUE(w.btnEdit->isEnabled());
}

TEST_F(Road, SupervisorCreatesAUserWhoThenLogsInWithWhatWasGranted) {
  Reader reader(database_);
  // Ids are looked up in the demonstration data rather than written into the test. Any zero id
  // fails the assert before the program starts.
  const int marcia = reader.userId("MARCIA");
  const int razao = reader.routineId(kBalanco, QStringLiteral("Razão"));
  const int lancamentos = reader.routineId(kBalanco, QStringLiteral("Lançamentos"));
  const int dre = reader.routineId(kBalanco, QStringLiteral("DRE"));
  const int demonstrativos = reader.routineId(kBalanco, QStringLiteral("Demonstrativos"));
  ASSERT_TRUE(marcia && razao && lancamentos && dre && demonstrativos);
  // The generator is read with an increment of 0, which gives its current value without moving it.
  // The new user's id must come out above it.
  const QString lastId = reader.column("select gen_id(GEN_USUARIO_ID, 0) from rdb$database")[0];
  {
    Program program(database_, QStringLiteral("MARCIA"));
    ASSERT_TRUE(program.loggedIn());
    TfrmMainForm& w = program.window();
    ScriptedDialogs dialogs;
    bool driven = false;
    // The script is armed before btnAdd is clicked. The callback runs while the editor is shown
    // modally, and its return value is the dialog's result.
    dialogs.expectDialog("frmCadUsuario", [&](QDialog& d) {
      TfrmCadUsuario* e = editorOf(d);
      if (!e) return int(QDialog::Rejected);
      driven = true;
      // A new user starts with the logged supervisor filled in and a new password forced: the box
      // is checked and cannot be cleared.
      EXPECT_TRUE(e->InsertMode);
      EXPECT_EQ(e->edtSupervisor->text(), QStringLiteral("MARCIA"));
      EXPECT_TRUE(e->chbNovaSenha->isChecked());
      EXPECT_FALSE(e->chbNovaSenha->isEnabled());
      type(e->edtUsuario, QStringLiteral("nelson2"));
      type(e->edtPrimeiroNome, QStringLiteral("Nelson"));
      type(e->edtUltimoNome, QStringLiteral("Novaes"));
      // A supervisor, so that he may use this program himself.
      e->chbSupervisor->setFocus();
      QTest::keyClick(e->chbSupervisor, Qt::Key_Space);
      TPermissionCheckTree& tree = *e->VirtualTree;
      // Agenda is toggled as a whole module. Razão and DRE are toggled under Balanço, which leaves
      // Balanço in part.
      toggleWithSpace(tree, findNode(tree, kAgendaRow));
      QStandardItem* balanco = findNode(tree, kBalancoRow);
      toggleWithSpace(tree, findNode(tree, QStringLiteral("Razão"), balanco));
      // The spy starts only before the last toggle, so its count covers DRE alone. That toggle
      // must produce at least three change signals.
      QSignalSpy repaints(tree.model(), &QAbstractItemModel::dataChanged);
      toggleWithSpace(tree, findNode(tree, QStringLiteral("DRE"), balanco));
      EXPECT_GE(repaints.count(), 3) << "the view hears of the row and the rows above it";
      EXPECT_EQ(findNode(tree, kAgendaRow)->checkState(), Qt::Checked);
      EXPECT_EQ(balanco->checkState(), Qt::PartiallyChecked);
      pressSave(*e);
      // A save that went through closes the dialog, which ends the modal run of btnAdd.
      EXPECT_FALSE(d.isVisible()) << "the editor closes once the save went through";
      return d.result();
    });
    QTest::mouseClick(w.btnAdd, Qt::LeftButton);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(dialogs.done());

    // The window rebuilt its tree: the new user under the logged supervisor.
    const int id = reader.userId("NELSON2");
    // The id must be above the generator value read before the program ran, so this is a newly
    // created row.
    ASSERT_GT(id, lastId.toInt());
    QTreeWidgetItem* row = w.FindUserItem(id);
    ASSERT_NE(row, nullptr);
    // The new row sits under MARCIA's row. MARCIA's row is current and expanded, and the focus is
    // back on the user tree.
    EXPECT_EQ(row->parent(), w.FindUserItem(marcia));
    EXPECT_EQ(w.TreeUser->currentItem(), w.FindUserItem(marcia));
    EXPECT_TRUE(w.FindUserItem(marcia)->isExpanded());
    EXPECT_EQ(w.focusWidget(), w.TreeUser);
  }

  // What another workstation reads.
  const int id = reader.userId("NELSON2");
  // SENHA is read through coalesce because a new user has no password until his first login. The
  // string holds login, supervisor id, empty password, supervisor flag and full name.
  EXPECT_EQ(reader.column(QStringLiteral("select USUARIO || '|' || SUPERVISORID || '|' || "
                                         "coalesce(SENHA, '') || '|' || SUPERVISOR || '|' || "
                                         "PRIMEIRO_NOME || ' ' || ULTIMO_NOME from USUARIO "
                                         "where ID = %1")
                              .arg(id)),
            QStringList{QStringLiteral("NELSON2|%1||T|Nelson Novaes").arg(marcia)});
  // The module held whole brings every routine of it, each checked in the tree.
  StoredRights expected;
  // Module 3 is stored with an empty flag, Agenda with S (whole) and Balanço with N (in part).
  // Razão and DRE are stored with status 1 (whole). Lançamentos and Demonstrativos, the rows above
  // them, are stored with status 2 (in part).
  expected.modules = {{3, ""}, {kAgenda, "S"}, {kBalanco, "N"}};
  expected.routines = {{lancamentos, 2}, {razao, 1}, {demonstrativos, 2}, {dre, 1}};
  // Holding Agenda whole stores every active routine of it with status 1.
  for (const QString& r : reader.column(
           QStringLiteral("select ID from ROTINA where MODULOID = %1 and ATIVO = 1").arg(kAgenda)))
    expected.routines[r.toInt()] = 1;
  EXPECT_EQ(reader.rights(id), expected);
  // The row count must equal the size of the map, so no routine was stored twice.
  EXPECT_EQ(reader.column(
                QStringLiteral("select count(*) from USUARIO_ROTINA where USUARIOID = %1").arg(id)),
            QStringList{QString::number(expected.routines.size())});
  const QStringList log = reader.column(
      QStringLiteral("select USUARIOID || '|' || MODULOID || '|' || LOG from USUARIO_LOG where "
                     "TABLEID = %1")
          .arg(id));
  // Exactly one log row for the new user is expected. It was written under MARCIA's id and module
  // 3, and it names the new login.
  ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("%1|3|Registro Inserido").arg(marcia)))
      << log[0].toStdString();
  EXPECT_TRUE(log[0].contains(QStringLiteral("NELSON2"))) << log[0].toStdString();

  // His first login: he chooses a password and gets in with what he was granted.
  TCmSQLGlobals session;
  // The login rules run on the reader's connection inside its default transaction. The transaction
  // is started here and committed only after FillSession, so the new password is stored.
  pf::Transaction& tr = *reader.database().defaultTransaction();
  tr.startTransaction();
  LoginRules rules(&reader.database(), &tr, &session, 3);
  QString askedFor;
  // With an empty password, the rules call back for a new one and pass the login. The callback
  // records the login and supplies the password.
  ASSERT_TRUE(rules.VerifyCredentials(QStringLiteral("NELSON2"), QString(), [&](const QString& u) {
    askedFor = u;
    return std::optional<QString>(QStringLiteral("n3ls0n"));
  }));
  EXPECT_EQ(askedFor, QStringLiteral("NELSON2"));
  rules.FillSession(QStringLiteral("NELSON2"), &tr);
  tr.commit();
  EXPECT_EQ(session.UsuarioID, id);
  EXPECT_TRUE(session.IsSupervisor);
  // The session lists the modules with a stored row: 3, 8 and 12.
  EXPECT_EQ(session.UserModules, QStringList({"3", "8", "12"}));
  // The stored password must be the hash of the one chosen at login.
  EXPECT_EQ(reader.column(QStringLiteral("select SENHA from USUARIO where ID = %1").arg(id)),
            QStringList{PasswordHash(QStringLiteral("n3ls0n"))});
}

// The profile of a subordinate who holds more than the logged supervisor: copied, it
// shows at most what the supervisor may grant, and saving stores nothing above that.
TEST_F(Road, SupervisorCannotGrantWhatHeDoesNotHold) {
  Reader reader(database_);
  const int marcia = reader.userId("MARCIA");
  const int joao = reader.userId("JOAO");
  const int jose = reader.userId("JOSE");
  const int enviar = reader.routineId(kMovel, QStringLiteral("Enviar"));
  ASSERT_TRUE(marcia && joao && jose && enviar);
  const StoredRights granter = reader.rights(marcia);
  // These are preconditions on the demonstration data: MARCIA has no CAIXA or MOVEL row and holds
  // TRAMITE in part (N).
  ASSERT_EQ(granter.modules.count(kCaixa), 0u);
  ASSERT_EQ(granter.modules.count(kMovel), 0u);
  ASSERT_EQ(granter.modules.at(kTramite), "N");
  // JOAO, her subordinate, got more from someone else.
  reader.exec(QStringLiteral("delete from USUARIO_MODULO where USUARIOID = %1").arg(joao));
  reader.exec(QStringLiteral("delete from USUARIO_ROTINA where USUARIOID = %1").arg(joao));
  for (const QString& s :
       {QStringLiteral("insert into USUARIO_MODULO values (%1, %2, 'S')").arg(joao).arg(kCaixa),
        QStringLiteral("insert into USUARIO_MODULO values (%1, %2, 'S')").arg(joao).arg(kTramite),
        QStringLiteral("insert into USUARIO_MODULO values (%1, %2, 'N')").arg(joao).arg(kMovel),
        QStringLiteral("insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (%1, %2, "
                       "1)")
            .arg(joao)
            .arg(enviar)})
    reader.exec(s);

  Program program(database_, QStringLiteral("MARCIA"));
  ASSERT_TRUE(program.loggedIn());
  TfrmMainForm& w = program.window();
  // The editor opens on JOSE, whose rights then come from copying JOAO's profile.
  selectRow(w, jose);
  ScriptedDialogs dialogs;
  bool copied = false;
  dialogs.expectDialog("frmCadUsuario", [&](QDialog& d) {
    TfrmCadUsuario* e = editorOf(d);
    if (!e) return int(QDialog::Rejected);
    TPermissionCheckTree& tree = *e->VirtualTree;
    // Nothing of what she lacks can be toggled, at any level.
    int refused = 0;
    // Every node of CAIXA or MOVEL, whether a module row or a routine under one, must be locked. A
    // count above two shows that rows below the two module rows were checked as well.
    tree.forEachNode([&](QStandardItem& node) {
      const int module = TPermissionCheckTree::moduleId(node);
      if (module == kCaixa || module == kMovel) {
        EXPECT_FALSE(TPermissionCheckTree::canToggle(node)) << node.text().toStdString();
        ++refused;
      }
    });
    EXPECT_GT(refused, 2);
    QStandardItem* caixa = findNode(tree, QStringLiteral("Kelvo Caixa"));
    EXPECT_NE(caixa, nullptr);
    if (!caixa) return int(QDialog::Rejected);
    const Qt::CheckState before = caixa->checkState();
    // Space on a locked row must leave its state as it was.
    toggleWithSpace(tree, caixa);
    EXPECT_EQ(caixa->checkState(), before);

    // The locate form's script is armed inside the editor's callback, before CmButton1 opens the
    // form.
    dialogs.expectDialog("ClsLocateForm", [&](QDialog& l) {
      auto* locate = qobject_cast<TClsLocateForm*>(&l);
      EXPECT_NE(locate, nullptr);
      if (!locate) return int(QDialog::Rejected);
      l.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&l));
      EXPECT_TRUE(activate(l));
      QLineEdit* input = locate->grdInput->Editor(0);
      type(input, QStringLiteral("JOAO"));
      QTest::keyClick(input, Qt::Key_Return);
      QTest::mouseClick(locate->btOk, Qt::LeftButton);
      copied = true;
      return l.result();
    });
    // What she may not grant is named before the save.
    dialogs.expectMessage(QStringLiteral("Algumas permissões de JOAO não foram copiadas"));
    QTest::mouseClick(e->CmButton1, Qt::LeftButton);
    // The last message shown is cut after its first blank line and split into lines. This gives
    // the list of rows left out.
    const QStringList leftOut = dialogs.shownTexts()
                                    .value(dialogs.shownTexts().size() - 1)
                                    .section(QStringLiteral("\n\n"), 1)
                                    .split(u'\n');
    // CAIXA, held whole by JOAO, is listed once as a module. Enviar is listed with its full path
    // under MOVEL.
    EXPECT_EQ(leftOut, (QStringList{"Kelvo Caixa", "Kelvo Trâmite Móvel",
                                    "Kelvo Trâmite Móvel > Sincronização > Enviar"}));
    pressSave(*e);
    EXPECT_FALSE(d.isVisible());
    return d.result();
  });
  QTest::mouseClick(w.btnEdit, Qt::LeftButton);
  EXPECT_TRUE(copied);
  EXPECT_TRUE(dialogs.done());

  // After the save, JOSE has no CAIXA or MOVEL row and no Enviar. TRAMITE is not stored whole,
  // since MARCIA holds it only in part.
  const StoredRights stored = reader.rights(jose);
  EXPECT_EQ(stored.modules.count(kCaixa), 0u) << testing::PrintToString(stored);
  EXPECT_EQ(stored.modules.count(kMovel), 0u) << testing::PrintToString(stored);
  EXPECT_EQ(stored.routines.count(enviar), 0u) << testing::PrintToString(stored);
  EXPECT_NE(stored.modules.count(kTramite) ? stored.modules.at(kTramite) : "", "S")
      << "she holds this module only in part";
  // Every routine stored is one she holds herself or one of a module she holds whole.
  const QStringList routineModules = reader.column(
      QStringLiteral("select R.ID || ':' || R.MODULOID from USUARIO_ROTINA U join ROTINA R on "
                     "R.ID = U.ROTINAID where U.USUARIOID = %1")
          .arg(jose));
  // Every stored routine must belong to a module MARCIA has a row for.
  for (const QString& rm : routineModules) {
    const int module = rm.section(u':', 1).toInt();
    EXPECT_TRUE(granter.modules.count(module)) << rm.toStdString();
  }
  // TRAMITE is still stored, so the part MARCIA may give was copied rather than dropped.
  EXPECT_EQ(stored.modules.count(kTramite), 1u) << "what she may grant of the profile is copied";
}

// A permission statement that fails: the handler shows it, nothing is stored, the
// editor stays open; once the cause is gone the next save rewrites everything once.
TEST_F(Road, FailedPermissionSaveStoresNothingAndTheNextSaveStoresItOnce) {
  Reader reader(database_);
  const int jose = reader.userId("JOSE");
  const int razao = reader.routineId(kBalanco, QStringLiteral("Razão"));
  const int dre = reader.routineId(kBalanco, QStringLiteral("DRE"));
  ASSERT_TRUE(jose && razao && dre);
  // A trigger raises E_RECUSA on any USUARIO_ROTINA insert of a routine listed in RECUSA. Listing
  // DRE makes the permission statement fail once the save reaches it.
  reader.exec("create table RECUSA (ROTINAID integer)");
  reader.exec("create exception E_RECUSA 'Rotina recusada pelo teste'");
  reader.exec(
      "create trigger TG_RECUSA for USUARIO_ROTINA before insert as begin "
      "if (exists(select 1 from RECUSA where ROTINAID = new.ROTINAID)) then exception E_RECUSA; "
      "end");
  reader.exec(QStringLiteral("insert into RECUSA values (%1)").arg(dre));
  // He holds one module whole, as the editor stores it: the rights a save keeps.
  reader.exec(QStringLiteral("delete from USUARIO_MODULO where USUARIOID = %1").arg(jose));
  reader.exec(QStringLiteral("delete from USUARIO_ROTINA where USUARIOID = %1").arg(jose));
  reader.exec(
      QStringLiteral("insert into USUARIO_MODULO values (%1, %2, 'S')").arg(jose).arg(kAgenda));
  reader.exec(QStringLiteral("insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) select %1, "
                             "ID, 1 from ROTINA where MODULOID = %2 and ATIVO = 1")
                  .arg(jose)
                  .arg(kAgenda));
  // The rights and the log are read before the program runs, to compare against after each save.
  const StoredRights before = reader.rights(jose);
  const QStringList logBefore =
      reader.column(QStringLiteral("select LOG from USUARIO_LOG where TABLEID = %1").arg(jose));

  Program program(database_, QStringLiteral("MARCIA"));
  ASSERT_TRUE(program.loggedIn());
  TfrmMainForm& w = program.window();
  selectRow(w, jose);
  ScriptedDialogs dialogs;
  StoredRights afterFailure;
  QString handled;
  dialogs.expectDialog("frmCadUsuario", [&](QDialog& d) {
    TfrmCadUsuario* e = editorOf(d);
    if (!e) return int(QDialog::Rejected);
    TPermissionCheckTree& tree = *e->VirtualTree;
    QStandardItem* balanco = findNode(tree, kBalancoRow);
    // Two routines are toggled and the last name is changed, so the save writes the user row and
    // the permissions both.
    toggleWithSpace(tree, findNode(tree, QStringLiteral("Razão"), balanco));
    toggleWithSpace(tree, findNode(tree, QStringLiteral("DRE"), balanco));
    type(e->edtUltimoNome, QStringLiteral("X"));
    // The error handler is scripted to record its message text and be accepted, which returns
    // control to the editor.
    dialogs.expectDialog("ClsErrorHandler", [&](QDialog& h) {
      handled = static_cast<TClsErrorHandler&>(h).memMensagem->toPlainText();
      return int(QDialog::Accepted);
    });
    pressSave(*e);
    EXPECT_TRUE(handled.contains(QStringLiteral("Rotina recusada pelo teste")))
        << handled.toStdString();
    EXPECT_TRUE(d.isVisible()) << "the editor stays open";
    // The dataset stays in Edit and DRE stays checked. The next save therefore sends the same
    // changes again.
    EXPECT_EQ(e->State(), pf::DataSetState::Edit);
    EXPECT_EQ(findNode(tree, QStringLiteral("DRE"), balanco)->checkState(), Qt::Checked);
    // Read while the editor is still open: the user's stored rights must equal those from before
    // the failed save.
    afterFailure = reader.rights(jose);

    // Once RECUSA is empty the trigger no longer raises, and the second save goes through and
    // closes the editor.
    reader.exec("delete from RECUSA");
    pressSave(*e);
    EXPECT_FALSE(d.isVisible());
    return d.result();
  });
  QTest::mouseClick(w.btnEdit, Qt::LeftButton);
  EXPECT_TRUE(dialogs.done());
  EXPECT_EQ(afterFailure, before) << "a failed save stores nothing";

  // Razão and DRE are stored with status 1 and their parents Lançamentos and Demonstrativos with
  // 2. Balanço is stored in part (N), next to the rights from before.
  StoredRights expected = before;
  expected.routines[razao] = 1;
  expected.routines[dre] = 1;
  expected.routines[reader.routineId(kBalanco, QStringLiteral("Lançamentos"))] = 2;
  expected.routines[reader.routineId(kBalanco, QStringLiteral("Demonstrativos"))] = 2;
  expected.modules[kBalanco] = "N";
  EXPECT_EQ(reader.rights(jose), expected);
  // The count matches the map, so the failed attempt left no duplicate rows behind.
  EXPECT_EQ(
      reader.column(
          QStringLiteral("select count(*) from USUARIO_ROTINA where USUARIOID = %1").arg(jose)),
      QStringList{QString::number(expected.routines.size())})
      << "the second save rewrote the rights once";
  const QStringList log =
      reader.column(QStringLiteral("select LOG from USUARIO_LOG where TABLEID = %1").arg(jose));
  // Only the save that went through adds a log row.
  EXPECT_EQ(log.size(), logBefore.size() + 1) << log.join('\n').toStdString();
}

}  // namespace
}  // namespace road_test

namespace road_test {
namespace {

// Enter and a double click on a row the logged user may edit open the editor on that
// user, as "&Editar Usuário..." does; on any other row they do what a tree does.
TEST_F(Road, EnterAndDoubleClickOpenTheEditorOnEditableRowsOnly) {
  Reader reader(database_);
  const int jose = reader.userId("JOSE");
  const int roberto = reader.userId("ROBERTO");
  ASSERT_TRUE(jose && roberto);
  Program program(database_, QStringLiteral("MARCIA"));
  ASSERT_TRUE(program.loggedIn());
  TfrmMainForm& w = program.window();
  // Return, keypad Enter and a double click at the row's centre. The two key gestures ignore the
  // row they are given.
  const std::function<void(QTreeWidgetItem*)> gestures[] = {
      [&](QTreeWidgetItem*) { QTest::keyClick(w.TreeUser, Qt::Key_Return); },
      [&](QTreeWidgetItem*) { QTest::keyClick(w.TreeUser, Qt::Key_Enter, Qt::KeypadModifier); },
      [&](QTreeWidgetItem* row) {
        const QPoint at = w.TreeUser->visualItemRect(row).center();
        QTest::mouseDClick(w.TreeUser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      },
  };
  // Each gesture is tried on JOSE's row, whose editor is cancelled, and then on ROBERTO's, which
  // must open nothing.
  for (size_t g = 0; g < std::size(gestures); ++g) {
    SCOPED_TRACE(g);
    w.TreeUser->setFocus();
    selectRow(w, jose);
    ScriptedDialogs dialogs;
    QString opened;
    dialogs.expectDialog("frmCadUsuario", [&](QDialog& d) {
      TfrmCadUsuario* e = editorOf(d);
      if (!e) return int(QDialog::Rejected);
      opened = e->edtUsuario->text();
      EXPECT_FALSE(e->InsertMode);
      // The cancel question is answered Yes, which closes the editor without saving.
      dialogs.expectMessage(QStringLiteral("Deseja realmente cancelar as alterações?"),
                            pf::MsgButton::Yes);
      QTest::mouseClick(e->bbtCancel, Qt::LeftButton);
      EXPECT_FALSE(d.isVisible());
      return d.result();
    });
    gestures[g](w.FindUserItem(jose));
    EXPECT_EQ(opened, QStringLiteral("JOSE"));
    EXPECT_TRUE(dialogs.done());
    // After the editor closes, JOSE's row is current again.
    EXPECT_EQ(w.TreeUser->currentItem(), w.FindUserItem(jose)) << "the edited user again";

    // Another supervisor's row: no editor.
    QTreeWidgetItem* other = w.FindUserItem(roberto);
    ASSERT_NE(other, nullptr);
    w.TreeUser->setCurrentItem(other);
    // ROBERTO is under another supervisor, so the edit button is disabled on his row.
    ASSERT_FALSE(w.btnEdit->isEnabled());
    ScriptedDialogs none;
    gestures[g](other);
    // A fresh script that records nothing shows that the gesture opened no dialog.
    EXPECT_TRUE(none.shown().empty());
  }
}

}  // namespace
}  // namespace road_test

namespace road_test {
namespace {

// A new user with the keyboard only: Alt+A in the main window, the fields with Enter
// and Tab, space on a tree row and on a check box, Ctrl+G.
TEST_F(Road, NewUserWithTheKeyboardOnly) {
  Reader reader(database_);
  const int marcia = reader.userId("MARCIA");
  Program program(database_, QStringLiteral("MARCIA"));
  ASSERT_TRUE(program.loggedIn());
  TfrmMainForm& w = program.window();
  EXPECT_TRUE(activate(w));
  ScriptedDialogs dialogs;
  QStringList visited;
  dialogs.expectDialog("frmCadUsuario", [&](QDialog& d) {
    auto* e = qobject_cast<TfrmCadUsuario*>(&d);
    if (!e) return int(QDialog::Rejected);
    d.show();
    EXPECT_TRUE(activate(d));
    auto focused = [] { return QApplication::focusWidget(); };
    // The editor opens with focus on the login field.
    EXPECT_EQ(focused(), e->edtUsuario);
    const std::pair<QWidget*, QString> fields[] = {{e->edtUsuario, "teclado"},
                                                   {e->edtPrimeiroNome, "Tereza"},
                                                   {e->edtUltimoNome, "Teclas"},
                                                   {e->edtSenha, "tt@exemplo.com.br"}};
    // Return moves focus to the next field, and each field is asserted focused before it is typed
    // into. The fourth, edtSenha, takes the text that the check below reads back from EMAIL.
    for (const auto& [field, text] : fields) {
      EXPECT_EQ(focused(), field) << text.toStdString();
      QTest::keyClicks(focused(), text);
      QTest::keyClick(focused(), Qt::Key_Return);
    }
    // Tab on to the tree, checking the supervisor box on the way.
    for (int i = 0; i < 12 && focused() != e->VirtualTree; ++i) {
      visited << (focused() ? focused()->objectName() : QString());
      if (focused() == e->chbSupervisor) QTest::keyClick(focused(), Qt::Key_Space);
      QTest::keyClick(focused(), Qt::Key_Tab);
    }
    EXPECT_EQ(focused(), e->VirtualTree) << visited.join(' ').toStdString();
    if (focused() != e->VirtualTree) return int(QDialog::Rejected);
    TPermissionCheckTree& tree = *e->VirtualTree;
    // On entry the tree's current row is its first top-level row.
    EXPECT_EQ(tree.currentIndex(), tree.model()->index(0, 0));
    // Space on the first row, then Down and Space on the next, gives Agenda and Balanço whole.
    // Both are stored with S.
    QTest::keyClick(&tree, Qt::Key_Space);  // Kelvo Agenda
    QTest::keyClick(&tree, Qt::Key_Down);
    QTest::keyClick(&tree, Qt::Key_Space);  // Kelvo Balanço
    // Ctrl+G is sent to the focused tree and still saves the editor.
    QTest::keyClick(focused(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(d.isVisible());
    return d.result();
  });
  w.TreeUser->setFocus();
  // Alt+A is sent from the user tree to reach the add button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  // The button clicks once its pressed look is over.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.done(); }, 5000));
  EXPECT_TRUE(visited.contains(QStringLiteral("chbSupervisor"))) << visited.join(' ').toStdString();

  const int id = reader.userId("TECLADO");
  ASSERT_GT(id, 0);
  EXPECT_EQ(reader.column(QStringLiteral("select PRIMEIRO_NOME || ' ' || ULTIMO_NOME || '|' || "
                                         "EMAIL || '|' || SUPERVISOR || '|' || SUPERVISORID from "
                                         "USUARIO where ID = %1")
                              .arg(id)),
            QStringList{QStringLiteral("Tereza Teclas|tt@exemplo.com.br|T|%1").arg(marcia)});
  const StoredRights stored = reader.rights(id);
  // Only three modules are stored: 3 with an empty flag, and Balanço and Agenda whole.
  EXPECT_EQ(stored.modules, (std::map<int, QString>{{3, ""}, {kBalanco, "S"}, {kAgenda, "S"}}));
}

}  // namespace
}  // namespace road_test

namespace road_test {
namespace {

// Deactivating a user from the main window: stored, and his row leaves the tree while
// deactivated users are hidden; shown again with them.
TEST_F(Road, DeactivatedUserLeavesTheTree) {
  Reader reader(database_);
  const int marcia = reader.userId("MARCIA");
  const int jose = reader.userId("JOSE");
  Program program(database_, QStringLiteral("MARCIA"));
  ASSERT_TRUE(program.loggedIn());
  TfrmMainForm& w = program.window();
  selectRow(w, jose);
  ScriptedDialogs dialogs;
  dialogs.expectDialog("frmCadUsuario", [&](QDialog& d) {
    TfrmCadUsuario* e = editorOf(d);
    if (!e) return int(QDialog::Rejected);
    // The deactivation box must be enabled for a user the logged supervisor may edit.
    EXPECT_TRUE(e->chbDesativado->isEnabled());
    e->chbDesativado->setFocus();
    QTest::keyClick(e->chbDesativado, Qt::Key_Space);
    pressSave(*e);
    EXPECT_FALSE(d.isVisible());
    return d.result();
  });
  QTest::mouseClick(w.btnEdit, Qt::LeftButton);
  EXPECT_TRUE(dialogs.done());
  // The flag is stored as T.
  EXPECT_EQ(reader.column(QStringLiteral("select DESATIVADO from USUARIO where ID = %1").arg(jose)),
            QStringList{"T"});
  // While deactivated users are hidden, JOSE's row leaves the tree and MARCIA's stays.
  EXPECT_EQ(w.FindUserItem(jose), nullptr);
  EXPECT_NE(w.FindUserItem(marcia), nullptr);
  // Clicking at (6, 8) hits the box itself. Checking it shows deactivated users, and JOSE comes
  // back under MARCIA.
  QTest::mouseClick(w.chbDesativados, Qt::LeftButton, {}, QPoint(6, 8));  // on the box
  ASSERT_TRUE(w.chbDesativados->isChecked());
  ASSERT_NE(w.FindUserItem(jose), nullptr);
  EXPECT_EQ(w.FindUserItem(jose)->parent(), w.FindUserItem(marcia));
}

}  // namespace
}  // namespace road_test
