/*
 * Sets up a document's field and fills it with sample objects. Each helper creates its object
 * through the document, gives it content, and adds it to the scene; text, bar code and image are
 * then moved into place, while the vector shapes are built at their position. The returned
 * pointers let a test go on working with the object.
 */
#include "document_fixture.h"

#include <QImage>
#include <QPainter>

#include "document/model/document.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects_kindfield.h"

void setUpDocument(Document& doc, int lensMm)
{
    initField(lensMm);
    // For a 100 mm lens this gives a real size of 1000 and a scene of 10000 each way.
    doc.setRealSize(10.0f * lensMm, 10.0f * lensMm, 100.0f * lensMm, 100.0f * lensMm);
    doc.setDevSize(lensMm, lensMm);
    doc.setVirSize(65535, 65535);
}

CObjText* addText(Document& doc, const QString& text, float cx, float cy)
{
    CObjText* t = doc.createObjText();
    QVariantMap map{{ObjKey::FillMode, 1},
                    {KindKey::TextFontName, QStringLiteral("Liberation Sans")},
                    {KindKey::TextFontHeight, 10.0},
                    {KindKey::Text, text}};
    t->setProperty(map, true);
    doc.addObjItem(t);
    // Centred last, once the properties that decide the text's extent are set.
    t->SetCenterPos(cx, cy);
    return t;
}

CObjVector* addRect(Document& doc, float w, float h, float cx, float cy)
{
    CObjVector* v = doc.createObjVector();
    v->AppendRectangle(w, h, cx, cy);
    // The type is set by hand here; addCircle() leaves its object's type as created.
    v->setType(CObjBase::TYPE_RECT);
    doc.addObjItem(v);
    return v;
}

CObjVector* addCircle(Document& doc, float r, float cx, float cy)
{
    CObjVector* v = doc.createObjVector();
    v->AppendCircle(cx, cy, r);
    doc.addObjItem(v);
    return v;
}

CObjBarCode* addBarCode(Document& doc, const QString& text, float cx, float cy)
{
    CObjBarCode* b = doc.createObjBarCode();
    QVariantMap map{{KindKey::BarCodeType, 58}, {KindKey::BarCodeText, text}};
    b->setProperty(map, true);
    doc.addObjItem(b);
    b->SetCenterPos(cx, cy);
    return b;
}

CObjImage* addImage(Document& doc, float cx, float cy)
{
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The black square covers columns 5 to 14 of 40, left of the middle, so a picture mirrored
    // left to right can be told apart.
    p.fillRect(5, 5, 10, 10, Qt::black);
    p.end();
    CObjImage* obj = doc.createObjImage();
    obj->setImage(img, true);
    // 20 by 10 keeps the 2:1 shape of the 40 x 20 pixels.
    QVariantMap map{{KindKey::ImageFinalMode, 1}, {ObjKey::ObjectWidth, 20.0}, {ObjKey::ObjectHeight, 10.0}};
    obj->setProperty(map, true);
    doc.addObjItem(obj);
    obj->SetCenterPos(cx, cy);
    return obj;
}
