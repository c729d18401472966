#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "jobs/records/markdata.h"
#include "jobs/pens/penlimits.h"

// A pen's (or an object's own) parameter map read once into the numbers its
// 12 laser records carry. Opening a document, the check before a job is
// queued, the builders and the marking page all read a map through this, so
// that what is checked and shown is what goes to the laser. A number written
// as text reads as that number; a whole-number key takes the nearest integer.
class PenValues
{
    Q_DECLARE_TR_FUNCTIONS(PenValues)
public:
    // What speeds are measured against on the wire.
    struct Scale {
        double devWidthMm = 0; // field width: mm/s become virtual units per second; 0: not known
        // The 100 % of a per-cent speed, mm/s; none leaves such a speed as it stands.
        std::optional<double> maxMarkSpeed;
    };

    // As the map gives them.
    double power = 0;          // %
    double freqKHz = 0;
    double markSpeed = 0;      // mm/s, or per cent of Scale::maxMarkSpeed when speedPercent
    bool speedPercent = false;
    double pulseWidth = 0;
    int jumpSpeed = 0;         // mm/s
    int laserOnDelay = 0;      // µs
    int laserOffDelay = 0;     // µs
    int markEndDelay = 0;      // µs
    int markPoint = 0;         // µs, dot time
    int jumpDelay = 0;         // µs
    int polygonDelay = 0;      // µs
    int markCount = 0;         // passes
    // As the records carry them.
    qint32 markSpeedUnits = 0; // virtual units per second
    qint32 jumpSpeedUnits = 0; // virtual units per second
    qint32 pulseWidthValue = 0; // pulse width x 1000
    qint32 freqHz = 0;
    qint32 powerTenths = 0;    // tenths of a per cent

    // The keys that make records, in record order.
    static const QStringList& recordKeys();
    // map with every record key it lacks taken from below; a speed taken
    // from below brings its per-cent flag along. A map lacking nothing is
    // returned as it is.
    static QVariantMap filled(const QVariantMap& map, const QVariantMap& below);
    // Reads the record keys of map; false, naming the key, when one is
    // missing or holds no number (nothing can be sent for it then).
    static bool read(const QVariantMap& map, const Scale& scale, PenValues& out, QString* why = nullptr);
    // Why the value of a pen key cannot go to the laser: outside its range
    // (the frequency against the laser kind's range or, for the program's
    // own test patterns, only what its record carries), a per-cent speed
    // outside 1-100 %, or a speed that truncates to 0 on the wire; empty
    // when it may. Keys that are not pen values pass. With scale's width 0
    // the wire is not looked at.
    static QString fault(const QString& key, const QVariant& value, bool speedPercent, int laserType,
                         PenLimits::FreqBound freqBound, const Scale& scale);
    // The faults of every pen key the map holds, in key order.
    static QStringList faults(const QVariantMap& map, int laserType, PenLimits::FreqBound freqBound,
                              const Scale& scale);

    // Replaces each pen key of map whose value is at fault by its value in
    // defaults (removed when defaults has none; a per-cent speed's flag goes
    // with it, the default being mm/s), as a pen file's reader does; one
    // line per key replaced, prefixed with source.
    static QStringList replaceFaults(QVariantMap& map, const QVariantMap& defaults, const QString& source,
                                     int laserType, const Scale& scale);

    // Where a map came from, for the words of a refusal.
    static QString penSource(int pen); // pen 0-7, shown 1-8
    static QString objectSource(const QString& objectName);

    // The 12 records, in the order the machine expects them.
    MarkDataList records() const;
};
