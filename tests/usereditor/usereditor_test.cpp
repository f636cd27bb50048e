// The user editor on a real database: what it shows for each kind of user, what a save
// stores, the profile copy, and a refused save.
#include "UserEditorFixture.h"

#include "app/PermissionCheckTree.h"
#include "controls/CmArea.h"
#include "controls/CmButtons.h"
#include "controls/CmCheckBox.h"
#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"
#include "data/CmDataSet.h"
#include "forms/CmLocateForm.h"
#include "forms/CmSearchInput.h"
#include "platform/DataSet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>

using testing_support::ScriptedDialogs;
using usereditor_test::nodeOf;
using usereditor_test::UserEditorTest;

namespace {

// A key to the focused control of the editor (the editor itself when it has none).
void key(QWidget* editor, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Falls back to the editor when nothing has focus or the focused widget sits in another window,
  // such as a dialog left open.
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target && target->window() == editor ? target : editor, k, modifiers);
}

// Every node as "M1=+e" / "R103=-d": + checked, ~ mixed, - cleared; e enabled, d disabled.
std::map<QString, QString> shape(TPermissionCheckTree& tree) {
  // Keyed by routine id when the node has one above zero, else by module id. For example, a partly
  // checked, enabled module 1 gives "M1" mapped to "~e".
  std::map<QString, QString> out;
  tree.forEachNode([&](QStandardItem& node) {
    const int routine = TPermissionCheckTree::routineId(node);
    const QString name = routine > 0
                             ? QStringLiteral("R%1").arg(routine)
                             : QStringLiteral("M%1").arg(TPermissionCheckTree::moduleId(node));
    const Qt::CheckState state = TPermissionCheckTree::state(node);
    out[name] = QString(state == Qt::Checked            ? u'+'
                        : state == Qt::PartiallyChecked ? u'~'
                                                        : u'-') +
                (TPermissionCheckTree::canToggle(node) ? u'e' : u'd');
  });
  return out;
}

// Toggles a node with the space bar, as the user does, on the node made current.
void toggleByKey(TPermissionCheckTree& tree, QStandardItem* node) {
  // An ASSERT here only ends this helper, so the calling test goes on and reports its later checks
  // against the unchanged tree.
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->index().isValid()) << node->text().toStdString();
  // Every ancestor is expanded first so the row is shown and can become current before the space
  // bar is sent.
  for (QModelIndex up = node->index().parent(); up.isValid(); up = up.parent()) tree.expand(up);
  tree.setFocus();
  tree.setCurrentIndex(node->index());
  QTest::keyClick(&tree, Qt::Key_Space);
}

