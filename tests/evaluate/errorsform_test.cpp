/*
 * Tests TClsErrorsForm, the window that lists evaluation findings by kind. It offers to save
 * unless an error is present and can take the user to the control behind a finding. EditorForm
 * builds a record editor with a hidden tab page, nested panels, a scroll area and a repeated
 * control name. RecordEditorForm adds an active dataset whose FocusLink focuses a control when the
 * dataset asks for the EMAIL field. expectWindow gives ScriptedDialogs a callback that shows the
 * form, runs test steps and returns the result in place of ShowFor's modal loop. The tests check
 * listing order, buttons and letter keys, control lookup, focus on Return or double click,
 * placement and each kind's picture.
 */
#include "UserTable.h"

#include "support/ScriptedDialogs.h"

#include "app/EvalUsuario.h"
#include "data/CmIBSQL.h"
#include "forms/FormsTestSupport.h"
#include "platform/DataSource.h"
#include "validation/CmErrorsForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using testing_support::ScriptedDialogs;

namespace {

// Builds a finding with only kind, message, control name and field name set; kinds 0, 1 and 2 are
// listed as hint, warning and error.
TCmError finding(int kind, const QString& message, const QString& control = {},
                 const QString& field = {}) {
  TCmError e;
  e.Kind = kind;
  e.Message = message;
  e.ControlName = control;
  e.FieldName = field;
  return e;
}

// Texts of the list's rows from top to bottom.
QStringList rows(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Creates a named child and adds it to the parent's layout when there is one; pages given to
// addTab have no layout of their own at creation.
template <class W>
W* add(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  if (parent->layout()) parent->layout()->addWidget(w);
  return w;
}

// A record editor as the window meets it: a page control with a hidden page, a
// panel of edits, a label, a spin box and an edit without a name of its own.
class EditorForm : public TClsForm {
 public:
  EditorForm() {
    setObjectName("frmEditor");
    auto* root = new QVBoxLayout(ClientArea());
    pnlTopo = add<QFrame>(ClientArea(), "pnlTopo");
    new QVBoxLayout(pnlTopo);
    lblUsuario = add<QLabel>(pnlTopo, "edtLabel");
    edtUsuario = add<QLineEdit>(pnlTopo, "edtUsuario");
    spnIdade = add<QSpinBox>(pnlTopo, "spnIdade");
    pgcDados = add<QTabWidget>(ClientArea(), "pgcDados");
    root->addWidget(pnlTopo);
    root->addWidget(pgcDados);
    tabGeral = new QWidget;
    tabGeral->setObjectName("tabGeral");
    new QVBoxLayout(tabGeral);
    chbSupervisor = add<QCheckBox>(tabGeral, "chbSupervisor");
    tabNomes = new QWidget;
    tabNomes->setObjectName("tabNomes");
    new QVBoxLayout(tabNomes);
    pnlNomes = add<QFrame>(tabNomes, "pnlNomes");
    new QVBoxLayout(pnlNomes);
    edtPrimeiroNome = add<QLineEdit>(pnlNomes, "edtPrimeiroNome");
    edtUltimoNome = add<QLineEdit>(pnlNomes, "edtUltimoNome");
    edtDuplicado = add<QLineEdit>(pnlNomes, "edtUsuario");  // the name again, later
    tabVazio = new QWidget;
    tabVazio->setObjectName("tabVazio");
    // A scroll area and a panel that takes the focus itself, each holding an edit.
    tabEndereco = new QWidget;
    tabEndereco->setObjectName("tabEndereco");
    new QVBoxLayout(tabEndereco);
    sbxEndereco = add<QScrollArea>(tabEndereco, "sbxEndereco");
    // setWidget reparents the content into the scroll area's viewport, so edtCidade's parent chain
    // runs through the scroll area's own widgets.
    auto* content = new QWidget;
    new QVBoxLayout(content);
    edtCidade = add<QLineEdit>(content, "edtCidade");
    sbxEndereco->setWidget(content);
    pnlFocavel = add<QFrame>(tabEndereco, "pnlFocavel");
    // StrongFocus makes the panel take focus itself, and FindControl must still look past it to
    // reach edtBairro.
    pnlFocavel->setFocusPolicy(Qt::StrongFocus);
    new QVBoxLayout(pnlFocavel);
    edtBairro = add<QLineEdit>(pnlFocavel, "edtBairro");
    memObs = add<QPlainTextEdit>(tabEndereco, "memObs");
    pgcDados->addTab(tabGeral, "Geral");
    pgcDados->addTab(tabNomes, "Nomes");
    pgcDados->addTab(tabVazio, "Vazio");
    pgcDados->addTab(tabEndereco, "Endereço");
    // tabNomes starts hidden, so a finding on a control there must make the page visible again.
    pgcDados->setTabVisible(1, false);
    resize(420, 320);
    move(60, 40);
  }

  QFrame* pnlTopo;
  QLabel* lblUsuario;
  QLineEdit* edtUsuario;
  QSpinBox* spnIdade;
  QTabWidget* pgcDados;
  QWidget* tabGeral;
  QCheckBox* chbSupervisor;
  QWidget* tabNomes;
  QFrame* pnlNomes;
  QLineEdit* edtPrimeiroNome;
  QLineEdit* edtUltimoNome;
  QLineEdit* edtDuplicado;
  QWidget* tabVazio;
  QWidget* tabEndereco;
  QScrollArea* sbxEndereco;
  QLineEdit* edtCidade;
  QFrame* pnlFocavel;
  QLineEdit* edtBairro;
  QPlainTextEdit* memObs;
};

// A field's control: focuses its edit when the dataset asks for the field.
class FocusLink final : public pf::DataLink {
 public:
  FocusLink(QString field, QWidget* control) : field_(std::move(field)), control_(control) {}

 protected:
  // Only the named field is taken: its control gets the focus and the field pointer is set to
  // null, while other fields are left as passed.
  void focusControl(pf::Field*& field) override {
    if (field && field->fieldName() == field_) {
      control_->setFocus(Qt::OtherFocusReason);
      field = nullptr;
    }
  }

 private:
  QString field_;
  QWidget* control_;
};

// The editor with an active dataset whose EMAIL field has a control named otherwise.
class RecordEditorForm final : public EditorForm, public ActiveDataSetOwner {
 public:
  // The control is named edtCorreio rather than after EMAIL, so only the link can lead a finding
  // on EMAIL to it.
  explicit RecordEditorForm(pf::DataSet* users) : users_(users) {
    edtMail = add<QLineEdit>(pnlTopo, "edtCorreio");
    source_.setDataSet(users);
    link_ = std::make_unique<FocusLink>(QStringLiteral("EMAIL"), edtMail);
    link_->setDataSource(&source_);
  }
  // Lets the errors window reach the users dataset, through which a finding's field can be
  // focused.
  pf::DataSet* ActiveDataSet() const override { return users_; }

  QLineEdit* edtMail;

 private:
  pf::DataSet* users_;
  pf::DataSource source_;
  // Declared after source_, so it is destroyed first and never outlives the data source it is
  // attached to.
  std::unique_ptr<FocusLink> link_;
};

// Shows the window as the modal loop would, runs `steps`, answers its result.
void expectWindow(ScriptedDialogs& dialogs, std::function<void(TClsErrorsForm&)> steps) {
  dialogs.expectDialog("ClsErrorsForm", [steps](QDialog& d) {
    auto& w = static_cast<TClsErrorsForm&>(d);
    // -1 marks a window that no button or key has closed yet, so a step can tell from the result
    // whether and how it closed.
    w.setResult(-1);
    w.show();
    steps(w);
    const int result = w.result();
    // Hidden again so ShowFor regains control as if the modal loop had ended.
    w.hide();
    return result;
  });
}

}  // namespace

TEST(ErrorsForm, EntriesAreListedByKindErrorsFirst) {
  TClsErrorsForm w;
  EXPECT_EQ(w.windowTitle(), "Consistências");
  w.Clear();
  w.AddFinding(finding(0, "dica 1"));
  w.AddFinding(finding(1, "aviso 1"));
  w.AddFinding(finding(2, "erro 1"));
  w.AddFinding(finding(3, "outro tipo"));  // not shown
  w.AddFinding(finding(0, "dica 2"));
  w.AddFinding(finding(2, "erro 2"));
  // Each list counts one kind; the kind-3 finding is in none of them.
  EXPECT_EQ(w.ErrorEntries().size(), 2u);
  EXPECT_EQ(w.WarningEntries().size(), 1u);
  EXPECT_EQ(w.HintEntries().size(), 2u);

  ScriptedDialogs dialogs;
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    EXPECT_EQ(rows(w.Errors),
              QStringList({"[Erro] - erro 1", "[Erro] - erro 2", "[Aviso] - aviso 1",
                           "[Dica] - dica 1", "[Dica] - dica 2"}));
    // The first row is current and the list holds the focus, so keys reach it directly.
    EXPECT_EQ(w.Errors->currentRow(), 0);
    EXPECT_EQ(w.focusWidget(), w.Errors);
    EXPECT_EQ(w.Errors->visualItemRect(w.Errors->item(1)).height(), 18);
  });
  w.ShowFor(nullptr);

  // Entries stay until cleared: a second showing lists them once.
  expectWindow(dialogs, [](TClsErrorsForm& w) { EXPECT_EQ(w.Errors->count(), 5); });
  w.ShowFor(nullptr);

  w.Clear();
  // Clear also empties the rows and restores the Sim button, its label and the Não caption.
  EXPECT_EQ(w.Errors->count(), 0);
  EXPECT_TRUE(w.ErrorEntries().empty());
  EXPECT_FALSE(w.bbtYes->isHidden());
  EXPECT_FALSE(w.lblConfirm->isHidden());
  EXPECT_EQ(w.bbtNo->text(), "&Não");
}

