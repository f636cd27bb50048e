#pragma once
// The one seam through which every message box, question and modal dialog passes.
// The program uses the Qt implementation; tests install their own and answer.

#include <QString>

#include <vector>

class QDialog;

namespace pf {

enum class MsgKind { Information, Warning, Error, Confirmation, Custom };
enum class MsgButton { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, All, YesToAll, NoToAll };
// The icon of a message; ByKind: the one its kind shows (Confirmation: Question).
enum class MsgIcon { ByKind, None, Information, Question, Warning, Stop };

struct MessageRequest {
  MsgKind kind = MsgKind::Information;
  QString title;
  QString text;
  std::vector<MsgButton> buttons{MsgButton::Ok};
  MsgButton defaultButton = MsgButton::None;  // None: the first button
  MsgIcon icon = MsgIcon::ByKind;

  // The icon shown and the button preselected, with the defaults resolved.
  MsgIcon shownIcon() const;
  MsgButton preselected() const;
};

// The save-file dialog: the name the user chooses for a file to write.
struct SaveFileRequest {
  QString title;     // empty: the platform's own
  QString filter;    // as in "Planilhas (*.xls)"; several separated by ";;"
  QString fileName;  // proposed name or folder; empty: the current folder
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Shows the message and answers the button pressed (Cancel when closed otherwise).
  virtual MsgButton message(const MessageRequest& request) = 0;
  // Runs a modal dialog and answers its result code.
  virtual int execDialog(QDialog& dialog) = 0;
  // Asks for the name of a file to write; empty when the user cancels. The dialog does
  // not ask about overwriting: the caller does. Without a dialog, nothing is chosen.
  virtual QString saveFileName(const SaveFileRequest& request);
};

DialogService& dialogs();
// Installs another service (not owned); nullptr brings back the Qt one.
void setDialogService(DialogService* service);

// The title of plain messages: the application's title.
QString applicationTitle();

MsgButton messageBox(const QString& text, const QString& title, MsgKind kind,
                     std::vector<MsgButton> buttons, MsgButton defaultButton = MsgButton::None);
// Information box with OK, titled with the application's title.
void showMessage(const QString& text);
// Yes/No question titled "Confirmar"; true for Yes.
bool confirm(const QString& text, const QString& title = QStringLiteral("Confirmar"));
// The same with No preselected, for questions whose Yes throws work away (Stop: the
// record forms' delete question); true for Yes.
bool confirmDefaultNo(const QString& text, MsgIcon icon = MsgIcon::Question,
                      const QString& title = QStringLiteral("Confirmar"));
void warning(const QString& text, const QString& title = QStringLiteral("Aviso"));
void error(const QString& text, const QString& title = QString());
int execModal(QDialog& dialog);
QString askSaveFileName(const SaveFileRequest& request);

// The Qt implementation.
class QtDialogService final : public DialogService {
 public:
  MsgButton message(const MessageRequest& request) override;
  int execDialog(QDialog& dialog) override;
  QString saveFileName(const SaveFileRequest& request) override;
};

}  // namespace pf
