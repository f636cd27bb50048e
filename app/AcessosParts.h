#pragma once
// The program's own windows and data module, as start-up creates them after the login.

#include "app/AcessosShell.h"

// Sets createMainForm (TfrmMainForm, whose add and edit buttons open the user editor)
// and createUserDataModule (TdmSenha).
void AddAcessosWindows(TStartupParts& parts);
