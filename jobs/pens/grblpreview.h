#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "jobs/records/markdata.h"

// What the G-code device's red-light preview sends ahead of its outline:
// the preview and timing values of its pen file (group "PARAM") and its
// field size ("GRBL/iLensSize"), read once into numbers with their units
// and checked there. A value outside its range, no number, or a speed
// whose record would not carry it on this field gives way to the reader's
// default and is listed in replaced. A pen file that is there but cannot
// be read (a folder, a pipe, no permission) is not read at all: refusal
// says which and why, and the preview is not to be sent.
class GrblPreview
{
public:
    int lensMm = 100;
    double previewSpeedMmS = 1000; // whole mm/s
    double jumpSpeedMmS = 4000;    // whole mm/s
    int laserOnDelayUs = 100;
    int laserOffDelayUs = 100;
    int markCount = 1;
    int markEndDelayUs = 100;
    int markPointUs = 1;
    int jumpDelayUs = 200;
    int polygonDelayUs = 100;
    int previewFreqKHz = 10;
    double previewPowerPercent = 100;
    // One line per value replaced: the key, the value found, the default.
    QStringList replaced;
    QString refusal;

    // "markParam/param/grbl/default" below the application folder.
    static QString penFilePath();
    // The pen file above and the store's field size.
    static GrblPreview fromSettings();
    static GrblPreview read(const QString& penFile, const QVariant& lensSetting);
    // The store's field size as read above (a faulty one is told where it
    // is read: the start's notice).
    static int lensMmFromSettings();

    // The keys only the G-code pen file holds, and why the value of one
    // would not be sent on a field of lensMm (empty: it would); for any
    // other key, empty.
    static const QStringList& previewKeys();
    static QString fault(const QString& key, const QVariant& value, int lensMm);

    // The 11 parameter records, speeds in virtual units per second.
    MarkDataList records() const;
};
