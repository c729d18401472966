#pragma once

// The large mixed document the benchmarks share: text, rectangles and bar
// codes on a 100 x 100 grid of 1 mm cells around the field centre.

#include <QString>
#include <QVariantMap>

#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace BenchDocument {

// A 100 mm lens over a 1000 x 1000 real area, as the work area starts.
inline void setUp(Document& doc)
{
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    doc.setRealSize(1000, 1000, 10000, 10000);
    doc.setDevSize(100, 100);
    doc.setVirSize(65535, 65535);
}

// The canvas shown 1000 x 1000 pixels with the whole work area in view.
inline MyGraphicsView* showCanvas(Document& doc)
{
    doc.resize(1000, 1000);
    doc.show();
    MyGraphicsView* view = doc.getView();
    view->fitInView(QRectF(-25, -25, 1050, 1050), Qt::KeepAspectRatio);
    return view;
}

inline void fill(Document& doc, int count)
{
    for (int i = 0; i < count; ++i) {
        const float x = float(i % 100) - 49.5f;
        const float y = float(i / 100 % 100) - 49.5f;
        CObjBase* obj = nullptr;
        switch (i % 3) {
        case 0: {
            CObjText* t = doc.createObjText();
            QVariantMap map{{ObjKey::FillMode, 1},
                            {KindKey::TextFontName, QStringLiteral("Liberation Sans")},
                            {KindKey::TextFontHeight, 0.6},
                            {KindKey::Text, QStringLiteral("A%1").arg(i)}};
            t->setProperty(map, true);
            obj = t;
            break;
        }
        case 1: {
            CObjVector* v = doc.createObjVector();
            v->AppendRectangle(0.6f, 0.4f, x, y);
            v->setType(CObjBase::TYPE_RECT);
            obj = v;
            break;
        }
        default: {
            CObjBarCode* b = doc.createObjBarCode();
            QVariantMap map{{KindKey::BarCodeType, 20}, {KindKey::BarCodeText, QString::number(i)}};
            b->setProperty(map, true);
            obj = b;
            break;
        }
        }
        doc.addObjItem(obj);
        obj->SetCenterPos(x, y);
    }
}

} // namespace BenchDocument
