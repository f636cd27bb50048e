#pragma once
// Values that identify the running program to the framework, set once at start-up.

#include <functional>

class QObject;

// The suite's module id of the running program.
extern int ApplicationModuleId;

// Makes a fresh schema-version data module with the given owner; empty when the
// program has no schema of its own to check.
using TVersionClass = std::function<QObject*(QObject* owner)>;
extern TVersionClass VersionClass;
// The version object while a check or a database creation runs, otherwise null.
extern QObject* CurrentVersion;
