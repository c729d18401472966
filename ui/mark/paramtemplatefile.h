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
QMap<QString, double> read(const QString& path, const QMap<QString, double>& defaults);

// Rewrites the file: group "PARAM" with values in their order, then the
// group's other keys as they were. Creates missing folders, then syncs the
// file system. False when the file could not be written.
bool write(const QString& path, const Values& values);

} // namespace ParamTemplateFile
