// Finding a user in the main window with the keyboard: Ctrl+F, the text, Enter, F3.
#include "MainWinFixture.h"

#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using mainwin_test::Session;
using testing_support::ScriptedDialogs;

namespace {

// The fixture's users, and one with accents deep under SUP1 and SUP3.
class FindUser : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    db_.exec(
        {"insert into USUARIO values (11, 'JSILVA', '', 'João', 'Conceição', null, 'F', 6, "
         "null, 'F')"});
  }

  TfrmMainForm& open(int userId = 1, const QString& name = QStringLiteral("ADMIN")) {
    TfrmMainForm& w = showAs(userId, name);
    activate();
    return w;
  }
  // The offscreen platform gives the activation back to no one when a dialog closes.
  void activate() {
    if (QApplication::activeWindow() == window_.get()) return;
    window_->activateWindow();
    QApplication::setActiveWindow(window_.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  // Answers the find dialog by typing `text` (after clearing what it proposes) and Enter,
  // or Escape when `text` is null.
  void answer(ScriptedDialogs& dialogs, const char* text, QString* proposed = nullptr) {
    dialogs.expectDialog("frmLocalizarUsuario", [text, proposed](QDialog& d) {
      auto* edit = d.findChild<QLineEdit*>(QStringLiteral("edtLocalizar"));
      EXPECT_NE(edit, nullptr);
      if (!edit) return int(QDialog::Rejected);
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Localizar Usuário"));
      d.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
      if (proposed) *proposed = edit->text();
      if (!text) {
        QTest::keyClick(edit, Qt::Key_Escape);
        return d.result();
      }
      if (edit->hasSelectedText()) QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClicks(edit, QString::fromUtf8(text));
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_FALSE(d.isVisible());
      return d.result();
    });
  }

  void ctrlF() {
    activate();
    QTest::keyClick(window_->TreeUser, Qt::Key_F, Qt::ControlModifier);
  }
  void f3() {
    activate();
    QTest::keyClick(window_->TreeUser, Qt::Key_F3);
  }
  QString selected() const {
    QTreeWidgetItem* r = window_->selectedRow();
    return r ? r->text(0).section(u' ', 0, 0) : QStringLiteral("-");
  }
};

TEST_F(FindUser, CtrlFSelectsTheUserAndOpensEverySupervisorAbove) {
  TfrmMainForm& w = open();
  ASSERT_FALSE(row(2)->isExpanded());
  ASSERT_FALSE(row(6)->isExpanded());
  ScriptedDialogs dialogs;
  QString proposed;
  answer(dialogs, "conceicao", &proposed);
  ctrlF();
  EXPECT_TRUE(dialogs.done());
  EXPECT_EQ(proposed, QString());
  EXPECT_EQ(w.TreeUser->currentItem(), row(11));
  EXPECT_EQ(selected(), QStringLiteral("JSILVA"));
  EXPECT_TRUE(row(2)->isExpanded());
  EXPECT_TRUE(row(6)->isExpanded());
  EXPECT_FALSE(row(11)->isHidden());
  EXPECT_TRUE(w.TreeUser->viewport()->rect().intersects(w.TreeUser->visualItemRect(row(11))));
  EXPECT_EQ(w.focusWidget(), w.TreeUser);
  EXPECT_TRUE(w.btnEdit->isEnabled());  // the tree change ran for the found row
  EXPECT_TRUE(dialogs.shownTexts().isEmpty());

  // The dialog proposes the last text; accents and case do not matter.
  answer(dialogs, "JOÃO", &proposed);
  QTest::mouseClick(w.btnLocalizar, Qt::LeftButton);
  EXPECT_EQ(proposed, QStringLiteral("conceicao"));
  EXPECT_EQ(selected(), QStringLiteral("JSILVA"));
  EXPECT_EQ(w.btnLocalizar->text(), QStringLiteral("&Localizar..."));
}

TEST_F(FindUser, F3GoesToTheNextMatchAndWraps) {
  open();
  ScriptedDialogs dialogs;
  answer(dialogs, "su");
  ctrlF();
  // In the tree's order: SUP1, its supervisor SUP3, then SUP2; then SUP1 again.
  QStringList seen{selected()};
  for (int i = 0; i < 3; ++i) {
    f3();
    seen << selected();
  }
  EXPECT_EQ(seen, QStringList({"SUP1", "SUP3", "SUP2", "SUP1"}));
  EXPECT_TRUE(dialogs.shownTexts().isEmpty());

  // From a row the user picked himself, F3 goes on below it.
  window_->TreeUser->setCurrentItem(row(4));  // BETO, after SUP3's branch
  f3();
  EXPECT_EQ(selected(), QStringLiteral("SUP2"));
}

TEST_F(FindUser, FindFollowsARowMovedByATransfer) {
  TfrmMainForm& w = open();
  w.TreeUser->setCurrentItem(row(6));  // SUP3, with his branch, goes under SUP2
  QAction* sup2 = nullptr;
  for (QAction* a : w.supervisorActions())
    if (a->data().toInt() == 3) sup2 = a;
  ASSERT_NE(sup2, nullptr);
  w.PopupSupervisoresClick(sup2);
  ASSERT_EQ(row(6)->parent(), row(3));
  row(3)->setExpanded(false);

  ScriptedDialogs dialogs;
  answer(dialogs, "su");
  ctrlF();
  QStringList seen{selected()};
  for (int i = 0; i < 2; ++i) {
    f3();
    seen << selected();
  }
  EXPECT_EQ(seen, QStringList({"SUP1", "SUP2", "SUP3"}));
  EXPECT_TRUE(row(3)->isExpanded());
  answer(dialogs, "CONCEICAO");
  ctrlF();
  EXPECT_EQ(w.TreeUser->currentItem(), row(11));
  EXPECT_EQ(row(11)->parent()->parent(), row(3));
}

TEST_F(FindUser, MessagesWhenThereIsNoOtherOrNoneAtAll) {
  open();
  ScriptedDialogs dialogs;
  answer(dialogs, "neto");
  ctrlF();
  ASSERT_EQ(selected(), QStringLiteral("NETO"));
  dialogs.expectMessage(QStringLiteral("Não há outro usuário com \"neto\"."));
  f3();
  EXPECT_EQ(selected(), QStringLiteral("NETO"));

  window_->TreeUser->setCurrentItem(row(3));
  answer(dialogs, "zzz");
  dialogs.expectMessage(QStringLiteral("Nenhum usuário encontrado com \"zzz\"."));
  ctrlF();
  EXPECT_EQ(selected(), QStringLiteral("SUP2")) << "the selection stays";
  dialogs.expectMessage(QStringLiteral("Nenhum usuário encontrado com \"zzz\"."));
  f3();
  ASSERT_TRUE(dialogs.done());
  for (const pf::MessageRequest& m : dialogs.shown()) {
    EXPECT_EQ(m.title, QStringLiteral("Localizar Usuário"));
    EXPECT_EQ(m.kind, pf::MsgKind::Information);
  }
}

TEST_F(FindUser, DeactivatedUsersAreFoundOnlyWhileShown) {
  TfrmMainForm& w = open();
  ScriptedDialogs dialogs;
  answer(dialogs, "oculto");
  dialogs.expectMessage(QStringLiteral("Nenhum usuário encontrado com \"oculto\"."));
  ctrlF();
  ASSERT_TRUE(dialogs.done());

  QTest::mouseClick(w.chbDesativados, Qt::LeftButton, {}, QPoint(6, 8));
  ASSERT_TRUE(w.chbDesativados->isChecked());
  f3();  // the same text, now that the branch is in the tree
  EXPECT_EQ(selected(), QStringLiteral("OCULTO"));
  EXPECT_TRUE(row(8)->isExpanded());

  QTest::mouseClick(w.chbDesativados, Qt::LeftButton, {}, QPoint(6, 8));
  answer(dialogs, "velho");
  dialogs.expectMessage(QStringLiteral("Nenhum usuário encontrado com \"velho\"."));
  ctrlF();
  EXPECT_TRUE(dialogs.done());
}

TEST_F(FindUser, CancelledOrEmptyTextChangesNothing) {
  TfrmMainForm& w = open(2, QStringLiteral("SUP1"));
  ScriptedDialogs dialogs;
  answer(dialogs, nullptr);
  f3();  // nothing looked for yet: F3 asks
  EXPECT_EQ(selected(), QStringLiteral("SUP1"));
  answer(dialogs, "   ");
  ctrlF();
  EXPECT_EQ(selected(), QStringLiteral("SUP1"));
  EXPECT_TRUE(w.findText().isEmpty());
  EXPECT_TRUE(dialogs.done());
  EXPECT_TRUE(dialogs.shownTexts().isEmpty());

  // Found rows follow the edit rule of the logged supervisor: NETO is not his.
  answer(dialogs, "neto");
  ctrlF();
  EXPECT_EQ(selected(), QStringLiteral("NETO"));
  EXPECT_FALSE(w.btnEdit->isEnabled());
}

}  // namespace
