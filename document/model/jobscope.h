#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <QVariantMap>

#include "objects/nm_fill_info.h"

class Document;
class CObjBase;

// Keeps the user's document as it was across a job build or preview that
// normalises it in place (moving jobs turn hatches and shift objects): every
// change made to the objects while the scope lives is undone when it ends,
// so the next save stores what the user made. Scopes nest.
//
// What is kept per object: its property map, item position and transform,
// hatch settings and every outline, hatch and marking path list, so that the
// restored object hands out the same marking data it did before. The
// selection buffer's order is kept too. Objects deleted meanwhile are
// skipped; objects added meanwhile are left alone.
class JobScope
{
public:
    explicit JobScope(Document* doc);
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

    // Restores now instead of at the end of the scope (only once).
    void restore();

private:
    struct Saved
    {
        QPointer<CObjBase> obj;
        QVariantMap props;
        QPointF pos;
        QTransform itemTransform;
        int fillMode = 0;
        NM_FILL_INFO fill;
        QList<QPainterPath> listPath;
        QList<QPainterPath> listFillPath;
        QList<QPainterPath> listMarkPath;
        QList<QPainterPath> listScenePath;
        bool scenePathsPending = false;
        QList<QPainterPath> listSceneFillPath;
        QPainterPath pathCombine;
        QPainterPath pathFill;
        QPainterPath pathScene;
        bool pathScenePending = false;
        QPainterPath pathSceneFill;
        QList<QPolygonF> listFillPolygon;
        QList<QPolygonF> listScenePolygon;
        QRectF rectScene;
        QTransform transform;
        bool bTransform = false;
        float rotate = 0.0f;
        bool isGroup = false;
        QRectF groupRect;
    };

    static void restoreObject(const Saved& s);
    // Position, hatch settings and paths as saved (nothing when unchanged).
    static void putBack(CObjBase* o, const Saved& s);

    QPointer<Document> m_pDocument;
    QList<Saved> m_saved;
    QList<QPointer<CObjBase>> m_selection;
    bool m_bRestored = false;
};
