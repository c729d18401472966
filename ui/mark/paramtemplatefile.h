#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Parameter template files: INI files (UTF-8) without extension under
// "markParam/param/<laser folder>/", one group "PARAM", the twelve keys
// always in the order of keys(), each a real; other keys of the group
// (a pen file's "maxMarkSpeed") are kept when a file is rewritten.
namespace ParamTemplateFile {

using Values = QList<QPair<QString, double>>;

// "power", "freq", "markSpeed", "pulseWidth", "jumpSpeed", "laserOnDelay",
// "laserOffDelay", "jumpDelay", "polygonDelay", "markEndDelay", "markCount",
// "markPoint".
const QStringList& keys();

// The folder of a laser kind below the application folder, with the
// closing "/": "markParam/param/" + laserFolder ("fiber/", "blue/grbl/").
QString folderPath(const QString& laserFolder);

// A name the user may give a template: not empty, no path separator, no
// "..", no control character (line breaks included), and not "default" in
// any letter case (the laser kind's default pen set).
bool isValidName(const QString& name);

// The file of the template name in folder; empty when the name would lead
// outside the folder.
QString pathOf(const QString& folder, const QString& name);

// Each key of group "PARAM" as a single-precision real, or its default
// when missing (a file that does not exist reads like one without keys).
// With refusal given, the values are checked as pen values (PenLimits, for
// the current laser kind): one outside its range keeps its default, and
// refusal names the file and each such key; it stays empty when all pass.
QMap<QString, double> read(const QString& path, const QMap<QString, double>& defaults,
                           QString* refusal = nullptr);

// Rewrites the file: the "PARAM" group's header is followed by values in
// their order; every other line of the file (the group's other keys, other
// groups, comments) stays byte for byte where it was. A new file is the
// group alone. Creates missing folders; the file is on the disk when it returns true. False
// when the file could not be written, and when the earlier file is one the
// settings reader would not read back as it stands (not UTF-8, too large,
// a layout whose keys the rewrite would change): that file is left alone.
bool write(const QString& path, const Values& values);

// The new content write() would give the earlier bytes; false (and
// nothing) when it cannot keep every other key and value as it was.
bool rewrite(const QByteArray& old, const Values& values, QByteArray& out);

} // namespace ParamTemplateFile