TEST(ErrorsForm, OnlyHintsAskWhetherToSave) {
  QWidget mainForm;
  QWidget* mainPointer = &mainForm;
  // The shared window made by AcceptFindings is parented to the widget found through this pointer.
  MainFormReference = &mainPointer;
  TCmEvaluate eval;
  // The factory registers one EMAIL rule that adds a hint, so Evaluate yields a single hint and
  // the window asks whether to save.
  eval.GetEvalClass = [](TEvalClass& c) {
    c = [] {
      auto rules = std::make_unique<TEvalObj>();
      rules->RegisterEval("EMAIL", [](TEvalInfo&, TCmErrors& e) {
        e.AddError("Sem e-mail", "", 1, 0, "EMAIL", "edtEmail", nullptr);
      });
      return rules;
    };
  };
  eval.Evaluate();
  ScriptedDialogs dialogs;
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    EXPECT_TRUE(w.bbtYes->isVisible());
    EXPECT_TRUE(w.bbtYes->isEnabled());
    EXPECT_TRUE(w.lblConfirm->isVisible());
    EXPECT_EQ(w.lblConfirm->text(), "Avisos encontrados. Deseja gravar?");
    EXPECT_EQ(w.bbtYes->text(), "&Sim");
    EXPECT_EQ(w.bbtNo->text(), "&Não");
    EXPECT_EQ(rows(w.Errors), QStringList({"[Dica] - Sem e-mail"}));
    QTest::mouseClick(w.bbtYes, Qt::LeftButton);
  });
  TClsErrorsForm::Instance()->bbtYes->setEnabled(false);  // the save check enables it
  // Clicking Sim accepts, so AcceptFindings answers true; Não and the close box both answer false.
  EXPECT_TRUE(TClsErrorsForm::AcceptFindings(eval, nullptr));

  expectWindow(dialogs, [](TClsErrorsForm& w) { QTest::mouseClick(w.bbtNo, Qt::LeftButton); });
  EXPECT_FALSE(TClsErrorsForm::AcceptFindings(eval, nullptr));
  expectWindow(dialogs, [](TClsErrorsForm& w) { w.close(); });  // the close box
  EXPECT_FALSE(TClsErrorsForm::AcceptFindings(eval, nullptr));
  // Cleared so no later window is parented to mainForm, which is destroyed at the end of this
  // test.
  MainFormReference = nullptr;
  TClsErrorsForm* window = TClsErrorsForm::Existing();
  EXPECT_EQ(TClsErrorsForm::Instance(), window);  // one window for the program
  EXPECT_EQ(window->parent(), &mainForm);
}  // the main form takes its window along

