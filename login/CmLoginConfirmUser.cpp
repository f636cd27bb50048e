/*
 * Asks twice for a new password for a user who has none yet. It shares MakePasswordEdit with the
 * login window, so every password field masks its input and takes at most 10 characters.
 * btnOKClick accepts only when CheckNewPassword finds no problem; the caller then reads Confirmed
 * and edtPassword.
 */
#include "CmLoginConfirmUser.h"

#include "LoginRules.h"

#include "platform/Dialogs.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

void MakePasswordEdit(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
  edit->setMaxLength(10);
}

TClsLoginConfirmUser::TClsLoginConfirmUser(const QString& user, QWidget* owner)
    : TClsCustomDialog(owner),
      edtUsuario(new QLineEdit(user, pnArea)),
      edtPassword(new QLineEdit(pnArea)),
      edtConfirm(new QLineEdit(pnArea)) {
  setObjectName(QStringLiteral("ClsLoginConfirmUser"));
  setCaption(QStringLiteral("Cadastrar Senha Usuário"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
  // The user name is shown only. It is read-only and out of the focus chain, so Tab moves between
  // the two password fields and the buttons.
  edtUsuario->setReadOnly(true);
  edtUsuario->setFocusPolicy(Qt::NoFocus);
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
  MakePasswordEdit(edtPassword);
  MakePasswordEdit(edtConfirm);
  auto* form = new QFormLayout(pnArea);
  form->setContentsMargins(12, 12, 12, 12);
  form->addRow(QStringLiteral("Usuário"), edtUsuario);
  form->addRow(QStringLiteral("Senha"), edtPassword);
  form->addRow(QStringLiteral("Confirmar Senha"), edtConfirm);
  for (QLineEdit* e : {edtUsuario, edtPassword, edtConfirm}) e->setMinimumWidth(160);
  // The buttons of the base come first in creation order; the fields go before them.
  setTabOrder(edtPassword, edtConfirm);
  setTabOrder(edtConfirm, btnOK);
  setTabOrder(btnOK, btnCancel);
  connect(btnOK, &QPushButton::clicked, this, &TClsLoginConfirmUser::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  edtPassword->setFocus();
}

void TClsLoginConfirmUser::btnOKClick() {
  const QString problem = CheckNewPassword(edtPassword->text(), edtConfirm->text());
  // When there is a problem, the dialog stays open with its fields as typed; Confirmed is set only
  // on the path below.
  if (!problem.isEmpty()) {
    pf::showMessage(problem);
    return;
  }
  Confirmed = true;
  accept();
}
