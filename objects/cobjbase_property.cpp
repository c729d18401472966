#include "objects/cobjbase.h"

#include "app/globalcfg.h"
#include "objects/objkeys.h"

void CObjBase::setProperty(QVariantMap& map, bool)
{
    using namespace ObjKey;
    if (map.contains(FillMode))
        m_nFillMode = map.value(FillMode).toInt();
    if (map.contains(FillType))
        m_fillInfo.nType = qint64(map.value(FillType).toInt());
    if (map.contains(FillPadding))
        m_fillInfo.fPadding = map.value(FillPadding).toFloat();
    if (map.contains(FillSpace)) {
        // A spacing of 0 or below (or one that does not convert) would make the
        // hatch divide by zero and the rings never end: the old value stays.
        const float space = map.value(FillSpace).toFloat();
        if (isUsableFillSpace(space))
            m_fillInfo.fSpace = space;
    }
    if (map.contains(FillAngle))
        m_fillInfo.fAngle = map.value(FillAngle).toFloat();
    if (map.contains(KeepAspectRatio))
        m_bKeepAspectRatio = map.value(KeepAspectRatio).toBool();
    if (map.contains(ObjectWidth))
        m_fObjectWidth = map.value(ObjectWidth).toFloat();
    if (map.contains(ObjectHeight))
        m_fObjectHeight = map.value(ObjectHeight).toFloat();
    // "ObjectName" is ignored: the name changes only through setObjectName.
    if (map.contains(MarkPenNumber))
        m_nPenNumber = map.value(MarkPenNumber).toInt();
    if (map.contains(ObjectMirrorX))
        m_bMirrorX = map.value(ObjectMirrorX).toBool();
    if (map.contains(ObjectMirrorY))
        m_bMirrorY = map.value(ObjectMirrorY).toBool();
    if (map.contains(ObjectRotate))
        m_fRotate = map.value(ObjectRotate).toFloat();
    if (map.contains(ObjectMarkParam))
        m_mapMarkProperty = map.value(ObjectMarkParam).toMap();
    if (map.contains(Type3D))
        m_n3DType = map.value(Type3D).toInt();
    if (map.contains(LayerNum3D))
        m_n3DLayerNum = map.value(LayerNum3D).toInt();
    if (map.contains(DotPitch3D))
        m_d3DDotPitch = map.value(DotPitch3D).toDouble();
    if (map.contains(ObjLockXYZ3D))
        m_b3DObjLockXYZ = map.value(ObjLockXYZ3D).toBool();
    if (map.contains(ObjXLen3D))
        m_d3DObjXLen = map.value(ObjXLen3D).toDouble();
    if (map.contains(ObjYLen3D))
        m_d3DObjYLen = map.value(ObjYLen3D).toDouble();
    if (map.contains(ObjZLen3D))
        m_d3DObjZLen = map.value(ObjZLen3D).toDouble();
    if (map.contains(ObjZOffset3D))
        m_d3DObjZOffset = map.value(ObjZOffset3D).toDouble();
    if (map.contains(AngleStep3D))
        m_d3DAngleStep = map.value(AngleStep3D).toDouble();

    // Material values are one setting for the whole process.
    GlobalCfg* cfg = GlobalCfg::getInstance();
    if (map.contains(MatIOR3D))
        cfg->m_f3DMatIOR = map.value(MatIOR3D).toDouble();
    if (map.contains(MatZLen3D))
        cfg->m_f3DMatZLen = map.value(MatZLen3D).toDouble();
    if (map.contains(Image3DReverse))
        cfg->m_b3DReverse = map.value(Image3DReverse).toBool();
    if (map.contains(MotorTray3D))
        cfg->m_b3DMotorTray = map.value(MotorTray3D).toBool();
}

QVariantMap CObjBase::getProperty()
{
    using namespace ObjKey;
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    QVariantMap map;
    map.insert(FillMode, m_nFillMode);
    map.insert(FillType, int(m_fillInfo.nType));
    map.insert(FillPadding, m_fillInfo.fPadding);
    map.insert(FillSpace, m_fillInfo.fSpace);
    map.insert(FillAngle, m_fillInfo.fAngle);
    map.insert(KeepAspectRatio, m_bKeepAspectRatio);
    map.insert(ObjectWidth, m_fObjectWidth);
    map.insert(ObjectHeight, m_fObjectHeight);
    map.insert(MarkPenNumber, m_nPenNumber);
    map.insert(ObjectMirrorX, m_bMirrorX);
    map.insert(ObjectMirrorY, m_bMirrorY);
    map.insert(ObjectRotate, m_fRotate);
    map.insert(ObjectMarkParam, m_mapMarkProperty);
    map.insert(Type3D, m_n3DType);
    map.insert(LayerNum3D, m_n3DLayerNum);
    map.insert(DotPitch3D, m_d3DDotPitch);
    map.insert(ObjLockXYZ3D, m_b3DObjLockXYZ);
    map.insert(ObjXLen3D, m_d3DObjXLen);
    map.insert(ObjYLen3D, m_d3DObjYLen);
    map.insert(ObjZLen3D, m_d3DObjZLen);
    map.insert(ObjZOffset3D, m_d3DObjZOffset);
    map.insert(AngleStep3D, m_d3DAngleStep);
    map.insert(MatIOR3D, cfg->m_f3DMatIOR);
    map.insert(MatZLen3D, cfg->m_f3DMatZLen);
    map.insert(Image3DReverse, cfg->m_b3DReverse);
    map.insert(MotorTray3D, cfg->m_b3DMotorTray);
    map.insert(ObjectSelfPtr, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(this)));
    return map;
}
