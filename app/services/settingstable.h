#pragma once

#include <QVariant>
#include <QVector>

// Every key of "config.ini" with its type and default value. The key texts
// are the constants of app/services/settingkeys.h and app/services/linkkeys.h; a key with "%1"
// is a pattern filled by its reader (motor number, laser source name).
namespace SettingsTable {

enum class Type { Integer, Real, Boolean, Text };

// Who writes the stored default into "config.ini" (the configuration
// defaults, before the settings store loads the file). Any key not written
// reads as 0, false or empty through the store.
enum class Stored {
    Never,
    BlockType,  // the type key of a one-time block: set to the value when it reads 0
    MotorBlock, // for motors 2, 3 and 4 (the key is a "%1" pattern)
    LensBlock,  // for lens types 1 and 2, under their "LENSTYPE<n>_" prefix
    IfAbsent,   // when the file lacks the key
};

struct Setting {
    const char* key;
    Type type;
    Stored stored;
    QVariant value;    // the stored default; invalid when stored is Never
    QVariant fallback; // what readers take when the value is absent or unusable; invalid: none
};

const QVector<Setting>& all();
// The row of a key constant or a key text; null when the table lacks it.
const Setting* find(const QString& key);
// The fallback of a key; invalid when it has none.
QVariant fallback(const char* key);

} // namespace SettingsTable
