/*
 * Checks that every way a window or dialog can end runs the close query exactly once, and that it
 * closes only when the query allows it and FormClose does not answer caNone. Closing wraps a form
 * base with counters and switches, and checkPaths drives each ending path against it. Further
 * tests cover a refused close inside a modal loop, an Esc pressed during the query, caFree
 * deleting the window, and a direct exec going through ShowModal.
 */
#include "FormsTestSupport.h"

#include "forms/CmCustomDialog.h"
#include "forms/CmSpockForm.h"

#include "controls/KelvoFormStorage.h"
#include "data/CmSQLGlobals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <type_traits>

namespace {

// Counts the close steps; the query answers `allow`.
template <class Base>
class Closing : public Base {
 public:
  Closing() {
    edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edt"));
    QWidget* host = this->ClientArea();
    // Dialogs hold their content in pnArea rather than the client area; if constexpr keeps pnArea
    // from being named when Base is not a dialog.
    if constexpr (std::is_base_of_v<TClsCustomDialog, Base>) host = this->pnArea;
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(edit);
  }
  bool FormCloseQuery() override {
    ++queries;
    return allow;
  }
  void FormClose(TCloseAction& action) override {
    ++closes;
    // The base runs first, so keepOpen overrides whatever action the base chose.
    Base::FormClose(action);
    if (keepOpen) action = TCloseAction::caNone;
  }
  QLineEdit* edit;
  bool allow = true;
  bool keepOpen = false;
  int queries = 0;
  int closes = 0;
};

using SpockWindow = Closing<TClsSpockForm>;

class DialogWindow : public Closing<TClsCustomDialog> {
 public:
  DialogWindow() {
    // Without these connections, clicking OK or Cancelar would not end the dialog through accept
    // or reject.
    QObject::connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  }
};

void showAndActivate(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

template <class Window>
using Path = std::function<void(Window&)>;

template <class Window>
struct PathCase {
  const char* name;
  Path<Window> end;
};

// Every way the window ends asks the query once; a refusal keeps it open, an
// answer of caNone from FormClose too.
template <class Window>
void checkPaths(const std::vector<PathCase<Window>>& cases) {
  for (const PathCase<Window>& c : cases) {
    // Each path runs once refused and once allowed; a refusal must leave FormClose uncalled and
    // the window visible.
    for (const bool allow : {false, true}) {
      Window w;
      w.allow = allow;
      showAndActivate(w);
      w.edit->setFocus();
      c.end(w);
      EXPECT_EQ(w.queries, 1) << c.name << " allow " << allow;
      EXPECT_EQ(w.closes, allow ? 1 : 0) << c.name << " allow " << allow;
      EXPECT_EQ(w.isVisible(), !allow) << c.name << " allow " << allow;
    }
    // A third run allows the close but answers caNone, so FormClose runs once and the window must
    // stay shown.
    Window w;
    w.keepOpen = true;
    showAndActivate(w);
    w.edit->setFocus();
    c.end(w);
    EXPECT_EQ(w.closes, 1) << c.name << " caNone";
    EXPECT_TRUE(w.isVisible()) << c.name << " caNone";
  }
}

}  // namespace

TEST(ClosePath, EveryWayASpockWindowEndsAsksAndCloses) {
  checkPaths<SpockWindow>({
      {"close button", [](SpockWindow& w) { w.windowHandle()->close(); }},
      {"Esc", [](SpockWindow& w) { QTest::keyClick(w.edit, Qt::Key_Escape); }},
      {"Sair", [](SpockWindow& w) { QTest::mouseClick(w.bbtClose, Qt::LeftButton); }},
      {"Ctrl+R", [](SpockWindow& w) { QTest::keyClick(w.edit, Qt::Key_R, Qt::ControlModifier); }},
      {"close()", [](SpockWindow& w) { w.close(); }},
      {"reject", [](SpockWindow& w) { w.reject(); }},
      {"accept", [](SpockWindow& w) { w.accept(); }},
      {"done", [](SpockWindow& w) { w.done(7); }},
  });
}

TEST(ClosePath, EveryWayADialogEndsAsksAndCloses) {
  checkPaths<DialogWindow>({
      {"close button", [](DialogWindow& w) { w.windowHandle()->close(); }},
      {"Esc", [](DialogWindow& w) { QTest::keyClick(w.edit, Qt::Key_Escape); }},
      {"Cancelar", [](DialogWindow& w) { QTest::mouseClick(w.btnCancel, Qt::LeftButton); }},
      {"OK", [](DialogWindow& w) { QTest::mouseClick(w.btnOK, Qt::LeftButton); }},
      {"Enter on the default button",
       [](DialogWindow& w) {
         w.btnOK->setDefault(true);
         QTest::keyClick(w.edit, Qt::Key_Return);
       }},
  });
}

TEST(ClosePath, ARefusedCloseKeepsTheModalLoopRunning) {
  DialogWindow w;
  w.allow = false;
  int tries = 0;
  // Esc twice inside the modal loop: refused, then allowed.
  std::function<void()> press = [&] {
    ++tries;
    if (tries == 2) w.allow = true;
    QTest::keyClick(w.edit, Qt::Key_Escape);
    // The press re-arms itself on a zero timer while the dialog is visible, so the second press
    // lands inside the same modal loop after the first was refused.
    if (w.isVisible()) QTimer::singleShot(0, &w, press);
  };
  QTimer::singleShot(0, &w, press);
  // Esc rejects; two presses give two queries, but only the allowed one reaches FormClose.
  EXPECT_EQ(w.ShowModal(), QDialog::Rejected);
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(w.queries, 2);
  EXPECT_EQ(w.closes, 1);
}

TEST(ClosePath, AQuestionAskedWhileClosingDoesNotCloseTwice) {
  // The record forms ask "abandon changes?" in their query; a second Esc pressed
  // meanwhile must not start another close.
  struct Asking : DialogWindow {
    bool FormCloseQuery() override {
      ++queries;
      // This nested Esc arrives while the first close is still in progress; one query and one
      // close are expected, so it must not start a second close.
      QTest::keyClick(edit, Qt::Key_Escape);
      return true;
    }
  } w;
  showAndActivate(w);
  w.edit->setFocus();
  QTest::keyClick(w.edit, Qt::Key_Escape);
  EXPECT_EQ(w.queries, 1);
  EXPECT_EQ(w.closes, 1);
  EXPECT_FALSE(w.isVisible());
}

TEST(ClosePath, CaFreeDeletesTheWindow) {
  struct Freeing : SpockWindow {
    void FormClose(TCloseAction& action) override { action = TCloseAction::caFree; }
  };
  QPointer<Freeing> w = new Freeing;
  showAndActivate(*w);
  QTest::mouseClick(w->bbtClose, Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

namespace {

class CountingShow : public TClsCustomDialog {
 public:
  int ShowModal() override {
    ++shows;
    return TClsCustomDialog::ShowModal();
  }
  int shows = 0;
};

}  // namespace

TEST(ShowModal, ADirectExecIsAShowModal) {
  TCmSQLGlobals globals;
  globals.Usuario = QStringLiteral("ANA");
  TCmSQLGlobals::Publish(&globals);
  CountingShow w;
  w.setCaption(QStringLiteral("Janela - (01/01/2026)"));
  QObject::connect(w.btnOK, &QPushButton::clicked, &w, &QDialog::accept);
  // The click is queued so that it runs inside exec's own event loop.
  QTimer::singleShot(0, &w, [&w] { QTest::mouseClick(w.btnOK, Qt::LeftButton); });
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  // One show proves exec went through the overridden ShowModal.
  EXPECT_EQ(w.shows, 1);
  EXPECT_TRUE(w.FormStorage()->Active());
  EXPECT_EQ(w.FormStorage()->IniSection(), QStringLiteral("ANA-Janela"));
  TCmSQLGlobals::Publish(nullptr);
}
