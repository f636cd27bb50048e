#pragma once
// The user editor: login name, names, e-mail, remarks, the supervisor and deactivated
// flags, the request for a new password, and the user's permissions as a check tree.
// Saving rewrites the user's permissions in the editor's transaction; a profile can be
// copied from one of the logged user's subordinates.

#include "app/EvalUsuario.h"
#include "app/PermissionTree.h"
#include "recordforms/CmAreaDBForm.h"

#include <memory>

class QFrame;
class QLabel;
class TCmButton;
class TCmCheckBox;
class TCmDataSet;
class TCmIBSQL;
class TCmSpockEdit;
class TCmSpockMemo;
class TPermissionCheckTree;

class TfrmCadUsuario : public TClsAreaDBForm, private TPermissionEditor {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TfrmCadUsuario(QWidget* owner = nullptr);
  ~TfrmCadUsuario() override;

  // Set by the creator: a new user is to be created.
  bool InsertMode = false;

  TCmSpockEdit* edtSupervisor;
  TCmSpockEdit* edtUsuario;
  TCmSpockEdit* edtPrimeiroNome;
  TCmSpockEdit* edtUltimoNome;
  TCmSpockEdit* edtSenha;
  TCmSpockMemo* CmSpockMemo1;
  TCmCheckBox* chbSupervisor;
  TCmCheckBox* chbDesativado;
  TCmCheckBox* chbNovaSenha;
  QFrame* pnlPermissoes;
  QLabel* lblPermissoes;
  TPermissionCheckTree* VirtualTree;
  TCmButton* CmButton1;
  TCmIBSQL* SQL;
  TCmDataSet* PERFIL;

  TPermissionTree& Permissions() { return *permissions_; }
  bool TreeLoaded() const { return permissions_->TreeLoaded; }

  void NewRecord() override;
  void EditRecord() override;
  bool GetCanPost() override;
  // The user list is given back on the user edited or created, so the main window can
  // select him again.
  void FormClose(TCloseAction& action) override;

 protected:
  void bbtOkClick() override;
  void bbtCancelClick() override;
  void showEvent(QShowEvent* event) override;

  virtual void FormShow();
  virtual void CmButton1Click();

 private:
  int EditedUserID() const override;
  bool EditedUserIsSupervisor() const override;
  void setUserFlagsEnabled(bool enabled) override;

  void layOut();
  void PERFILBeforeOpen();
  void closeWhenBrowsing();
  void reloadTree(int rightsOf);
  void reportLeftOut(const QString& picked);

  CheckBoxEditorState editorState_;
  UserEvaluation evaluation_;
  std::unique_ptr<TPermissionTree> permissions_;
  bool shown_ = false;
};

// Creates the editor, sets InsertMode, shows it modally and frees it.
void ExecuteUserEditor(bool inserting, QWidget* owner = nullptr);
