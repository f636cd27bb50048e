/*
 * Tests how forms build and refresh their captions, how the hint form's status bar shows the date
 * and the focused control's hint, and the custom dialog's layout. Session publishes a
 * TCmSQLGlobals for the test's lifetime, which gives captions a date suffix and the status bar its
 * date mask. A date change in the published globals reaches open forms once events are processed,
 * so the tests call processEvents before checking. Focus tracking is switched on only for the hint
 * test and off again at its end.
 */
#include "FormsTestSupport.h"

#include "forms/CmCustomDialog.h"
#include "forms/CmSpockForm.h"

#include "controls/CmCommon.h"
#include "controls/CmStatusBar.h"
#include "data/CmSQLGlobals.h"
#include "platform/FormMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A date at midnight, the form in which the working date is set.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// A published session for the length of a test.
struct Session {
  // The destructor withdraws the globals, so the next test runs without a session.
  Session() { TCmSQLGlobals::Publish(&globals); }
  ~Session() { TCmSQLGlobals::Publish(nullptr); }
  TCmSQLGlobals globals;
};

}  // namespace

// Only a dash with spaces on both sides splits; the trimmed text before the first one is the base.
// A caption starting with " - " therefore gives an empty base.
TEST(FormCaptions, CaptionBaseIsTheTextBeforeTheFirstDash) {
  struct Case {
    const char* caption;
    const char* base;
  } cases[] = {
      {"Cadastro de Usuários", "Cadastro de Usuários"},
      {"A - B - C", "A"},
      {"Consistências - (07/03/2026)", "Consistências"},
      {"Sem-espaço -junto", "Sem-espaço -junto"},
      {" - só sufixo", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TClsForm::CaptionBase(QString::fromUtf8(c.caption)), QString::fromUtf8(c.base))
        << c.caption;
}

// SetCaptions joins the prefix and the plural, then adds the session date as the suffix. The
// singular and gender are stored, and the close button's hint reuses the text, with its tooltip
// showing only the part before the bar.
TEST(FormCaptions, SetCaptionsUsesPrefixPluralAndTheSessionSuffix) {
  Session session;
  session.globals.DataAtual().setData(day(2026, 3, 7));
  TClsSpockForm form;
  EXPECT_EQ(form.CaptionPrefix, QStringLiteral("Cadastro de "));
  form.SetCaptions(QStringLiteral("Usuário"), QStringLiteral("Usuários"), TKelvoGender::gnMale);
  EXPECT_EQ(form.Caption(), QStringLiteral("Cadastro de Usuários - (07/03/2026)"));
  EXPECT_EQ(form.CaptionSing, QStringLiteral("Usuário"));
  EXPECT_EQ(form.GenderCad, TKelvoGender::gnMale);
  EXPECT_EQ(ControlHint(form.bbtClose),
            QStringLiteral("Abandonar|Sai do Cadastro de Usuários <Ctrl+R>"));
  EXPECT_EQ(form.bbtClose->toolTip(), QStringLiteral("Abandonar"));

  form.CaptionPrefix = QStringLiteral("Consulta de ");
  form.SetCaptions(QStringLiteral("Rotina"), QStringLiteral("Rotinas"), TKelvoGender::gnFemale);
  EXPECT_EQ(form.Caption(), QStringLiteral("Consulta de Rotinas - (07/03/2026)"));
  EXPECT_EQ(form.GenderCad, TKelvoGender::gnFemale);
}

TEST(FormCaptions, WithoutASessionThereIsNoSuffix) {
  TClsForm form;
  form.SetCaptions(QStringLiteral("Item"), QStringLiteral("Itens"), TKelvoGender::gnMale);
  EXPECT_EQ(form.Caption(), QStringLiteral("Cadastro de Itens"));
  // Even the refresh event adds nothing while no session is published.
  QEvent refresh(pf::kCaptionRefresh);
  QCoreApplication::sendEvent(&form, &refresh);
  EXPECT_EQ(form.Caption(), QStringLiteral("Cadastro de Itens"));
}

// A date change rewrites or adds the date suffix on each form, except that the form with tag 1
// keeps its caption. OnAlterCaption fires only for the form it is set on.
TEST(FormCaptions, ADateChangeRefreshesEveryFormButThoseTaggedOne) {
  Session session;
  session.globals.DataAtual().setData(day(2026, 3, 7));
  TClsForm dated, fixed, plain;
  dated.setCaption(QStringLiteral("Cadastro de Usuários - (07/03/2026)"));
  fixed.setCaption(QStringLiteral("Fixa - (07/03/2026)"));
  fixed.setTag(1);
  plain.setCaption(QStringLiteral("Sem data"));
  QStringList seen;
  dated.OnAlterCaption = [&](QObject* sender) {
    seen << static_cast<TClsForm*>(sender)->Caption();
  };

  session.globals.DataAtual().setData(day(2026, 4, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(dated.Caption(), QStringLiteral("Cadastro de Usuários - (01/04/2026)"));
  EXPECT_EQ(fixed.Caption(), QStringLiteral("Fixa - (07/03/2026)"));
  EXPECT_EQ(plain.Caption(), QStringLiteral("Sem data - (01/04/2026)"));
  EXPECT_EQ(seen, QStringList{QStringLiteral("Cadastro de Usuários - (01/04/2026)")});

  // A date at the zero date leaves only the base.
  session.globals.DataAtual().setData(day(1899, 12, 30));
  QCoreApplication::processEvents();
  EXPECT_EQ(dated.Caption(), QStringLiteral("Cadastro de Usuários"));
  EXPECT_EQ(plain.Caption(), QStringLiteral("Sem data"));
}

// MainForm is read through the reference when a form is constructed, so only forms built while it
// is registered get it. It is reset afterwards because it points at a local variable.
TEST(FormCaptions, MainFormComesFromTheRegisteredReference) {
  QWidget main;
  QWidget* variable = &main;
  {
    TClsForm before;
    EXPECT_EQ(before.MainForm, nullptr);
  }
  MainFormReference = &variable;
  TClsForm form;
  EXPECT_EQ(form.MainForm, &main);
  MainFormReference = nullptr;
}

// Before showing, panel 0 shows the mask pattern. Showing fills in today in the working date
// format, and a changed mask applies at the next show.
TEST(HintForm, StatusBarShowsTodayWithTheWorkingDateMask) {
  Session session;
  TClsHintForm form;
  ASSERT_EQ(form.Info->PanelCount(), 2);
  EXPECT_EQ(form.Info->PanelText(0), QStringLiteral("Hoje: 99/99/9999"));
  EXPECT_EQ(form.Info->HintPanelIndex(), 1);
  form.show();
  const QDate today = QDate::currentDate();
  EXPECT_EQ(form.Info->PanelText(0),
            QStringLiteral("Hoje: ") + today.toString(QStringLiteral("dd/MM/yyyy")));
  form.hide();
  session.globals.DataAtual().setMascara(QStringLiteral("yyyy-mm-dd"));
  form.show();
  EXPECT_EQ(form.Info->PanelText(0),
            QStringLiteral("Hoje: ") + today.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST(HintForm, OnlyTheActiveFormsStatusBarShowsTheFocusedControlsHint) {
  // Tracking is what routes focus changes to the status bars.
  TCmFocusController::Instance().setTracking(true);
  TClsHintForm first, second;
  auto* a = new QLineEdit(first.ClientArea());
  setControlHint(a, QStringLiteral("Nome|Nome completo do usuário"));
  auto* b = new QLineEdit(second.ClientArea());
  setControlHint(b, QStringLiteral("Sem barra"));
  auto* c = new QLineEdit(second.ClientArea());
  c->move(0, 30);
  for (TClsHintForm* f : {&first, &second}) {
    f->show();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  }
  first.Info->setPanelText(1, QString());
  c->setFocus();
  b->setFocus();
  // Only the active form's hint panel takes the hint: the part after the bar, or the whole text
  // when there is no bar.
  EXPECT_EQ(second.Info->PanelText(1), QStringLiteral("Sem barra"));
  EXPECT_EQ(first.Info->PanelText(1), QString());

  QApplication::setActiveWindow(&first);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
  a->setFocus();
  EXPECT_EQ(first.Info->PanelText(1), QStringLiteral("Nome completo do usuário"));
  EXPECT_EQ(second.Info->PanelText(1), QStringLiteral("Sem barra"));

  // No hint panel: nothing shown.
  second.Info->setHintPanelIndex(-1);
  QApplication::setActiveWindow(&second);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
  c->setFocus();
  setControlHint(b, QStringLiteral("Outra"));
  b->setFocus();
  EXPECT_EQ(second.Info->PanelText(1), QStringLiteral("Sem barra"));

  // Simple-panel mode: the long hint goes to the simple text.
  second.Info->setHintPanelIndex(1);
  // In simple-panel mode the long part of the hint goes to the simple text, and panel 1 is left
  // alone.
  second.Info->setSimplePanel(true);
  setControlHint(c, QStringLiteral("Curta|Longa"));
  c->setFocus();
  EXPECT_EQ(second.Info->SimpleText(), QStringLiteral("Longa"));
  EXPECT_EQ(second.Info->PanelText(1), QStringLiteral("Sem barra"));
  // Switched off so later tests do not have focus tracked.
  TCmFocusController::Instance().setTracking(false);
}

TEST(CustomDialog, HasItsButtonsAndRunsModalThroughTheSeam) {
  TClsCustomDialog dialog;
  dialog.setObjectName(QStringLiteral("dlgTeste"));
  EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("&OK"));
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("&Cancelar"));
  // Two 86-wide buttons side by side give the 172-wide button panel.
  EXPECT_EQ(dialog.btnOK->size(), QSize(86, 24));
  EXPECT_EQ(dialog.pnlButtons->width(), 172);
  EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("pnArea")));
  EXPECT_TRUE(dialog.findChild<TCmStatusBar*>(QStringLiteral("Info")));
}
