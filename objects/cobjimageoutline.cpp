/*
 * Hands a ready-made raster to a job. The map carries the address of m_imgOutline, not a copy, so
 * the object must live until the job has read it.
 */
#include "cobjimageoutline.h"

#include "objects/itempaintcache.h"
#include "objects/objkeys.h"

CObjImageOutline::CObjImageOutline(CObjBase* parent)
    : CObjBase(parent)
{
    m_nType = TYPE_IMAGE;
}

QVariantMap CObjImageOutline::getAllData()
{
    QVariantMap map = baseDataMap();
    map.insert(DataKey::DataFill, dataPtr(&m_imgOutline));
    map.insert(DataKey::DataFillType, QString(DataKey::TypeImage));
    map.insert(DataKey::ImageFinalMode, 2);
    map.insert(DataKey::ImageByteScal, m_fByteScal);
    return map;
}

void CObjImageOutline::paint(QPainter*, const QStyleOptionGraphicsItem* option, QWidget*)
{
    ItemPaintCache::notePainted(this, option);
}

QRectF CObjImageOutline::boundingRect() const
{
    // One unit per pixel; m_fByteScal and m_rectOutline play no part.
    return QRectF(0, 0, m_imgOutline.width(), m_imgOutline.height());
}
