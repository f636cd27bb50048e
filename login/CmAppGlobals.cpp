/*
 * Start-up defaults: module id zero, no version maker, no version object.
 */
#include "CmAppGlobals.h"

int ApplicationModuleId = 0;
TVersionClass VersionClass;
QObject* CurrentVersion = nullptr;
