#pragma once

#include <QPainter>
#include <QPainterPath>

#include "app/services/globalcfg.h"
#include "objects/cobjbase.h"

// A minimal concrete object for exercising the base: its outline is whatever
// the test gives it, and it moves and scales in device millimetres the way the
// vector kinds do (the item moves, the paths scale about the pivot).
class TestPathObj : public CObjBase
{
public:
    explicit TestPathObj(int type = TYPE_VECTOR)
    {
        setType(type);
        const GlobalCfg* cfg = GlobalCfg::getInstance();
        setDevSize(cfg->m_nDevWidth, cfg->m_nDevHeight);
        setVirSize(cfg->m_nScreenVirWidth, cfg->m_nScreenVirHeight);
        setRealSize(cfg->m_nScreenRealWidth, cfg->m_nScreenRealHeight);
    }

    using CObjBase::makeMarkPathList;

    // A rectangle given in device millimetres (item at the scene origin).
    void setDevRect(float left, float top, float right, float bottom)
    {
        setPos(0, 0);
        QPainterPath p;
        p.addRect(QRectF(QPointF(GetVirPosXFromDevPosX(left), GetVirPosYFromDevPosY(top)),
                         QPointF(GetVirPosXFromDevPosX(right), GetVirPosYFromDevPosY(bottom))));
        setPath(p);
    }

    bool Offset(float dx, float dy, bool) override
    {
        setPos(pos() + QPointF(dx * GetDev2ScreenRealRatioX(), -dy * GetDev2ScreenRealRatioY()));
        return true;
    }

    bool Scale(float sx, float sy, float cx, float cy, bool) override
    {
        const QPointF c(GetItemVirPosXFromDevPosX(cx), GetItemVirPosYFromDevPosY(cy));
        QTransform t;
        t.translate(c.x(), c.y());
        t.scale(sx, sy);
        t.translate(-c.x(), -c.y());
        for (QPainterPath& p : m_listPath)
            p = t.map(p);
        createPathForScene();
        return true;
    }

    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    QRectF boundingRect() const override { return m_rectScene; }
};

// One hatch segment: the line from a move-to to the line-to after it.
struct HatchSegment
{
    QPointF a;
    QPointF b;
};

inline QList<HatchSegment> hatchSegments(const QPainterPath& path)
{
    QList<HatchSegment> out;
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPainterPath::Element f = path.elementAt(i + 1);
        if (e.isMoveTo() && f.isLineTo())
            out.append({QPointF(e.x, e.y), QPointF(f.x, f.y)});
    }
    return out;
}
