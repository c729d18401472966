#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <vector>

#include "objects/nm_rect.h"

class CObjBase;
struct NM_3D_POINT;

// What the job builders read of one object, taken on the thread that owns
// the objects. An object's marking-data maps point into the object and are
// remade on every call; the copies here are the implicitly shared lists and
// images themselves, so taking them copies no path or pixel, and a build
// from them may run on another thread while the objects are edited.
// A point cloud is referenced, not copied: jobs with 3D work build in place.
struct JobInput
{
    // One of the object's marking-data maps, by value.
    struct Data
    {
        QString kind;               // "DataFillType"; empty when the map has none
        QList<QPainterPath> paths;  // painter-path lists ("DEF_DATA_ALL")
        // paths are the parts of one path joined with QPainterPath::addPath
        // (a vector object's), walked as that path.
        bool joined = false;
        // A drawing's outline still held as read: makes paths (on the
        // builder's thread) in their place; pendingElements counts them.
        std::function<QList<QPainterPath>()> makePaths;
        qint64 pendingElements = 0;
        QList<QPolygonF> polygons;  // polygon lists ("DataFill")
        QImage image;               // images ("DataFill")
        float imageByteScal = 0.0f; // mm per image pixel
        const std::vector<NM_3D_POINT>* cloud = nullptr;

        bool is(const char* type) const { return kind == QLatin1String(type); }
        void take(const QVariantMap& map);
    };
    // The maps a build reads: getAllData, getAllOutLineData, getAllSizeData.
    enum Part { Mark = 1, Outline = 2, Size = 4 };

    int objType = 0;
    int pen = 0;
    QString name;      // for reasons: the object's own name, else its kind
    // Why the object's data could not be taken (a picture whose raster
    // would pass what a job can hold, or memory that ran out); the build
    // refuses the job with it. Empty when taken.
    QString failure;
    int type3D = 0;
    QVariantMap markProperty; // the object's own parameters, often empty
    QVariantMap props;        // the property map: images and 3D work only
    QPointF pos;              // scene units
    QRectF sceneBox;          // scene units
    NM_RECT box{};            // device mm, images only
    Data mark;
    Data outline;
    Data size;

    // Calls the named maps of obj in that order (each once). A picture
    // whose raster alone would pass the job's bound is not rendered; a map
    // whose making runs out of memory is left out; both with failure set.
    static JobInput take(CObjBase* obj, int parts);
    static QVector<JobInput> take(const QList<CObjBase*>& objects, int parts);
};
