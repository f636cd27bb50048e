#pragma once

#include "CmSpockDBForm.h"

class QAction;
class QFrame;
class TCmButton;

// Adds the command bar that ends an edit: "&Gravar" (Ctrl+G) starts the save path,
// "C&ancelar" (Ctrl+A, Esc) asks before throwing the changes away.
class TClsCustomDBForm : public TClsSpockDBForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsCustomDBForm(QWidget* owner = nullptr);

  QFrame* Command;
  QWidget* pnlOkCancel;
  TCmButton* bbtOk;
  TCmButton* bbtCancel;
  QAction* bbtOk1;
  QAction* bbtCancel1;

  void SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender) override;
  void CheckKeyField(QWidget* keyControl, QWidget* returnControl, bool autoPost) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

  virtual void bbtOkClick();
  virtual void bbtCancelClick();
  void bbtOk1Click();
  void bbtCancel1Click();
};
