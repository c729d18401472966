#include "objects/cobjbase.h"

#include "app/globalcfg.h"
#include "objects/objkeys.h"

void CObjBase::setProperty(QVariantMap& map, bool)
{
    using namespace ObjKey;
    if (map.contains(keyString(FillMode)))
        m_nFillMode = map.value(keyString(FillMode)).toInt();
    if (map.contains(keyString(FillType)))
        m_fillInfo.nType = qint64(map.value(keyString(FillType)).toInt());
    if (map.contains(keyString(FillPadding)))
        m_fillInfo.fPadding = map.value(keyString(FillPadding)).toFloat();
    if (map.contains(keyString(FillSpace))) {
        // A spacing of 0 or below (or one that does not convert) would make the
        // hatch divide by zero and the rings never end: the old value stays.
        const float space = map.value(keyString(FillSpace)).toFloat();
        if (isUsableFillSpace(space))
            m_fillInfo.fSpace = space;
    }
    if (map.contains(keyString(FillAngle)))
        m_fillInfo.fAngle = map.value(keyString(FillAngle)).toFloat();
    if (map.contains(keyString(KeepAspectRatio)))
        m_bKeepAspectRatio = map.value(keyString(KeepAspectRatio)).toBool();
    if (map.contains(keyString(ObjectWidth)))
        m_fObjectWidth = map.value(keyString(ObjectWidth)).toFloat();
    if (map.contains(keyString(ObjectHeight)))
        m_fObjectHeight = map.value(keyString(ObjectHeight)).toFloat();
    // "ObjectName" is ignored: the name changes only through setObjectName.
    if (map.contains(keyString(MarkPenNumber)))
        m_nPenNumber = map.value(keyString(MarkPenNumber)).toInt();
    if (map.contains(keyString(ObjectMirrorX)))
        m_bMirrorX = map.value(keyString(ObjectMirrorX)).toBool();
    if (map.contains(keyString(ObjectMirrorY)))
        m_bMirrorY = map.value(keyString(ObjectMirrorY)).toBool();
    if (map.contains(keyString(ObjectRotate)))
        m_fRotate = map.value(keyString(ObjectRotate)).toFloat();
    if (map.contains(keyString(ObjectMarkParam)))
        m_mapMarkProperty = map.value(keyString(ObjectMarkParam)).toMap();
    if (map.contains(keyString(Type3D)))
        m_n3DType = map.value(keyString(Type3D)).toInt();
    if (map.contains(keyString(LayerNum3D)))
        m_n3DLayerNum = map.value(keyString(LayerNum3D)).toInt();
    if (map.contains(keyString(DotPitch3D)))
        m_d3DDotPitch = map.value(keyString(DotPitch3D)).toDouble();
    if (map.contains(keyString(ObjLockXYZ3D)))
        m_b3DObjLockXYZ = map.value(keyString(ObjLockXYZ3D)).toBool();
    if (map.contains(keyString(ObjXLen3D)))
        m_d3DObjXLen = map.value(keyString(ObjXLen3D)).toDouble();
    if (map.contains(keyString(ObjYLen3D)))
        m_d3DObjYLen = map.value(keyString(ObjYLen3D)).toDouble();
    if (map.contains(keyString(ObjZLen3D)))
        m_d3DObjZLen = map.value(keyString(ObjZLen3D)).toDouble();
    if (map.contains(keyString(ObjZOffset3D)))
        m_d3DObjZOffset = map.value(keyString(ObjZOffset3D)).toDouble();
    if (map.contains(keyString(AngleStep3D)))
        m_d3DAngleStep = map.value(keyString(AngleStep3D)).toDouble();

    // Material values are one setting for the whole process.
    GlobalCfg* cfg = GlobalCfg::getInstance();
    if (map.contains(keyString(MatIOR3D)))
        cfg->m_f3DMatIOR = map.value(keyString(MatIOR3D)).toDouble();
    if (map.contains(keyString(MatZLen3D)))
        cfg->m_f3DMatZLen = map.value(keyString(MatZLen3D)).toDouble();
    if (map.contains(keyString(Image3DReverse)))
        cfg->m_b3DReverse = map.value(keyString(Image3DReverse)).toBool();
    if (map.contains(keyString(MotorTray3D)))
        cfg->m_b3DMotorTray = map.value(keyString(MotorTray3D)).toBool();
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
