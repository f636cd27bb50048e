/*
 * Routes every message box, question and modal dialog through one replaceable DialogService:
 * dialogs() answers the installed service, or a QtDialogService built on first use. The free
 * helpers fill a MessageRequest with kind, title, buttons and default. The Qt service turns it
 * into a QMessageBox with Portuguese labels, roles, icon, default and escape buttons, then maps
 * the clicked button back to a MsgButton.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pf {

namespace {

// Not owned; null means the Qt service answers.
DialogService* installed = nullptr;

QtDialogService& qtService() {
  static QtDialogService s;
  return s;
}

// The ampersands mark keyboard mnemonics; None has no label.
QString buttonText(MsgButton b) {
  switch (b) {
    case MsgButton::Ok: return QStringLiteral("OK");
    case MsgButton::Cancel: return QStringLiteral("Cancelar");
    case MsgButton::Yes: return QStringLiteral("&Sim");
    case MsgButton::No: return QStringLiteral("&Não");
    case MsgButton::Abort: return QStringLiteral("&Abortar");
    case MsgButton::Retry: return QStringLiteral("&Repetir");
    case MsgButton::Ignore: return QStringLiteral("&Ignorar");
    case MsgButton::All: return QStringLiteral("&Todos");
    case MsgButton::YesToAll: return QStringLiteral("Sim para to&dos");
    case MsgButton::NoToAll: return QStringLiteral("Nã&o para todos");
    case MsgButton::None: break;
  }
  return {};
}

// Retry, Ignore and None fall to ActionRole.
QMessageBox::ButtonRole roleOf(MsgButton b) {
  switch (b) {
    case MsgButton::Ok:
    case MsgButton::Yes:
    case MsgButton::YesToAll:
    case MsgButton::All: return QMessageBox::AcceptRole;
    case MsgButton::No:
    case MsgButton::NoToAll: return QMessageBox::NoRole;
    case MsgButton::Cancel:
    case MsgButton::Abort: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
  }
}

// ByKind must be resolved by shownIcon first; it and None both map to no icon.
QMessageBox::Icon qtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Stop: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

MsgIcon MessageRequest::shownIcon() const {
  // A Custom kind left at ByKind shows no icon.
  if (icon != MsgIcon::ByKind) return icon;
  switch (kind) {
    case MsgKind::Information: return MsgIcon::Information;
    case MsgKind::Warning: return MsgIcon::Warning;
    case MsgKind::Error: return MsgIcon::Stop;
    case MsgKind::Confirmation: return MsgIcon::Question;
    case MsgKind::Custom: break;
  }
  return MsgIcon::None;
}

MsgButton MessageRequest::preselected() const {
  // An explicit default wins; otherwise the first button. With no buttons, None is kept and
  // nothing is preselected.
  if (defaultButton != MsgButton::None || buttons.empty()) return defaultButton;
  return buttons.front();
}

DialogService& dialogs() { return installed ? *installed : qtService(); }

void setDialogService(DialogService* service) { installed = service; }

QString applicationTitle() {
  const QString name = QCoreApplication::applicationName();
  // Used when the application name is unset.
  return name.isEmpty() ? QStringLiteral("Gerenciador de Usuários") : name;
}

MsgButton messageBox(const QString& text, const QString& title, MsgKind kind,
                     std::vector<MsgButton> buttons, MsgButton defaultButton) {
  return dialogs().message({kind, title, text, std::move(buttons), defaultButton});
}

void showMessage(const QString& text) {
  messageBox(text, applicationTitle(), MsgKind::Information, {MsgButton::Ok});
}

bool confirm(const QString& text, const QString& title) {
  // No default is given, so Yes, the first button, is preselected.
  return messageBox(text, title, MsgKind::Confirmation, {MsgButton::Yes, MsgButton::No}) ==
         MsgButton::Yes;
}

bool confirmDefaultNo(const QString& text, MsgIcon icon, const QString& title) {
  MessageRequest request{MsgKind::Confirmation,           title,         text,
                         {MsgButton::Yes, MsgButton::No}, MsgButton::No, icon};
  return dialogs().message(request) == MsgButton::Yes;
}

void warning(const QString& text, const QString& title) {
  messageBox(text, title, MsgKind::Warning, {MsgButton::Ok});
}

void error(const QString& text, const QString& title) {
  // An empty title falls back to the application's title.
  messageBox(text, title.isEmpty() ? applicationTitle() : title, MsgKind::Error, {MsgButton::Ok});
}

int execModal(QDialog& dialog) { return dialogs().execDialog(dialog); }

// With no dialog, nothing is chosen: the empty name means cancelled.
QString DialogService::saveFileName(const SaveFileRequest&) { return {}; }

QString askSaveFileName(const SaveFileRequest& request) { return dialogs().saveFileName(request); }

// Parented to the active window so it opens over it. Escape goes to Cancel, or to No when the box
// holds exactly two buttons; a later qualifying button replaces an earlier one.
MsgButton QtDialogService::message(const MessageRequest& request) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(request.title);
  box.setText(request.text);
  box.setIcon(qtIcon(request.shownIcon()));
  std::vector<std::pair<QAbstractButton*, MsgButton>> map;
  const MsgButton preselected = request.preselected();
  for (MsgButton b : request.buttons) {
    QPushButton* button = box.addButton(buttonText(b), roleOf(b));
    map.emplace_back(button, b);
    if (b == preselected) box.setDefaultButton(button);
    if (b == MsgButton::Cancel || (b == MsgButton::No && request.buttons.size() == 2))
      box.setEscapeButton(button);
  }
  box.exec();
  for (const auto& [button, b] : map)
    if (box.clickedButton() == button) return b;
  // Closing without any added button yields Cancel.
  return MsgButton::Cancel;
}

int QtDialogService::execDialog(QDialog& dialog) { return dialog.exec(); }

QString QtDialogService::saveFileName(const SaveFileRequest& request) {
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title, request.fileName,
                                      request.filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

}  // namespace pf
