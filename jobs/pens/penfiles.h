#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// Pen files: INI files without extension, one group "PARAM", every value a
// single-precision real. The default file of each laser kind sits below the
// application folder ("markParam/param/<kind>/default").
class PenFiles
{
public:
    using PenMap = QMap<QString, QVariant>;

    // The 13 pen keys in file order.
    static const QStringList& penKeys();
    static PenMap defaults();

    // "CO2_", "FIBER_", "UV_", "BLUE_" or "" by "LASER/iLaserType".
    static QString laserPrefix(int laserType);
    static QString getLensStrByType();
    // Relative to the application folder; empty for a kind without pens.
    static QString getParamPathByType(bool grbl);
    // The relative path below the application folder ("clientparampath").
    static QString absolutePath(const QString& relative);

    // The 13 keys with their defaults for absent keys (or a missing file).
    // A value outside its range (PenLimits: inf, nan, 1e308, a negative
    // speed, 250 %) never reaches a pen: the key takes its default as if it
    // were absent, and refusal, when given, names the file and each key.
    // A file that is there but holds no pen (empty, not UTF-8 text, no
    // "PARAM" group with a pen key) gives all defaults, and refusal says the
    // file was not read. The G-code device's preview keys, when the file
    // holds them, are checked too (GrblPreview) and a refused one told.
    static PenMap readPen(const QString& path, QString* refusal = nullptr);
    // One value of group "PARAM", or defaultValue: also for a name that is
    // no regular file (a folder, a pipe, a loop of links), which is never
    // opened; refusal, when given, then names the file and the reason (else
    // the log does).
    static QVariant readValue(const QString& path, const QString& key, const QVariant& defaultValue,
                              QString* refusal = nullptr);
    // Why a pen file that is there cannot be read at all (a folder, a pipe,
    // a loop of links, no permission, a read error, larger than any pen
    // file), naming the file, in the user's language; empty for a file that
    // reads and for no file (which reads as the defaults). A job or preview
    // that would take its values from such a file is not sent.
    static QString unreadable(const QString& path);
    // Writes the 13 keys (absent ones as 0), replacing the file at once.
    static bool writePen(const QString& path, const PenMap& pen);
    // Sets the given keys in group "PARAM", keeping the rest; atomic.
    static bool updateValues(const QString& path, const PenMap& values);
};
