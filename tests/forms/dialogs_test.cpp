// The questions whose Yes throws work away: No preselected, and the icon asked for.

#include "support/ScriptedDialogs.h"

#include "platform/Dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using pf::MsgButton;
using pf::MsgIcon;
using testing_support::ScriptedDialogs;

namespace {

// The single message text every case here uses; each script expectation is registered with the
// same text the code under test is asked to show.
const QString kDelete = QStringLiteral("Deseja realmente excluir este registro?");

// For each scripted answer, confirmDefaultNo returns true only for Yes. The one request it records
// carries the Confirmation kind, Yes then No as buttons, No preselected and the icon the caller
// passed. Cancel stands for a box closed without choosing and still reads as not confirmed.
TEST(QuestionsDefaultingToNo, TheRequestCarriesTheDefaultAndTheIcon) {
  // answer is what the script replies; yes is what confirmDefaultNo must return for that reply.
  struct Case {
    MsgIcon icon;
    MsgButton answer;
    bool yes;
  } cases[] = {
      {MsgIcon::Stop, MsgButton::Yes, true},
      {MsgIcon::Stop, MsgButton::No, false},
      {MsgIcon::Question, MsgButton::Cancel, false},  // closed otherwise
  };
  for (const Case& c : cases) {
    // A fresh script per case, so shown() holds only that case's request.
    ScriptedDialogs dialogs;
    dialogs.expectMessage(kDelete, c.answer);
    EXPECT_EQ(pf::confirmDefaultNo(kDelete, c.icon), c.yes);
    // ASSERT stops the case here, so front() is never reached on an empty list.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const pf::MessageRequest& asked = dialogs.shown().front();
    EXPECT_EQ(asked.title, "Confirmar");
    EXPECT_EQ(asked.kind, pf::MsgKind::Confirmation);
    EXPECT_EQ(asked.buttons, (std::vector<MsgButton>{MsgButton::Yes, MsgButton::No}));
    EXPECT_EQ(asked.preselected(), MsgButton::No);
    // The icon is given explicitly, so shownIcon returns it unchanged rather than deriving one
    // from the kind.
    EXPECT_EQ(asked.shownIcon(), c.icon);
  }

  // The plain question keeps Yes first and its question icon.
  ScriptedDialogs dialogs;
  // The arguments are the answer, then the icon and preselected button the request must carry.
  // Plain confirm must preselect Yes and show the Question icon, the opposite default to
  // confirmDefaultNo.
  dialogs.expectQuestion(kDelete, MsgButton::Yes, MsgIcon::Question, MsgButton::Yes);
  EXPECT_TRUE(pf::confirm(kDelete));
}

// Each mismatch between the scripted icon or default and what confirmDefaultNo(Stop) really asks
// is one gtest failure. The fake reporter collects them so they can be counted without failing
// this test. For example, Warning with Yes misses on both counts and gives 2.
TEST(QuestionsDefaultingToNo, AScriptTellsAWrongIconOrDefault) {
  struct Case {
    MsgIcon icon;
    MsgButton preselected;
    int failures;
  } cases[] = {
      {MsgIcon::Stop, MsgButton::No, 0},
      {MsgIcon::Question, MsgButton::No, 1},
      {MsgIcon::Stop, MsgButton::Yes, 1},
      {MsgIcon::Warning, MsgButton::Yes, 2},
  };
  for (const Case& c : cases) {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // The script lives in the reporter's block, so anything it reports up to the end of the
      // block lands in failures. The reporter is gone before the count is checked against the real
      // one.
      ScriptedDialogs dialogs;
      dialogs.expectQuestion(kDelete, MsgButton::No, c.icon, c.preselected);
      // The call always asks with Stop and No preselected, so only the first case matches cleanly;
      // the returned answer is irrelevant.
      pf::confirmDefaultNo(kDelete, MsgIcon::Stop);
    }
    EXPECT_EQ(failures.size(), c.failures) << static_cast<int>(c.icon);
  }
}

// shownIcon maps ByKind to the kind's icon: Error gives Stop and Custom gives none. Any icon asked
// for explicitly, None included, is kept.
TEST(QuestionsDefaultingToNo, IconsByKindUnlessOneIsAsked) {
  struct Case {
    pf::MsgKind kind;
    MsgIcon icon;
    MsgIcon shown;
  } cases[] = {
      {pf::MsgKind::Information, MsgIcon::ByKind, MsgIcon::Information},
      {pf::MsgKind::Warning, MsgIcon::ByKind, MsgIcon::Warning},
      {pf::MsgKind::Error, MsgIcon::ByKind, MsgIcon::Stop},
      {pf::MsgKind::Confirmation, MsgIcon::ByKind, MsgIcon::Question},
      {pf::MsgKind::Custom, MsgIcon::ByKind, MsgIcon::None},
      {pf::MsgKind::Confirmation, MsgIcon::Stop, MsgIcon::Stop},
      {pf::MsgKind::Confirmation, MsgIcon::None, MsgIcon::None},
  };
  for (const Case& c : cases) {
    // Only kind and icon are set; the expected icon follows from those two alone.
    pf::MessageRequest r;
    r.kind = c.kind;
    r.icon = c.icon;
    EXPECT_EQ(r.shownIcon(), c.shown) << static_cast<int>(c.kind);
  }
}

// The Qt box: a stop icon, and Enter pressed at once answers No.
TEST(QuestionsDefaultingToNo, TheQtBoxShowsTheStopIconAndEnterAnswersNo) {
  // service.message blocks in the box's own event loop, so the answer has to come from a timer
  // posted before the call.
  pf::QtDialogService service;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString preselected;
  // Waits for the box to show, then answers with the Enter key.
  std::function<void()> answerIt = [&] {
    // The first shot at 0 ms may fire before the box is up. If no visible QMessageBox is found,
    // the lambda reposts itself every 10 ms until one appears.
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    if (!box) {
      QTimer::singleShot(10, answerIt);
      return;
    }
    // Icon and default button are read before the key press, because Return closes the box.
    icon = box->icon();
    // Guarded, since a box without a default button returns null here.
    if (box->defaultButton()) preselected = box->defaultButton()->text();
    // Return triggers the default button, so pressing it at once yields whatever was preselected,
    // here No.
    QTest::keyClick(box, Qt::Key_Return);
  };
  QTimer::singleShot(0, answerIt);
  const MsgButton answer = service.message({pf::MsgKind::Confirmation,
                                            "Confirmar",
                                            kDelete,
                                            {MsgButton::Yes, MsgButton::No},
                                            MsgButton::No,
                                            MsgIcon::Stop});
  EXPECT_EQ(answer, MsgButton::No);
  // MsgIcon::Stop is rendered as QMessageBox::Critical.
  EXPECT_EQ(icon, QMessageBox::Critical);
  // The expected text includes the ampersand that marks the button's keyboard shortcut.
  EXPECT_EQ(preselected, "&Não");
}

}  // namespace
