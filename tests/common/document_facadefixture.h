#pragma once

// The application context on a temporary application folder: a real document
// on a 100 mm field (1000 scene units, 65535 virtual), its facade, the settings
// store, and the undo maps the facade sends. Header only: include it where a
// test needs it.

#include <QDebug>
#include <QGraphicsScene>
#include <QList>
#include <QTest>
#include <QVariantMap>

#include <memory>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "common/testapp.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"

struct FacadeFixture
{
    FacadeFixture()
        : context(std::make_unique<AppContext>())
        , params(*context->paramManage())
        , doc(*context->document())
        , view(context->editObject())
    {
        GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
        GroupManage::getInstance()->clear();
        doc.setRealSize(1000, 1000, 10000, 10000);
        doc.setDevSize(100, 100);
        doc.setVirSize(65535, 65535);
        QObject::connect(view, &EditObjectView::cmdObjSignal, [this](QVariantMap m) { maps.append(m); });
        QObject::connect(view, &EditObjectView::cmdObjListSignal, [this](QList<QVariantMap> l) { lists.append(l); });
    }
    ~FacadeFixture()
    {
        context.reset();
        GroupManage::getInstance()->clear();
    }

    // Points the facade's link at a started simulated machine over loopback
    // TCP; true once the link is up.
    bool connectTo(const MachineSim& sim) { return connectFacade(view, params, sim); }

    // Starts the simulated machine with the test options and connects to it;
    // quiet: the link's status polls are turned off, so that only the
    // commands under test go on the wire.
    bool startAndConnect(MachineSim& sim, bool quiet = false)
    {
        QString why;
        if (!sim.start(MachineSim::testOptions(), &why)) {
            qWarning() << "simulated machine did not start:" << why;
            return false;
        }
        if (!connectTo(sim))
            return false;
        if (quiet) {
            SerialControl* link = view->getSerialControl();
            for (int p : link->findDataList())
                link->clearFindData(uchar(p));
        }
        return true;
    }

    // The same for any facade and settings store (the whole program's).
    static bool connectFacade(EditObjectView* facade, ParamManage& store, const MachineSim& sim)
    {
        store.setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
        SerialControl* link = facade->getSerialControl();
        link->setCommniType(SerialControl::COMMNI_TCP);
        facade->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        return QTest::qWaitFor([link] { return link->getStatus() == 1; }, 3000);
    }

    SelectBuffer* sel() { return doc.m_pSelectBuffer; }
    QGraphicsScene* scene() { return doc.m_pScene; }

    // Selects exactly these objects, in this order.
    void select(const QList<CObjBase*>& objs)
    {
        sel()->Clear();
        for (CObjBase* o : objs)
            sel()->Append(o);
        // The scene's selection signal refills the buffer in the scene's
        // order; put the order of the call back.
        sel()->m_listObject = objs;
    }

    // A rectangle of w x h mm centred at (cx, cy), added to the scene and
    // selected alone.
    CObjVector* addRect(float w, float h, float cx, float cy)
    {
        CObjVector* obj = doc.createObjVector();
        obj->AppendRectangle(w, h, cx, cy);
        doc.addObjItem(obj);
        return obj;
    }

    static NM_RECT box(CObjBase* obj)
    {
        NM_RECT r;
        obj->GetBoundingBox(r);
        return r;
    }

    static QPointF centre(CObjBase* obj)
    {
        float x = 0;
        float y = 0;
        obj->GetCenterPos(x, y);
        return QPointF(x, y);
    }

    static CObjBase* objectAt(const QVariant& v)
    {
        return reinterpret_cast<CObjBase*>(quintptr(v.toULongLong()));
    }

    TestAppFolder app;
    std::unique_ptr<AppContext> context;
    ParamManage& params;
    Document& doc;
    EditObjectView* view;
    QList<QVariantMap> maps;
    QList<QList<QVariantMap>> lists;
};
