/*
 * Puts the main form, whose user editor opens through ExecuteUserEditor, and the TdmSenha data
 * module into start-up.
 */
#include "AcessosParts.h"

#include "CadUsuario.h"
#include "MainMenu.h"
#include "dtmSenha.h"

void AddAcessosWindows(TStartupParts& parts) {
  parts.createMainForm = [] {
    auto* form = new TfrmMainForm;
    form->OpenUserEditor = [form](bool inserting) { ExecuteUserEditor(inserting, form); };
    return form;
  };
  parts.createUserDataModule = [] { return TClsDataModule::Create<TdmSenha>().release(); };
}
