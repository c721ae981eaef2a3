#pragma once

#include <QFunctionPointer>
#include <QString>

// The program's private modules (the browser sign-in, the HTTP client, the connection to the
// secret store) are loaded only when first used. A module is looked for beside the program
// (the build folder) and in the program's multiarch library folder (installed), or at
// `path` when given (tests), and stays loaded for the rest of the run. Returns the named
// symbol, or nullptr with the reasons in `error`. Safe from any thread.
QFunctionPointer ResolveModuleSymbol(const QString& fileName, const char* symbol, QString* error,
                                     const QString& path = {});