TEST(ErrorsForm, OneErrorAmongWarningsOnlyCloses) {
  TClsErrorsForm w;
  w.AddFinding(finding(1, "aviso 1"));
  w.AddFinding(finding(2, "erro"));
  w.AddFinding(finding(1, "aviso 2"));
  ScriptedDialogs dialogs;
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    // With an error present, saving is not offered and the only remaining button reads Fechar.
    EXPECT_FALSE(w.bbtYes->isVisible());
    EXPECT_FALSE(w.lblConfirm->isVisible());
    EXPECT_TRUE(w.bbtNo->isVisible());
    EXPECT_EQ(w.bbtNo->text(), "&Fechar");
    EXPECT_EQ(rows(w.Errors),
              QStringList({"[Erro] - erro", "[Aviso] - aviso 1", "[Aviso] - aviso 2"}));
    QTest::keyClick(w.Errors, Qt::Key_S);  // no way to save
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  EXPECT_EQ(w.ShowFor(nullptr), QDialog::Rejected);
}

TEST(ErrorsForm, LetterKeysFollowTheButtonsShown) {
  struct Case {
    bool withError;
    bool yesEnabled;
    char key;
    bool closes;
    int result;
  } cases[] = {
      {false, true, 'S', true, QDialog::Accepted},
      {false, true, 's', true, QDialog::Accepted},
      {false, false, 'S', false, 0},  // "Sim" disabled
      {false, true, 'N', true, QDialog::Rejected},
      {false, true, 'n', true, QDialog::Rejected},
      {false, true, 'F', false, 0},
      {true, true, 'S', false, 0},
      {true, true, 'N', false, 0},
      {true, true, 'F', true, QDialog::Rejected},
      {true, true, 'f', true, QDialog::Rejected},
      {true, true, 'X', false, 0},
  };
  // With only warnings, S saves when Sim is enabled and N closes; with an error only F closes.
  // Case does not matter, and any other key leaves the window open.
  for (const Case& c : cases) {
    TClsErrorsForm w;
    w.AddFinding(finding(c.withError ? 2 : 1, "achado"));
    w.bbtYes->setEnabled(c.yesEnabled);
    w.show();
    // Result 0 before the key shows whether a key closed the window and with which answer.
    w.setResult(0);
    QTest::keyClick(w.Errors, c.key);
    EXPECT_EQ(!w.isVisible(), c.closes) << c.key << c.withError;
    EXPECT_EQ(w.result(), c.result) << c.key << c.withError;
  }
}