// SUP (id 2) edits COLAB (id 3).
TEST_F(UserEditorTest, EditsAUserWithEveryControlInPlace) {
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    EXPECT_TRUE(e.windowTitle().startsWith(QStringLiteral("Cadastro de Usuários")))
        << e.windowTitle().toStdString();
    EXPECT_FALSE(e.Tool->isVisible());
    EXPECT_EQ(e.State(), pf::DataSetState::Edit);
    EXPECT_TRUE(e.AreaActive());
    EXPECT_TRUE(e.bbtOk->isEnabled());
    EXPECT_TRUE(e.bbtCancel->isEnabled());

    // Captions of the labels and boxes.
    QStringList labels;
    // Only labels with a buddy are field captions, so decorative labels drop out. The order is
    // that of findChildren.
    for (QLabel* label : e.Area->findChildren<QLabel*>())
      if (label->buddy()) labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Supervisor", "Usuário", "Primeiro Nome", "Ultimo Nome", "Email",
                                   "Observação"}));
    EXPECT_EQ(e.chbSupervisor->text(), "Supervisor");
    EXPECT_EQ(e.chbDesativado->text(), "Desativado");
    EXPECT_EQ(e.chbNovaSenha->text(), "Solicitar nova senha no próximo login");
    EXPECT_EQ(e.lblPermissoes->text(), "Permissões do Usuário");
    EXPECT_EQ(e.CmButton1->text(), "Copiar perfil de outro usuário...");

    // What each bound control shows of COLAB.
    const std::vector<std::pair<TCmSpockEdit*, const char*>> edits = {
        {e.edtUsuario, "COLAB"},
        {e.edtPrimeiroNome, "Carlos"},
        {e.edtUltimoNome, "Lima"},
    };
    for (const auto& [edit, text] : edits)
      EXPECT_EQ(edit->text(), QString::fromUtf8(text)) << edit->objectName().toStdString();
    // The field named edtSenha is bound to EMAIL, the field the "Email" caption belongs to.
    EXPECT_EQ(e.edtSenha->DataField(), "EMAIL");
    EXPECT_EQ(e.CmSpockMemo1->toPlainText(), "obs");
    EXPECT_EQ(e.CmSpockMemo1->ScrollBars(), TCmSpockMemo::TScrollStyle::ssVertical);
    for (TCmCheckBox* box : {e.chbSupervisor, e.chbDesativado}) {
      EXPECT_EQ(box->ValueForTrue(), "T");
      EXPECT_EQ(box->ValueForFalse(), "F");
      EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
      EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(e.chbNovaSenha->isChecked());
    EXPECT_TRUE(e.chbNovaSenha->isEnabled());

    // The supervisor's login name, read-only, bold and grey, out of the Tab chain.
    EXPECT_EQ(e.edtSupervisor->text(), "SUP");
    EXPECT_FALSE(e.edtSupervisor->Bound());
    EXPECT_TRUE(e.edtSupervisor->isReadOnly());
    EXPECT_TRUE(e.edtSupervisor->font().bold());
    EXPECT_EQ(e.edtSupervisor->palette().color(QPalette::Base),
              AreaSystemColor(TAreaColor::BtnFace));
    // The login name is only typed for a new user.
    EXPECT_FALSE(e.edtUsuario->isEnabled());
    // With the login name disabled in edit mode, the first name is the first control to get focus.
    EXPECT_EQ(QApplication::focusWidget(), e.edtPrimeiroNome);

    // The tree: COLAB's rights, limited by what SUP holds.
    EXPECT_TRUE(e.TreeLoaded());
    // M1 is mixed because R103 is its only checked routine. R202 is disabled because SUP does not
    // hold it; see SUP's own tree in AUserEditingHimself, where R202 is "-d".
    EXPECT_EQ(shape(*e.VirtualTree), (std::map<QString, QString>{{"M1", "~e"},
                                                                 {"R101", "-e"},
                                                                 {"R102", "-e"},
                                                                 {"R103", "+e"},
                                                                 {"M8", "-e"},
                                                                 {"R201", "-e"},
                                                                 {"R202", "-d"}}));
    // Every row is one the view can address and redraw, however deep.
    e.VirtualTree->forEachNode([&](QStandardItem& node) {
      EXPECT_EQ(node.model(), &e.VirtualTree->nodes()) << node.text().toStdString();
    });
    // Counts the dataChanged signals sent while a single routine is toggled, to show that its
    // ancestors are refreshed too.
    QSignalSpy redrawn(&e.VirtualTree->nodes(), &QAbstractItemModel::dataChanged);
    toggleByKey(*e.VirtualTree, nodeOf(*e.VirtualTree, 102));
    // With R102 checked next to R103 and R101 still clear, M1 stays mixed.
    EXPECT_EQ(shape(*e.VirtualTree).at("R102"), "+e");
    EXPECT_GE(redrawn.count(), 3);  // Clientes, Cadastros and CAIXA

    // Registered before Ctrl+A so the confirmation is answered Yes. The cancel then closes the
    // editor without saving.
    dialogs_->expectQuestion("Deseja realmente cancelar as alterações?", pf::MsgButton::Yes,
                             pf::MsgIcon::Question, pf::MsgButton::No);
    key(&e, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(e.isVisible());
  });
  // Fails if any scripted dialog or question was not consumed.
  EXPECT_TRUE(dialogs_->done());
}

