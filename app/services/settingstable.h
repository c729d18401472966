#pragma once

#include <QString>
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

// The range a number from "config.ini" must lie in before it is used:
// the laser source's own fixed ranges (frequencies in kHz, powers in per
// cent, per source name), whatever the file says, and every value the
// lens, calibration, laser and motor blocks carry: the range its settings
// page allows, else what its field carries. Out of range, or no number,
// the replacement is used instead: the setting's default.
struct Limit {
    double min = 0;
    double max = 0;
    double replacement = 0;
    bool flag = false; // a switch: 0 or 1, and also "true" or "false" as a boolean is written
};
// Null for a key without one. Lens keys are matched under any
// "LENSTYPE<n>_" prefix (the unprefixed key reaches no block).
const Limit* limitOf(const QString& key);

// The lens block's field size, mm, and the calibration block's scale: its
// signed 16-bit field carries the scale x 10000.
constexpr double kLensSizeMinMm = 1;
constexpr double kLensSizeMaxMm = 20000;
constexpr double kScaleMin = 0.1;
constexpr double kScaleMax = 3.2767;
// The widest offset (mm) the lens controls offer.
constexpr double kOffsetCapMm = 99.99;
// The red-light and lens offsets (mm) travel in field units, x scale x
// 65535 / lens size, in signed 16-bit fields: their range follows the lens
// size and the scale of their axis. For such an offset key, the keys of
// that size and scale (same lens type); false for any other key.
bool lensOffsetBase(const QString& key, QString* sizeKey, QString* scaleKey);
// The range of an offset for a lens size and scale: symmetric, so that a
// mirrored offset fits too, in whole hundredths, at most kOffsetCapMm.
// Without a size or scale (the block then sends the offset as 0) only the cap.
Limit lensOffsetLimit(double lensSizeMm, double scale);

// The laser source name in the "%1" of "LASER/i%1MinFreq" ("CO2", "IPG",
// "UV", "YAG", "Blue"); null for a kind without one.
const char* laserSourceName(int laserType);

struct Checked {
    double value = 0;  // the number to use: the stored one, or the replacement
    QString fault;     // empty when the stored one is used; otherwise why not,
                       // naming the key, the value found and the replacement
};
// value read for key, checked against limitOf(key); a key without a limit
// passes any number (a value that is no number then reads as 0, with a fault).
Checked checkedNumber(const QString& key, const QVariant& value);
// The same against a given limit (null: none).
Checked checkedNumber(const QString& key, const QVariant& value, const Limit* limit);

} // namespace SettingsTable