TEST(ErrorsForm, FindControlSkipsContainersAndLabels) {
  EditorForm form;
  struct Case {
    const char* name;
    QWidget* expected;
  } cases[] = {
      {"edtUsuario", form.edtUsuario},  // the first of two of that name
      {"EDTULTIMONOME", form.edtUltimoNome},
      {"spnIdade", form.spnIdade},  // a control made of several widgets
      {"chbSupervisor", form.chbSupervisor},
      {"tabVazio", form.tabVazio},    // a page without controls is a control
      {"edtCidade", form.edtCidade},  // inside a scroll area
      {"edtBairro", form.edtBairro},  // inside a panel that takes the focus
      {"memObs", form.memObs},        // a memo's viewport and scroll bars are its own
      {"sbxEndereco", nullptr},
      {"pnlFocavel", nullptr},
      {"qt_scrollarea_viewport", nullptr},
      {"pnlNomes", nullptr},  // a panel with controls never matches
      {"pgcDados", nullptr},
      {"tabNomes", nullptr},
      {"edtLabel", nullptr},  // labels only paint
      {"", nullptr},
      {"naoExiste", nullptr},
  };
  // Names are compared case-insensitively and the first match in the form's order wins; panels
  // holding controls, page controls, labels and scroll area internals never match.
  for (const Case& c : cases)
    EXPECT_EQ(TClsErrorsForm::FindControl(&form, QString::fromLatin1(c.name)), c.expected)
        << c.name;
}

TEST(ErrorsForm, AFindingOnAHiddenTabPageBringsThePageForward) {
  EditorForm form;
  form.show();
  ASSERT_EQ(form.pgcDados->currentWidget(), form.tabGeral);
  int pageChanges = 0;
  // Counts page switches, to show that a finding brings its page forward in a single change.
  QObject::connect(form.pgcDados, &QTabWidget::currentChanged, [&] { ++pageChanges; });
  TClsErrorsForm w;
  w.AddFinding(finding(2, "primeiro", "edtUsuario"));
  w.AddFinding(finding(2, "último", "edtultimonome"));
  ScriptedDialogs dialogs;
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    w.Errors->setCurrentRow(1);
    // Return on the second row opens its control, which "edtultimonome" matches case-insensitively
    // on the hidden page.
    QTest::keyClick(w.Errors, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_EQ(w.ShowFor(&form), QDialog::Rejected);
  EXPECT_EQ(form.pgcDados->currentWidget(), form.tabNomes);
  EXPECT_TRUE(form.pgcDados->isTabVisible(1));
  EXPECT_EQ(pageChanges, 1);
  EXPECT_EQ(form.focusWidget(), form.edtUltimoNome);

  // Double-clicking the first entry goes back to the control outside the pages.
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    const QRect r = w.Errors->visualItemRect(w.Errors->item(0));
    w.Errors->setCurrentRow(1);  // the row clicked is the one opened
    QTest::mouseClick(w.Errors->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.Errors->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_FALSE(w.isVisible());
  });
  w.ShowFor(&form);
  // The edit outside the pages gets the focus and the current page is left as it was.
  EXPECT_EQ(form.focusWidget(), form.edtUsuario);
  EXPECT_EQ(form.pgcDados->currentWidget(), form.tabNomes);
}

