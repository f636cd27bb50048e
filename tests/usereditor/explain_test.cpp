// Why a permission row is locked (its tool tip) and what a profile copy left out.
#include "UserEditorFixture.h"

#include "app/PermissionCheckTree.h"
#include "controls/CmButtons.h"
#include "data/CmDataSet.h"
#include "forms/CmLocateForm.h"
#include "forms/CmSearchInput.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

using usereditor_test::nodeOf;
using usereditor_test::UserEditorTest;

namespace {

QString tipOf(TPermissionCheckTree& tree, QStandardItem* node) {
  return tree.model()->data(node->index(), Qt::ToolTipRole).toString();
}

const char* const AdminText = "As permissões do ADMIN nunca são alteradas.";
const char* const OwnText = "Ninguém pode alterar as próprias permissões.";
const char* const ModuleText = "Você não tem este módulo e por isso não pode concedê-lo.";
const char* const RoutineText = "Você não tem esta rotina e por isso não pode concedê-la.";
const char* const RoutineModuleText =
    "Você não tem o módulo desta rotina e por isso não pode concedê-la.";

// CHEFE holds Cadastros whole in a CAIXA held in part: Clientes under it is his to give
// though it has no row of its own.
TEST_F(UserEditorTest, LockedRowsSayWhy) {
  db_.exec({"insert into USUARIO_MODULO values (5, 1, 'N')",
            "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (5, 101, 1)"});
  struct Row {
    int routine;
    int module;
    const char* tip;  // null: the row is enabled and has no tip
  };
  struct Case {
    int logged;
    const char* name;
    int edited;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {1, "ADMIN", 1, {{0, 1, AdminText}, {102, 0, AdminText}, {201, 0, AdminText}}},
      {2, "SUP", 2, {{0, 1, OwnText}, {103, 0, OwnText}, {202, 0, OwnText}}},
      {2, "SUP", 3, {{0, 1, nullptr}, {103, 0, nullptr}, {0, 8, nullptr}, {202, 0, RoutineText}}},
      {5,
       "CHEFE",
       6,
       {{0, 1, nullptr},
        {101, 0, nullptr},
        {102, 0, nullptr},
        {103, 0, RoutineText},
        {0, 8, ModuleText},
        {201, 0, RoutineModuleText}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 on %2").arg(c.name).arg(c.edited).toStdString());
    logout();
    login(c.logged, QString::fromLatin1(c.name), c.edited);
    runEditor(false, [&](TfrmCadUsuario& e) {
      for (const Row& r : c.rows) {
        QStandardItem* node = nodeOf(*e.VirtualTree, r.routine, r.module);
        ASSERT_NE(node, nullptr) << r.routine << "/" << r.module;
        SCOPED_TRACE(node->text().toStdString());
        EXPECT_EQ(TPermissionCheckTree::canToggle(*node), r.tip == nullptr);
        if (r.tip)
          EXPECT_EQ(tipOf(*e.VirtualTree, node), QString::fromUtf8(r.tip));
        else
          EXPECT_FALSE(e.VirtualTree->model()->data(node->index(), Qt::ToolTipRole).isValid());
      }
      e.hide();
    });
  }
}

// Hovering a locked row shows its reason; an enabled row shows none.
TEST_F(UserEditorTest, HoveringALockedRowShowsTheReason) {
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    TPermissionCheckTree& tree = *e.VirtualTree;
    tree.expandAll();
    auto hover = [&](QStandardItem* node) {
      QToolTip::hideText();  // goes after a short delay
      EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
      tree.scrollTo(node->index());
      const QPoint at = tree.visualRect(node->index()).center();
      QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
      QApplication::sendEvent(tree.viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(nodeOf(tree, 202)), QString::fromUtf8(RoutineText));
    EXPECT_EQ(hover(nodeOf(tree, 103)), QString());
    QToolTip::hideText();
    e.hide();
  });
}

class CopyReportTest : public UserEditorTest {
 protected:
  // Picks the user whose login starts with `typed` in the locate window of the copy;
  // a message containing `report` is then expected.
  void copy(TfrmCadUsuario& e, const QString& typed, const QString& report = QString()) {
    dialogs_->expectDialog("ClsLocateForm", [&](QDialog& d) {
      auto* locate = qobject_cast<TClsLocateForm*>(&d);
      EXPECT_NE(locate, nullptr);
      if (!locate) return int(QDialog::Rejected);
      d.show();
      QApplication::setActiveWindow(&d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      QLineEdit* input = locate->grdInput->Editor(0);
      input->setFocus();
      QTest::keyClicks(input, typed);
      QTest::keyClick(input, Qt::Key_Return);
      QTest::mouseClick(locate->btOk, Qt::LeftButton);
      return d.result();
    });
    if (!report.isEmpty()) dialogs_->expectMessage(report);
    QTest::mouseClick(e.CmButton1, Qt::LeftButton);
  }

  // Every message shown that speaks of a copy.
  QStringList copyMessages() const {
    QStringList out;
    for (const QString& text : dialogs_->shownTexts())
      if (text.contains(QStringLiteral("não foram copiadas"))) out << text;
    return out;
  }
};

// CHEFE holds two modules SUP lacks, TRAMITE whole (its routine is not listed again) and
// MOVEL in part with one routine, and of BALANCO Contas and a routine under Razão that SUP
// lacks.
TEST_F(CopyReportTest, ListsWhatTheGranterMayNotGive) {
  db_.exec({"insert into MODULO values (9, 'TRAMITE')",
            "insert into ROTINA values (301, 9, 1, 0, 'Processos', 1, 0)",
            "insert into ROTINA values (203, 8, 3, 2, 'Analítico', 1, 0)",
            "insert into USUARIO_MODULO values (5, 9, 'S')",
            "insert into MODULO values (10, 'MOVEL')",
            "insert into ROTINA values (401, 10, 1, 0, 'Sincronização', 1, 0)",
            "insert into USUARIO_MODULO values (5, 10, 'N')",
            "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (5, 401, 1)",
            "insert into USUARIO_MODULO values (5, 8, 'N')",
            "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (5, 201, 1)",
            "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (5, 203, 1)"});
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    copy(e, QStringLiteral("CHE"), QStringLiteral("não foram copiadas"));
    EXPECT_EQ(copyMessages(),
              QStringList{QStringLiteral(
                  "Algumas permissões de CHEFE não foram copiadas porque você não pode "
                  "concedê-las; elas continuam como estavam neste cadastro:\n\n"
                  "Kelvo Balanço > Razão > Analítico\nKelvo Trâmite Móvel\n"
                  "Kelvo Trâmite Móvel > Sincronização\nKelvo Trâmite Free")});
    // What was given shows CHEFE's; what was not, COLAB's.
    TPermissionCheckTree& tree = *e.VirtualTree;
    EXPECT_EQ(TPermissionCheckTree::state(*nodeOf(tree, 201)), Qt::Checked);
    EXPECT_EQ(TPermissionCheckTree::state(*nodeOf(tree, 203)), Qt::Unchecked);
    EXPECT_EQ(TPermissionCheckTree::state(*nodeOf(tree, 0, 9)), Qt::Unchecked);
    EXPECT_EQ(TPermissionCheckTree::state(*nodeOf(tree, 103)), Qt::Unchecked);
    EXPECT_EQ(tipOf(tree, nodeOf(tree, 0, 9)), QString::fromUtf8(ModuleText));
    EXPECT_EQ(tipOf(tree, nodeOf(tree, 203)), QString::fromUtf8(RoutineText));
    dialogs_->expectQuestion("Deseja realmente cancelar as alterações?", pf::MsgButton::Yes,
                             pf::MsgIcon::Question, pf::MsgButton::No);
    QTest::mouseClick(e.bbtCancel, Qt::LeftButton);
  });
  EXPECT_TRUE(dialogs_->done());
  EXPECT_EQ(committedRights(3), (QStringList{"M1:N", "R103:1"}));
}

// A routine held whole holds what is under it, also in a copy: CHEFE gives NETO the
// profile of NORA through Cadastros (101) and Clientes (102) under it.
TEST_F(CopyReportTest, ARoutineHeldWholeHoldsWhatIsUnderIt) {
  db_.exec(
      {"insert into USUARIO values (7, 'NORA', 'h7', 'Nora', 'Dias', null, 'F', 5, null, "
       "'F')"});
  struct Case {
    const char* name;
    QStringList granter;  // CHEFE's routines, in CAIXA held in part
    QStringList picked;   // NORA's
    Qt::CheckState cadastros;
  };
  const std::vector<Case> cases = {
      // Clientes is CHEFE's to give through Cadastros, though it has no row of its own.
      {"granter holds the parent whole", {"101, 1"}, {"102, 1"}, Qt::Checked},
      // NORA holds Clientes through Cadastros; CHEFE holds Cadastros in part, Clientes
      // whole, so Cadastros shows no more than part.
      {"picked holds the parent whole", {"101, 2", "102, 1"}, {"101, 1"}, Qt::PartiallyChecked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logout();
    QStringList rights = {"delete from USUARIO_MODULO where USUARIOID in (5, 7)",
                          "delete from USUARIO_ROTINA where USUARIOID in (5, 7)",
                          "insert into USUARIO_MODULO values (5, 1, 'N')",
                          "insert into USUARIO_MODULO values (7, 1, 'N')"};
    for (const QString& r : c.granter)
      rights << "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (5, " + r + ")";
    for (const QString& r : c.picked)
      rights << "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (7, " + r + ")";
    db_.exec(rights);
    login(5, "CHEFE", 6);
    runEditor(false, [&](TfrmCadUsuario& e) {
      copy(e, QStringLiteral("NOR"));
      QStandardItem* clientes = nodeOf(*e.VirtualTree, 102);
      EXPECT_EQ(TPermissionCheckTree::state(*clientes), Qt::Checked);
      EXPECT_TRUE(TPermissionCheckTree::canToggle(*clientes));
      EXPECT_EQ(TPermissionCheckTree::state(*nodeOf(*e.VirtualTree, 101)), c.cadastros);
      EXPECT_EQ(copyMessages(), QStringList{});
      e.hide();
    });
    EXPECT_TRUE(dialogs_->done());
  }
}

// OUTRO holds nothing SUP may not give: no message. A row COLAB holds that SUP may not
// give stays COLAB's, and is not reported either when OUTRO does not hold it.
TEST_F(CopyReportTest, SaysNothingWhenNothingWasLeftOut) {
  db_.exec({"insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (3, 202, 1)"});
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    copy(e, QStringLiteral("OUT"));
    EXPECT_EQ(copyMessages(), QStringList{});
    EXPECT_EQ(TPermissionCheckTree::state(*nodeOf(*e.VirtualTree, 201)), Qt::Checked);
    EXPECT_EQ(TPermissionCheckTree::state(*nodeOf(*e.VirtualTree, 202)), Qt::Checked);
    dialogs_->expectQuestion("Deseja realmente cancelar as alterações?", pf::MsgButton::Yes,
                             pf::MsgIcon::Question, pf::MsgButton::No);
    QTest::mouseClick(e.bbtCancel, Qt::LeftButton);
  });
  EXPECT_TRUE(dialogs_->done());
}

}  // namespace
