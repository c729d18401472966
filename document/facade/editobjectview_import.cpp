#include "editobjectview.h"

#include <QApplication>
#include <QGraphicsScene>

#include <exception>

#include "app/services/globalcfg.h"
#include "app/widgets/waitdialog.h"
#include "document/model/document.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {
// The wait dialog stays up at least this long so that it does not flicker.
constexpr int kImportWaitMs = 500;

QVariantMap outlineOnlyMap()
{
    QVariantMap map;
    map[ObjKey::FillMode] = 1;
    map[ObjKey::FillType] = 1;
    return map;
}
} // namespace

OpResult EditObjectView::importVectorTask(QString path, CObjVector* obj)
{
    // Runs on the worker thread: touches the prepared object (not in the
    // scene yet), nothing else. The readers' reason is captured here and
    // returned; the GUI thread stores it.
    ErrReasonCapture capture;
    try {
        if (!obj->LoadFile(path, 0))
            return OpResult::failure(capture.reason());
        // A drawing with a point that is not a number has no place on the field.
        if (!obj->hasFiniteOutline())
            return OpResult::failure(tr("数值无效"));
        return OpResult::success();
    } catch (const std::exception& e) {
        return OpResult::failure(QString::fromLocal8Bit(e.what()));
    }
}

void EditObjectView::importVectorFile(QString path, bool clearFirst)
{
    QList<CObjBase*> made;
    if (clearFirst) {
        m_pDocument->clear();
        // Groups of the deleted objects must not outlive them.
        GroupManage::getInstance()->clear();
    }
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        OpResult loaded;
        {
            WaitDialog dialog([path, obj, &loaded] { loaded = importVectorTask(path, obj); }, kImportWaitMs,
                              QApplication::activeWindow());
            dialog.exec();
        }
        // Emptied by a success too, so that no earlier reason is shown later.
        GlobalCfg::setErrReason(loaded.reason);
        if (!loaded) {
            emit devErrorChanged(DevFault::Program, DevFault::ImportFailed);
            delete obj;
            return;
        }
        QVariantMap map = outlineOnlyMap();
        obj->setProperty(map, true);
        m_pDocument->addObjItem(obj);
        SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
        float cx = 0;
        float cy = 0;
        sb->GetCenterPos(cx, cy);
        sb->Offset(-cx, -cy);
        emit m_pDocument->selChanged();
        obj->update();
        made.append(obj);
    }
    repaint();
    if (!made.isEmpty())
        emit cmdObjSignal(newObjMap(made));
}

void EditObjectView::cloneVectorObjByOffset(double offset)
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;

    // Images and bar codes have no outline to offset; they leave the selection.
    QList<CObjBase*> skipped;
    const QList<CObjBase*> selection = sb->GetObjList();
    for (CObjBase* obj : selection) {
        if (obj->getType() == CObjBase::TYPE_IMAGE || obj->getType() == CObjBase::TYPE_BARCODE)
            skipped.append(obj);
    }
    GroupManage::getInstance()->setCanSelectGroup(false);
    for (CObjBase* obj : qAsConst(skipped)) {
        obj->setSelected(false);
        sb->Remove(obj);
    }
    GroupManage::getInstance()->setCanSelectGroup(true);

    if (sb->GetCount() == 0) {
        repaint();
        return;
    }

    float cx0 = 0;
    float cy0 = 0;
    sb->GetCenterPos(cx0, cy0);

    // Offset outlines in virtual units of the whole field.
    QList<QPainterPath> outlines;
    const QList<CObjBase*> sources = sb->GetObjList();
    for (CObjBase* obj : sources) {
        const QPointF shift(obj->pos().x() * obj->GetScreenReal2ScreenVirRatioX(),
                            obj->pos().y() * obj->GetScreenReal2ScreenVirRatioY());
        const QList<QPainterPath> paths = obj->getPathByOffset(offset);
        for (const QPainterPath& p : paths)
            outlines.append(p.translated(shift));
    }
    QPainterPath merged;
    for (const QPainterPath& p : qAsConst(outlines))
        merged = merged.united(p);
    if (merged.elementCount() == 0)
        return;

    CObjVector* copy = m_pDocument->createObjVector();
    if (!copy)
        return;
    QVariantMap map = outlineOnlyMap();
    copy->setProperty(map, true);
    copy->AppendPath(merged);
    m_pDocument->addObjItem(copy);

    float cx1 = 0;
    float cy1 = 0;
    sb->GetCenterPos(cx1, cy1);
    sb->Offset(cx0 - cx1, cy0 - cy1);
    repaint();
    emit cmdObjSignal(newObjMap({copy}));
}
