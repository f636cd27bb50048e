// The form with one area: its edits follow the edit mode, the first takes the focus,
// and a lookup edit in it opens the locate window.
#include "NavFormFixture.h"

#include "controls/CmArea.h"
#include "controls/CmSpockEdit.h"
#include "forms/CmLocateForm.h"
#include "forms/CmSearchInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <vector>

using recordforms_test::NavFormTest;
using recordforms_test::TfrmAreaUnidade;
using testing_support::ScriptedDialogs;

namespace {

class AreaFormTest : public NavFormTest {
 protected:
  std::unique_ptr<TfrmAreaUnidade> openArea() {
    auto form = std::make_unique<TfrmAreaUnidade>(module_->dbMain);
    show(*form);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
    return form;
  }
};

TEST(AreaDBFormClass, AreaBetweenToolBarAndCommandBarWithTheLocateWindow) {
  TClsAreaDBForm form;
  EXPECT_EQ(form.Area->objectName(), "Area");
  EXPECT_EQ(form.Area->parentWidget(), form.ClientArea());
  EXPECT_EQ(form.Area->LookUpFormClass(), &TClsLocateForm::staticMetaObject);
  EXPECT_TRUE(form.Area->LookUpFunction());
  EXPECT_TRUE(form.Area->Picture().isNull());  // the program's picture clip is empty
  pf::DataSource source;
  form.SetActiveDataSource(&source);
  EXPECT_EQ(form.Area->DataSource(), &source);
}

TEST_F(AreaFormTest, AreaFollowsTheEditModeAndFocusesItsFirstEdit) {
  ScriptedDialogs dialogs;
  auto form = openArea();
  EXPECT_FALSE(form->Area->Active());
  for (QWidget* edit : {form->edtNome, form->edtSigla, form->edtOutra})
    EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNew);

  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(form->Area->Active());
  for (QWidget* edit : {form->edtNome, form->edtSigla, form->edtOutra})
    EXPECT_TRUE(edit->isEnabled()) << edit->objectName().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), form->edtNome);
  EXPECT_EQ(form->edtNome->palette().color(QPalette::Text),
            AreaSystemColor(TAreaColor::WindowText));
  QTest::keyClicks(form->edtNome, QStringLiteral("Grama"));
  QTest::keyClick(form->edtNome, Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("g"));
  // From the area's last edit Tab goes on to the command bar.
  std::vector<QWidget*> chain;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(chain, (std::vector<QWidget*>{form->edtOutra, form->bbtOk, form->bbtCancel}));
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);

  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_EQ(committed("select NOME || '/' || SIGLA from UNIDADE where ID = 3").toString(),
            "Grama/g");
  EXPECT_FALSE(form->Area->Active());
  EXPECT_FALSE(form->edtNome->isEnabled());
  EXPECT_EQ(form->edtNome->palette().color(QPalette::Text),
            AreaSystemColor(TAreaColor::InactiveCaptionText));
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNew);
}

// Ctrl+Enter in the lookup edit runs the area's lookup: the locate window over the
// lookup dataset, and the key of the unit chosen there in the edit.
TEST_F(AreaFormTest, LookUpEditOpensTheLocateWindow) {
  ScriptedDialogs dialogs;
  auto form = openArea();
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(form->edtOutra->isEnabled());
  EXPECT_EQ(form->edtOutra->LookUpFormClass(), &TClsLocateForm::staticMetaObject);
  form->edtOutra->setFocus();
  bool shown = false;
  dialogs.expectDialog("ClsLocateForm", [&](QDialog& d) {
    auto* locate = qobject_cast<TClsLocateForm*>(&d);
    EXPECT_NE(locate, nullptr);
    if (!locate) return int(QDialog::Rejected);
    shown = true;
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.windowTitle(), "Outras Unidades");
    EXPECT_EQ(locate->DataSet(), form->dsLookUp);
    QLineEdit* input = locate->grdInput->Editor(0);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("lit"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(form->dsLookUp->fieldByName("NOME")->asString(), "Litro");
    QTest::mouseClick(locate->btOk, Qt::LeftButton);
    return d.result();
  });
  QTest::keyClick(form->edtOutra, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(dialogs.done());
  EXPECT_EQ(form->edtOutra->text(), "2");
  EXPECT_EQ(form->State(), pf::DataSetState::Edit);  // the form's record is untouched
  EXPECT_EQ(form->dsUnidade->fieldByName("NOME")->asString(), "Metro");
}

// Leaving a key edit runs the key-field check, except when the user left it by clicking
// "C&ancelar".
TEST_F(AreaFormTest, ClickingCancelSkipsTheKeyFieldCheck) {
  ScriptedDialogs dialogs;
  auto form = openArea();
  struct OnLeave : QObject {
    std::function<void()> run;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::FocusOut) run();
      return false;
    }
  } onLeave;
  onLeave.run = [&] { form->CheckKeyField(form->edtNome, form->bbtNew, true); };
  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), form->edtNome);
  form->edtNome->installEventFilter(&onLeave);

  dialogs.expectQuestion("O campo: Nome não foi preenchido.\nDeseja tentar novamente?",
                         pf::MsgButton::Yes, pf::MsgIcon::Question, pf::MsgButton::No);
  QTest::keyClick(form->edtNome, Qt::Key_Tab);
  EXPECT_TRUE(dialogs.done());
  EXPECT_EQ(QApplication::focusWidget(), form->edtNome);

  dialogs.expectQuestion("Deseja realmente cancelar as alterações?", pf::MsgButton::Yes,
                         pf::MsgIcon::Question, pf::MsgButton::No);
  QTest::mouseClick(form->bbtCancel, Qt::LeftButton);
  form->edtNome->removeEventFilter(&onLeave);
  EXPECT_TRUE(dialogs.done());
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_FALSE(form->AreaActive());
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNew);
}

}  // namespace
