/*
 * Implements the scripted dialog service with one queue of steps. Each expect call appends a step,
 * and each of the three service entry points takes only the step at the front, failing the test
 * through gtest when the queue is empty or the front step is of another kind. Messages and
 * save-file requests are recorded before any check, so shown() and saveRequests() also hold
 * unexpected ones. A step whose text or look does not match is still consumed and still answers.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

ScriptedDialogs::ScriptedDialogs() { pf::setDialogService(this); }

ScriptedDialogs::~ScriptedDialogs() {
  pf::setDialogService(nullptr);
  // Indexed by Kind's value, so this list must keep the enum's order: Message, Dialog, SaveFile.
  static const char* const kindNames[] = {"message", "dialog", "save-file dialog"};
  for (const Step& s : script_)
    ADD_FAILURE() << "expected " << kindNames[static_cast<int>(s.kind)] << " "
                  << s.match.toStdString() << " was never shown";
}

ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& textPart, pf::MsgButton answer) {
  script_.push_back({Kind::Message, textPart, answer, {}});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectQuestion(const QString& textPart, pf::MsgButton answer,
                                                 pf::MsgIcon icon, pf::MsgButton preselected) {
  // Stored as Kind::Message so message() serves it; only the filled look makes it also check the
  // icon and the preselected button.
  script_.push_back({Kind::Message, textPart, answer, {}, std::pair(icon, preselected)});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectDialog(const QString& objectName,
                                               std::function<int(QDialog&)> drive) {
  script_.push_back({Kind::Dialog, objectName, pf::MsgButton::None, std::move(drive)});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& fileName) {
  script_.push_back({Kind::SaveFile, fileName, pf::MsgButton::None, {}});
  return *this;
}

QStringList ScriptedDialogs::shownTexts() const {
  QStringList out;
  for (const auto& r : shown_) out << r.text;
  return out;
}

pf::MsgButton ScriptedDialogs::message(const pf::MessageRequest& request) {
  shown_.push_back(request);
  // An unexpected message leaves the script untouched and answers Cancel.
  if (script_.empty() || script_.front().kind != Kind::Message) {
    ADD_FAILURE() << "unexpected message: " << request.text.toStdString();
    return pf::MsgButton::Cancel;
  }
  // Copied before pop_front, which destroys the front element.
  Step step = script_.front();
  script_.pop_front();
  // Case-sensitive substring test: expecting "Salvar" fails on "Deseja salvar?".
  if (!request.text.contains(step.match))
    ADD_FAILURE() << "message \"" << request.text.toStdString() << "\" where \""
                  << step.match.toStdString() << "\" was expected";
  if (step.look && request.shownIcon() != step.look->first)
    ADD_FAILURE() << "message \"" << request.text.toStdString() << "\" shows icon "
                  << static_cast<int>(request.shownIcon()) << " instead of "
                  << static_cast<int>(step.look->first);
  if (step.look && request.preselected() != step.look->second)
    ADD_FAILURE() << "message \"" << request.text.toStdString() << "\" preselects button "
                  << static_cast<int>(request.preselected()) << " instead of "
                  << static_cast<int>(step.look->second);
  return step.answer;
}

int ScriptedDialogs::execDialog(QDialog& dialog) {
  if (script_.empty() || script_.front().kind != Kind::Dialog) {
    ADD_FAILURE() << "unexpected dialog: " << dialog.objectName().toStdString();
    return QDialog::Rejected;
  }
  Step step = script_.front();
  script_.pop_front();
  if (!step.match.isEmpty() && dialog.objectName() != step.match)
    ADD_FAILURE() << "dialog " << dialog.objectName().toStdString() << " shown instead of "
                  << step.match.toStdString();
  // The dialog itself is never executed; a step without a drive function answers Rejected.
  return step.drive ? step.drive(dialog) : QDialog::Rejected;
}

QString ScriptedDialogs::saveFileName(const pf::SaveFileRequest& request) {
  saveRequests_.push_back(request);
  if (script_.empty() || script_.front().kind != Kind::SaveFile) {
    ADD_FAILURE() << "unexpected save-file dialog";
    return {};
  }
  // The step's match text is the chosen file name; an empty one reads as a cancelled dialog.
  const QString answer = script_.front().match;
  script_.pop_front();
  return answer;
}

}  // namespace testing_support
