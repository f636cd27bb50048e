#pragma once
// Answers the program's messages and dialogs in the order a test scripts them and
// fails the test on anything it did not expect.

#include "platform/Dialogs.h"

#include <QDialog>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace testing_support {

class ScriptedDialogs final : public pf::DialogService {
 public:
  ScriptedDialogs();            // installs itself
  ~ScriptedDialogs() override;  // uninstalls; fails on answers left unused

  // The next message must contain `textPart` and is answered with `answer`.
  ScriptedDialogs& expectMessage(const QString& textPart, pf::MsgButton answer = pf::MsgButton::Ok);
  // The same, and the message must show this icon with this button preselected.
  ScriptedDialogs& expectQuestion(const QString& textPart, pf::MsgButton answer, pf::MsgIcon icon,
                                  pf::MsgButton preselected);
  // The next modal dialog must have this object name (empty: any); `drive` runs
  // instead of exec() and answers the result code.
  ScriptedDialogs& expectDialog(const QString& objectName, std::function<int(QDialog&)> drive);
  // The next dialog must be a save-file dialog, answered with `fileName` (empty: cancelled).
  ScriptedDialogs& expectSaveFile(const QString& fileName);

  const std::vector<pf::SaveFileRequest>& saveRequests() const { return saveRequests_; }

  const std::vector<pf::MessageRequest>& shown() const { return shown_; }
  QStringList shownTexts() const;
  bool done() const { return script_.empty(); }

  pf::MsgButton message(const pf::MessageRequest& request) override;
  int execDialog(QDialog& dialog) override;
  QString saveFileName(const pf::SaveFileRequest& request) override;

 private:
  enum class Kind { Message, Dialog, SaveFile };
  struct Step {
    Kind kind;
    QString match;
    pf::MsgButton answer;
    std::function<int(QDialog&)> drive;
    std::optional<std::pair<pf::MsgIcon, pf::MsgButton>> look = {};
  };
  std::deque<Step> script_;
  std::vector<pf::MessageRequest> shown_;
  std::vector<pf::SaveFileRequest> saveRequests_;
};

}  // namespace testing_support
