/*
 * Collects what a JobBuilder needs from a live document and the global configuration. snapshotOf()
 * reads the document, fieldSettings() the configuration, and builderFor() joins the two.
 */
#include "jobs_builderfixture.h"

#include <QGraphicsScene>

#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "jobs/pens/penfiles.h"
#include "objects/selectbuffer.h"

JobSnapshot snapshotOf(Document& doc)
{
    JobSnapshot snap;
    // The list holds pointers to the scene's items, so the document must outlive the snapshot and
    // its builder.
    snap.sceneItems = doc.getScene()->items(Qt::DescendingOrder);
    // Needs both the document's flag and a selection; with the flag set but nothing selected, the
    // job is not limited.
    snap.selectedOnly = doc.getSelMark() && doc.getSelectBuffer()->GetCount() > 0;
    snap.realWidth = doc.m_fRealWidth;
    snap.realHeight = doc.m_fRealHeight;
    snap.devWidth = doc.m_fDevWidth;
    snap.devHeight = doc.m_fDevHeight;
    snap.virWidth = doc.m_fVirWidth;
    snap.virHeight = doc.m_fVirHeight;
    snap.useType = doc.m_nUseType;
    for (int pen = 0; pen < JobSnapshot::PEN_COUNT; ++pen)
        snap.pens[pen] = doc.getPenParam(pen);
    return snap;
}

JobSettings fieldSettings()
{
    const GlobalCfg& cfg = *GlobalCfg::getInstance();
    JobSettings s;
    s.minMarkDistance = cfg.m_fMinMarkDistance;
    s.screenVirWidth = cfg.m_nScreenVirWidth;
    s.grayMax = cfg.m_nGrayMax;
    s.motorCurZAxis = cfg.motorCurZAxis();
    s.motor3DDstZ = cfg.motor3DDstZ();
    // What a laser kind without a pen file gives: the reader defaults.
    s.defaultPen = PenFiles::defaults();
    return s;
}

JobBuilder builderFor(Document& doc, const JobSettings& settings)
{
    return JobBuilder(snapshotOf(doc), settings);
}

JobBuilder movingBuilderFor(Document& doc)
{
    // Must come before the snapshot, so that the builder sees the normalised objects.
    JobBuilder::setFlyChanged(doc.getScene()->items(Qt::DescendingOrder));
    return builderFor(doc);
}