TEST(ErrorsForm, AFindingReachesEditsInAScrollAreaAndInAFocusablePanel) {
  EditorForm form;
  form.show();
  TClsErrorsForm w;
  // Upper-case "EDTCIDADE" still matches edtCidade inside the scroll area's content.
  w.AddFinding(finding(2, "cidade", "EDTCIDADE"));
  w.AddFinding(finding(2, "bairro", "edtBairro"));
  ScriptedDialogs dialogs;
  const struct {
    int row;
    QWidget* control;
  } cases[] = {{0, form.edtCidade}, {1, form.edtBairro}};
  for (const auto& c : cases) {
    expectWindow(dialogs, [row = c.row](TClsErrorsForm& w) {
      w.Errors->setCurrentRow(row);
      QTest::keyClick(w.Errors, Qt::Key_Return);
      EXPECT_FALSE(w.isVisible()) << row;
    });
    EXPECT_EQ(w.ShowFor(&form), QDialog::Rejected);
    EXPECT_EQ(form.pgcDados->currentWidget(), form.tabEndereco);
    EXPECT_EQ(form.focusWidget(), c.control) << c.row;
  }
}

TEST(ErrorsForm, WithoutAnOwnerOrAMatchTheWindowStaysOpen) {
  EditorForm form;
  form.show();
  TClsErrorsForm w;
  w.AddFinding(finding(2, "painel", "pnlNomes", "USUARIO"));
  ScriptedDialogs dialogs;
  // Without an owner there is nothing to search; on the form pnlNomes is a container and the form
  // has no dataset, so the USUARIO field gives no fallback.
  for (QWidget* owner : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&form)}) {
    expectWindow(dialogs, [](TClsErrorsForm& w) {
      QTest::keyClick(w.Errors, Qt::Key_Return);
      EXPECT_TRUE(w.isVisible());
      // Still the -1 expectWindow set, so Return closed nothing.
      EXPECT_EQ(w.result(), -1);
      QTest::mouseClick(w.bbtNo, Qt::LeftButton);
    });
    EXPECT_EQ(w.ShowFor(owner), QDialog::Rejected);
  }
  EXPECT_NE(form.focusWidget(), form.pnlNomes);
}

namespace {

// Gives these tests the db_ and users_ members of UserDatabaseTest.
class ErrorsFormData : public evaluate_tests::UserDatabaseTest {};

}  // namespace

