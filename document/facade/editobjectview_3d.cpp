#include "document/facade/editobjectview.h"

#include <QApplication>

#include <exception>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/waitdialog.h"
#include "document/model/document.h"
#include "objects/cobj3d.h"
#include "objects/kindkeys.h"
#include "objects/longstep.h"
#include "objects/selectbuffer.h"

// 3D model import: one CObj3D centred on the field, one OBJ_NEW undo map.

namespace {
// The wait dialog stays up at least this long so that it does not flicker.
constexpr int kModelWaitMs = 500;
} // namespace

void EditObjectView::initLongSteps()
{
    LongStep::setRunner(&EditObjectView::runLongStep);
}

void EditObjectView::import3DFile(QString path, bool clearFirst)
{
    // Read before anything changes: a file that is no model must cost the
    // document nothing, not its objects, nor a name, nor an undo step.
    // Read on the wait dialog's worker: a large model takes seconds, and the
    // window keeps answering meanwhile.
    MeshModel mesh;
    QString why;
    bool read = false;
    {
        WaitDialog dialog(
            [&] {
                try {
                    read = CObj3D::readModel(path, mesh, &why);
                } catch (const std::exception& e) {
                    // A failed allocation for a large model, say.
                    read = false;
                    why = QString::fromLocal8Bit(e.what());
                }
            },
            kModelWaitMs,
                          QApplication::activeWindow());
        dialog.exec();
    }
    // Emptied by a success too, so that no earlier reason is shown later.
    GlobalCfg::setErrReason(read ? QString() : why);
    if (!read) {
        emit devErrorChanged(DevFault::Program, DevFault::ImportFailed);
        return;
    }
    QVariantList objs;
    QVariantList positions;
    if (clearFirst)
        m_pDocument->clear();
    if (CObj3D* obj = m_pDocument->createObj3D()) {
        ParamManage* pm = m_pParamManage ? m_pParamManage : ParamManage::getParamManage();
        bool savePcd = false;
        if (pm) {
            // The access code is a setting of its own; the user's entry must
            // match it exactly, letter case included.
            const QString code = pm->readParamOrDefault(QLatin1String(SettingKeys::SysMagicCode)).toString();
            const QString entered = pm->readParam(QLatin1String(SettingKeys::SysMagic)).toString();
            savePcd = !entered.isEmpty() && entered == code;
        }
        obj->setSavePCD(savePcd);
        obj->takeModel(path, std::move(mesh));
        m_pDocument->addObjItem(obj);
        SelectBuffer* sel = m_pDocument->getSelectBuffer();
        float cx = 0, cy = 0;
        sel->GetCenterPos(cx, cy);
        sel->Offset(-cx, -cy);
        emit m_pDocument->selChanged();
        obj->update();
        objs.append(QVariant::fromValue<qint64>(qint64(reinterpret_cast<quintptr>(obj))));
        positions.append(QVariant(obj->pos()));
    }
    updateShow();
    if (objs.isEmpty())
        return;
    QVariantMap map;
    map.insert(QStringLiteral("CmdType"), 0); // OBJ_NEW
    map.insert(QStringLiteral("CommonObjList"), objs);
    map.insert(QStringLiteral("CommonObjOldPosList"), positions);
    emit cmdObjSignal(map);
}

QList<CObjBase*> EditObjectView::take3DTrialCopies()
{
    QList<CObjBase*> copies;
    for (CObjBase* obj : m_pDocument->getSelectBuffer()->GetObjList()) {
        if (obj->getType() == CObjBase::TYPE_3D) {
            if (CObjBase* copy = obj->cloneObj(nullptr))
                copies.append(copy);
        }
    }
    return copies;
}

void EditObjectView::run3DTrial(const QList<CObjBase*>& copies)
{
    for (CObjBase* copy : copies) {
        // The object runs its whole generation on this key and drops the batches.
        QVariantMap map;
        map.insert(QLatin1String(KindKey::Obj3DTest), QStringLiteral("3DTest"));
        copy->setProperty(map, true);
    }
}
