#pragma once

#include <QString>

#include "app/services/opresult.h"

// The stored defaults of "config.ini": written once before the settings store
// loads the file, so that the store starts from a complete file. Two blocks run
// only on a fresh file (their type key reads 0) and set that key to 1; the
// single keys are added only where they are missing. Any other absent key
// reads as 0, false or empty through the settings store.
class ConfigDefaults
{
public:
    // ok false with the reason when the file could not be written.
    using Result = OpResult;

    // Completes the INI file at iniPath (created when missing). A second run
    // on the completed file writes nothing.
    static Result complete(const QString& iniPath);
};