TEST_F(ErrorsFormData, APanelNameFallsBackToTheFieldsControl) {
  RecordEditorForm form(users_.get());
  form.show();

  TClsErrorsForm w;
  // pnlNomes is a container, so the window falls back to the email field, which the form's
  // FocusLink sends to edtMail.
  w.AddFinding(finding(1, "painel", "pnlNomes", "email"));
  w.AddFinding(finding(1, "sem campo", "pnlNomes", "NAO_EXISTE"));
  ScriptedDialogs dialogs;
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    w.Errors->setCurrentRow(1);  // neither control nor field: stays open
    QTest::keyClick(w.Errors, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    w.Errors->setCurrentRow(0);
    QTest::keyClick(w.Errors, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_EQ(w.ShowFor(&form), QDialog::Rejected);
  EXPECT_EQ(form.focusWidget(), form.edtMail);

  users_->close();  // an inactive dataset offers no field
  // Focus is set first, so the check after the window shows it stayed where it was.
  form.edtUsuario->setFocus();
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    QTest::keyClick(w.Errors, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(w.Errors, Qt::Key_Escape);
  });
  w.ShowFor(&form);
  EXPECT_EQ(form.focusWidget(), form.edtUsuario);
}

TEST_F(ErrorsFormData, ThreeBlankNamesOfANewUserFromRuleToControl) {
  // Editor state for the rules: SupervisorChecked false, DesativadoChecked true, and the SQL
  // object the rules use.
  struct Screen final : UserEditorState {
    bool SupervisorChecked() const override { return false; }
    bool DesativadoChecked() const override { return true; }
    TCmIBSQL& EditorSql() override { return sql; }
    TCmIBSQL sql;
  } screen;
  screen.sql.setDatabase(db_.get());
  UserEvaluation rules(screen);
  TCmEvaluate eval;
  eval.setDataSet(users_.get());
  rules.Attach(eval);
  // A new record with only ID set, leaving the user and name fields blank.
  users_->append();
  users_->fieldByName("ID")->setAsInteger(70);
  eval.Evaluate();

  EditorForm form;
  form.show();
  ScriptedDialogs dialogs;
  expectWindow(dialogs, [](TClsErrorsForm& w) {
    EXPECT_EQ(rows(w.Errors), QStringList({"[Erro] - < USUARIO > - Falta digitar o usuário",
                                           "[Erro] - < USUARIO > - Falta digitar o primeiro nome",
                                           "[Erro] - < USUARIO > - Falta digitar o último nome"}));
    EXPECT_EQ(w.bbtNo->text(), "&Fechar");
    // The second row's control is the first-name edit on the hidden Nomes page, which must be
    // focused and brought forward.
    w.Errors->setCurrentRow(1);
    QTest::keyClick(w.Errors, Qt::Key_Return);
  });
  // With errors present, AcceptFindings answers false.
  EXPECT_FALSE(TClsErrorsForm::AcceptFindings(eval, &form));
  EXPECT_EQ(form.focusWidget(), form.edtPrimeiroNome);
  EXPECT_EQ(form.pgcDados->currentWidget(), form.tabNomes);
  // The shared window is deleted so later tests start without it.
  delete TClsErrorsForm::Existing();
}

TEST(ErrorsForm, PlacedOnTheOwnersVerticalCentreAndTheScreensHorizontalOne) {
  struct Case {
    int ownerTop;
    int ownerHeight;
  } cases[] = {{50, 501}, {300, 101}, {0, 260}};
  for (const Case& c : cases) {
    QWidget owner;
    owner.setGeometry(120, c.ownerTop, 500, c.ownerHeight);
    owner.show();
    TClsErrorsForm w;
    w.AddFinding(finding(0, "dica"));
    ScriptedDialogs dialogs;
    QRect placed;
    expectWindow(dialogs, [&placed](TClsErrorsForm& w) { placed = w.frameGeometry(); });
    w.ShowFor(&owner);
    const QRect ownerFrame = owner.frameGeometry();
    const int ownHeight = placed.height();
    // Integer division truncates toward zero, so odd owner heights pin the rounding; when the
    // window is taller than the owner, the difference is negative and the window starts above it.
    EXPECT_EQ(placed.top(), ownerFrame.top() + (ownerFrame.height() - ownHeight) / 2)
        << c.ownerHeight;
    const QRect screen = w.screen()->availableGeometry();
    // Horizontally the window is centred on the screen's available area rather than on the owner,
    // within one pixel.
    EXPECT_LE(std::abs(placed.center().x() - screen.center().x()), 1);
  }
}

TEST(ErrorsForm, EachKindIsDrawnWithItsPicture) {
  TClsErrorsForm w;
  w.AddFinding(finding(0, "dica"));
  w.AddFinding(finding(1, "aviso"));
  w.AddFinding(finding(2, "erro"));
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // No current row, so no selection colour covers the pictures.
  w.Errors->setCurrentRow(-1);
  const QImage image = w.Errors->viewport()->grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  // Turns a point in logical pixels within a row into the image's device pixels before reading the
  // colour.
  auto colourAt = [&](int row, int x, int y) {
    const QRect r = w.Errors->visualItemRect(w.Errors->item(row));
    return image.pixelColor(QPoint(r.left() + x, r.top() + y) * ratio);
  };
  // Sampled inside each row's picture: the error should read reddish, the warning yellowish and
  // the hint bluish.
  const QColor error = colourAt(0, 2 + 3, 8);
  const QColor warning = colourAt(1, 2 + 5, 12);
  const QColor hint = colourAt(2, 2 + 3, 8);
  EXPECT_GT(error.red(), 150);
  EXPECT_LT(error.blue(), 100);
  EXPECT_GT(warning.red(), 150);
  EXPECT_GT(warning.green(), 120);
  EXPECT_LT(warning.blue(), 100);
  EXPECT_GT(hint.blue(), 150);
  EXPECT_LT(hint.red(), 100);
  // Nothing is drawn left of the picture.
  EXPECT_EQ(colourAt(0, 0, 8), w.Errors->palette().base().color());
}