// Nobody changes his own flags or permissions; ADMIN's rights are never rewritten.
TEST_F(UserEditorTest, AUserEditingHimself) {
  // One user editing his own record: the tree he must see and the rights left stored after a save.
  struct Case {
    int id;
    const char* name;
    std::map<QString, QString> tree;
    QStringList rights;
  };
  // The rights are stored as "M<module>:<flag>" and "R<routine>:1", sorted. For SUP, M1 has every
  // routine checked and is stored "S"; M8 is only partly checked and is stored "N".
  const std::vector<Case> cases = {
      {1,
       "ADMIN",
       {{"M1", "+d"},
        {"R101", "+d"},
        {"R102", "+d"},
        {"R103", "+d"},
        {"M8", "+d"},
        {"R201", "+d"},
        {"R202", "+d"}},
       {"M3:-"}},
      {2,
       "SUP",
       {{"M1", "+d"},
        {"R101", "+d"},
        {"R102", "+d"},
        {"R103", "+d"},
        {"M8", "~d"},
        {"R201", "+d"},
        {"R202", "-d"}},
       // Every checked row is stored, the routines of a module held whole too.
       {"M1:S", "M3:-", "M8:N", "R101:1", "R102:1", "R103:1", "R201:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh session so the previous user's login does not carry over.
    logout();
    // The user's own id is passed as the record to edit, so he edits himself.
    login(c.id, QString::fromLatin1(c.name), c.id);
    runEditor(false, [&](TfrmCadUsuario& e) {
      EXPECT_FALSE(e.chbSupervisor->isEnabled());
      EXPECT_FALSE(e.chbDesativado->isEnabled());
      EXPECT_EQ(shape(*e.VirtualTree), c.tree);
      // A disabled row refuses the space bar.
      toggleByKey(*e.VirtualTree, nodeOf(*e.VirtualTree, 101));
      EXPECT_EQ(shape(*e.VirtualTree), c.tree);
      e.edtPrimeiroNome->setFocus();
      e.edtPrimeiroNome->selectAll();
      // The name fields stay editable, so the save below does write something even though the
      // flags and rights are locked.
      QTest::keyClicks(e.edtPrimeiroNome, QStringLiteral("Novo"));
      // Ctrl+G saves; the committed first name shows the save went through.
      key(&e, Qt::Key_G, Qt::ControlModifier);
      EXPECT_FALSE(e.isVisible());
    });
    EXPECT_TRUE(dialogs_->done());
    EXPECT_EQ(committed(QStringLiteral("select PRIMEIRO_NOME from USUARIO where ID = %1").arg(c.id))
                  .toString(),
              "Novo");
    EXPECT_EQ(committedRights(c.id), c.rights);
  }
}

// SENHA is blanked exactly when a new password is asked; otherwise it is kept.
TEST_F(UserEditorTest, NewPasswordAskedBlanksThePassword) {
  // Both cases run on the same COLAB record with a fresh login each time.
  for (const bool ask : {false, true}) {
    SCOPED_TRACE(ask ? "asked" : "not asked");
    logout();
    login(2, "SUP", 3);
    runEditor(false, [&](TfrmCadUsuario& e) {
      if (ask) {
        e.chbNovaSenha->setFocus();
        QTest::keyClick(e.chbNovaSenha, Qt::Key_Space);
        EXPECT_TRUE(e.chbNovaSenha->isChecked());
      }
      key(&e, Qt::Key_G, Qt::ControlModifier);
      EXPECT_FALSE(e.isVisible());
    });
    // A cleared SENHA reads back as a null QString, which compares equal to QString(). Otherwise
    // the stored "h3" is kept.
    EXPECT_EQ(committed("select SENHA from USUARIO where ID = 3").toString(),
              ask ? QString() : QStringLiteral("h3"));
    // The tree was not touched, so the stored rights stay as they were in both cases.
    EXPECT_EQ(committedRights(3), (QStringList{"M1:N", "R103:1"}));
  }
}

// A new user goes under the logged user whatever the record said, with a blank password
// and the rights checked in the tree.
TEST_F(UserEditorTest, NewUserIsSavedUnderTheLoggedUser) {
  login(2, "SUP", 3);
  runEditor(true, [&](TfrmCadUsuario& e) {
    EXPECT_EQ(e.State(), pf::DataSetState::Insert);
    EXPECT_EQ(e.edtSupervisor->text(), "SUP");
    EXPECT_TRUE(e.chbNovaSenha->isChecked());
    EXPECT_FALSE(e.chbNovaSenha->isEnabled());
    EXPECT_TRUE(e.chbSupervisor->isEnabled());
    // In insert mode the login name is enabled and takes the first focus. Asking for a new
    // password is forced on and locked.
    EXPECT_EQ(QApplication::focusWidget(), e.edtUsuario);
    EXPECT_EQ(shape(*e.VirtualTree), (std::map<QString, QString>{{"M1", "-e"},
                                                                 {"R101", "-e"},
                                                                 {"R102", "-e"},
                                                                 {"R103", "-e"},
                                                                 {"M8", "-e"},
                                                                 {"R201", "-e"},
                                                                 {"R202", "-d"}}));
    // The field upper-cases what is typed: "novo" is stored as "NOVO".
    QTest::keyClicks(e.edtUsuario, QStringLiteral("novo"));
    EXPECT_EQ(e.edtUsuario->text(), "NOVO");
    // Tab moves on through first name and then last name.
    key(&e, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nina"));
    key(&e, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nunes"));
    // The node found with 0, 1 is toggled; the rights stored afterwards hold M1 whole as "M1:S"
    // with R101 to R103.
    toggleByKey(*e.VirtualTree, nodeOf(*e.VirtualTree, 0, 1));
    // Toggling R201 alone leaves M8 partly checked, stored as "M8:N".
    toggleByKey(*e.VirtualTree, nodeOf(*e.VirtualTree, 201));
    // Another supervisor was meant; the logged user gets him.
    e.GetActiveDataSet()->fieldByName(QStringLiteral("SUPERVISORID"))->setAsInteger(5);
    key(&e, Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(e.isVisible());
  });
  EXPECT_TRUE(dialogs_->done());
  // coalesce turns the null SENHA into an empty last segment, hence the trailing "/".
  EXPECT_EQ(committed("select USUARIO || '/' || PRIMEIRO_NOME || '/' || ULTIMO_NOME || '/' || "
                      "SUPERVISORID || '/' || coalesce(SENHA, '') from USUARIO where ID = 101")
                .toString(),
            "NOVO/Nina/Nunes/2/");
  EXPECT_EQ(committedRights(101),
            (QStringList{"M1:S", "M8:N", "R101:1", "R102:1", "R103:1", "R201:1"}));
  // The list is back in the main window's transaction, on the new user.
  EXPECT_EQ(senha_->USUARIO->transaction(), module_->trMain);
  EXPECT_EQ(senha_->USUARIOID->asInteger(), 101);
}

class ProfileCopyTest : public UserEditorTest {
 protected:
  // Copies OUTRO's profile through the locate window, which must list SUP's direct
  // subordinates other than the edited user.
  void copyOutro(TfrmCadUsuario& e) {
    bool listed = false;
    // The handler returns Rejected if the dialog is not a locate form, so the copy step does
    // nothing and the checks below report it.
    dialogs_->expectDialog("ClsLocateForm", [&](QDialog& d) {
      auto* locate = qobject_cast<TClsLocateForm*>(&d);
      EXPECT_NE(locate, nullptr);
      if (!locate) return int(QDialog::Rejected);
      listed = true;
      d.show();
      // The window is made active so the typed keys reach its search field.
      QApplication::setActiveWindow(&d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      EXPECT_EQ(d.windowTitle(), "Escolha o usuário que deseja copiar o perfil de permissões.");
      EXPECT_EQ(locate->DataSet(), e.PERFIL);
      QStringList names;
      // Walks PERFIL from its first row. COLAB, the edited user, must not be among the names.
      for (e.PERFIL->first(); !e.PERFIL->eof(); e.PERFIL->next())
        names << e.PERFIL->fieldByName("USUARIO")->asString() + "/" +
                     e.PERFIL->fieldByName("NOME_COMPLETO")->asString();
      EXPECT_EQ(names, (QStringList{"CHEFE/Celia Mota", "OUTRO/Otto Reis"}));
      QLineEdit* input = locate->grdInput->Editor(0);
      input->setFocus();
      // Typing "OUT" and Return moves PERFIL to OUTRO; OK then accepts that row as the profile to
      // copy.
      QTest::keyClicks(input, QStringLiteral("OUT"));
      QTest::keyClick(input, Qt::Key_Return);
      EXPECT_EQ(e.PERFIL->fieldByName("USUARIO")->asString(), "OUTRO");
      QTest::mouseClick(locate->btOk, Qt::LeftButton);
      // Returns whatever result the OK click left on the dialog.
      return d.result();
    });
    QTest::mouseClick(e.CmButton1, Qt::LeftButton);
    EXPECT_TRUE(listed);
    // OUTRO's rights shown as COLAB's; the record itself is untouched.
    EXPECT_EQ(shape(*e.VirtualTree), (std::map<QString, QString>{{"M1", "-e"},
                                                                 {"R101", "-e"},
                                                                 {"R102", "-e"},
                                                                 {"R103", "-e"},
                                                                 {"M8", "~e"},
                                                                 {"R201", "+e"},
                                                                 {"R202", "-d"}}));
    // Only the tree changes: the record stays in edit state with COLAB's login name.
    EXPECT_EQ(e.State(), pf::DataSetState::Edit);
    EXPECT_EQ(e.edtUsuario->text(), "COLAB");
  }
};

// After a copy, cancelling must leave both COLAB's (id 3) and OUTRO's (id 4) stored rights as they
// were.
TEST_F(ProfileCopyTest, CancellingAfterACopyLeavesTheStoredRights) {
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    copyOutro(e);
    dialogs_->expectQuestion("Deseja realmente cancelar as alterações?", pf::MsgButton::Yes,
                             pf::MsgIcon::Question, pf::MsgButton::No);
    QTest::mouseClick(e.bbtCancel, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
  });
  EXPECT_TRUE(dialogs_->done());
  EXPECT_EQ(committedRights(3), (QStringList{"M1:N", "R103:1"}));
  EXPECT_EQ(committedRights(4), (QStringList{"M8:N", "R201:1"}));
}

TEST_F(ProfileCopyTest, SavingAfterACopyStoresTheCopiedRights) {
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    copyOutro(e);
    QTest::mouseClick(e.bbtOk, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
  });
  EXPECT_TRUE(dialogs_->done());
  // Saving replaces COLAB's rights with OUTRO's set, "M8:N" and "R201:1".
  EXPECT_EQ(committedRights(3), (QStringList{"M8:N", "R201:1"}));
}

// Clearing "Supervisor" of a user who still has a subordinate is refused: the editor stays
// open in edit state with the tree as the user left it, and nothing is stored.
TEST_F(UserEditorTest, FailedValidationKeepsTheEditorAndItsTree) {
  // User 5 is a supervisor who still has a subordinate.
  login(2, "SUP", 5);
  runEditor(false, [&](TfrmCadUsuario& e) {
    // Toggling R103 leaves an unsaved change in the tree, so the check after the refusal can tell
    // whether it was kept.
    toggleByKey(*e.VirtualTree, nodeOf(*e.VirtualTree, 103));
    const auto left = shape(*e.VirtualTree);
    EXPECT_EQ(left.at("R103"), "+e");
    e.chbSupervisor->setFocus();
    QTest::keyClick(e.chbSupervisor, Qt::Key_Space);
    EXPECT_FALSE(e.chbSupervisor->isChecked());
    QStringList findings;
    // Collects the text of every list in the errors window before closing it with Rejected.
    dialogs_->expectDialog("ClsErrorsForm", [&](QDialog& d) {
      d.show();
      for (QListWidget* list : d.findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i) findings << list->item(i)->text();
      d.hide();
      return int(QDialog::Rejected);
    });
    // Ctrl+G tries to save; the refusal shows the errors window and leaves the editor open.
    key(&e, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings.value(0).contains("não pode deixar de ser supervisor"))
        << findings.value(0).toStdString();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.State(), pf::DataSetState::Edit);
    EXPECT_TRUE(e.AreaActive());
    EXPECT_EQ(shape(*e.VirtualTree), left);
    dialogs_->expectQuestion("Deseja realmente cancelar as alterações?", pf::MsgButton::Yes,
                             pf::MsgIcon::Question, pf::MsgButton::No);
    QTest::mouseClick(e.bbtCancel, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
  });
  EXPECT_TRUE(dialogs_->done());
  // Nothing was committed: SUPERVISOR is still "T" and user 5 still has no stored rights.
  EXPECT_EQ(committed("select SUPERVISOR from USUARIO where ID = 5").toString(), "T");
  EXPECT_EQ(committedRights(5), QStringList{});
}

// A new user without names is refused with the three findings in order; the editor keeps
// its state and tree, and cancelling then stores nothing.
TEST_F(UserEditorTest, RefusedNewUserThenCancelledStoresNothing) {
  login(2, "SUP", 3);
  runEditor(true, [&](TfrmCadUsuario& e) {
    // Toggling R201 leaves M8 partly checked, a tree state to compare against after the refusal.
    toggleByKey(*e.VirtualTree, nodeOf(*e.VirtualTree, 201));
    const auto left = shape(*e.VirtualTree);
    EXPECT_EQ(left.at("M8"), "~e");
    QStringList findings;
    dialogs_->expectDialog("ClsErrorsForm", [&](QDialog& d) {
      d.show();
      for (QListWidget* list : d.findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i) findings << list->item(i)->text();
      d.hide();
      return int(QDialog::Rejected);
    });
    // Focus is put on the empty login name, so Ctrl+G reaches the editor with all three names
    // blank.
    e.edtUsuario->setFocus();
    key(&e, Qt::Key_G, Qt::ControlModifier);
    // ASSERT stops the test when the count differs, so the indexing below stays within the list.
    ASSERT_EQ(findings.size(), 3);
    const char* const expected[] = {"Falta digitar o usuário", "Falta digitar o primeiro nome",
                                    "Falta digitar o último nome"};
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(findings[i].contains(QString::fromUtf8(expected[i])))
          << findings[i].toStdString();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.State(), pf::DataSetState::Insert);
    EXPECT_EQ(shape(*e.VirtualTree), left);
    EXPECT_TRUE(e.chbNovaSenha->isChecked());
    EXPECT_FALSE(e.chbNovaSenha->isEnabled());
    dialogs_->expectQuestion("Deseja realmente cancelar as alterações?", pf::MsgButton::Yes,
                             pf::MsgIcon::Question, pf::MsgButton::No);
    QTest::mouseClick(e.bbtCancel, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
  });
  EXPECT_TRUE(dialogs_->done());
  // The user count is unchanged and no rights exist for id 101, the id a saved new user gets in
  // NewUserIsSavedUnderTheLoggedUser.
  EXPECT_EQ(committed("select count(*) from USUARIO").toInt(), 6);
  EXPECT_EQ(committedRights(101), QStringList{});
}

}  // namespace
