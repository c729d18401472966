#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The ranges a pen value may take before it goes to the laser: those the
// parameter pages allow (power 0-100 %, speeds above 0, delays and counts as
// their editors). The frequency follows the laser kind's range of the laser
// settings ("LASER/i<kind>MinFreq" .. "MaxFreq", kHz), each end checked
// against the kind's own fixed range, which also applies while none is set;
// a kind without limits of its own keeps the editors' 0-1000 kHz. Only the program's own test patterns,
// which mark at 5000 kHz, above every laser kind's range, are held just to
// what the frequency record can carry.
class PenLimits
{
    Q_DECLARE_TR_FUNCTIONS(PenLimits)
public:
    struct Range {
        double min = 0;
        double max = 0;
        bool minExcluded = false; // speeds: above min, not at it
    };

    // Which frequency bound applies: the laser kind's, or the record's (a
    // test pattern of the program's own about to be queued).
    enum class FreqBound { LaserKind, Record };

    // False for a key that is not a pen value.
    static bool rangeOf(const QString& key, int laserType, Range& range,
                        FreqBound freqBound = FreqBound::LaserKind);
    // The laser kind's frequency range in kHz.
    static Range freqRange(int laserType);
    // The number in a value as the settings reader hands it: a number, or a
    // text holding one and nothing else (a list, from commas, is none).
    static bool numberOf(const QVariant& value, double& out);
    // "LASER/iLaserType" of the settings store (0 without one).
    static int currentLaserType();

    // Empty when the value of a pen key is a finite number inside its range,
    // in double precision and as the single-precision real a pen file keeps
    // (keys that are not pen values always pass); otherwise why not, naming
    // the key and the value as found.
    static QString check(const QString& key, const QVariant& value, int laserType,
                         FreqBound freqBound = FreqBound::LaserKind);
    // The first refusal among the pen keys of map, prefixed with where the
    // values came from; empty when all pass. A percent speed
    // ("isSpeedPercent") is checked as 1-100 % (PenValues::fault).
    static QString checkMap(const QVariantMap& map, const QString& source, int laserType,
                            FreqBound freqBound = FreqBound::LaserKind);
};
