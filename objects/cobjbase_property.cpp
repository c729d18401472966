#include "objects/cobjbase.h"

#include "app/services/globalcfg.h"
#include "objects/objkeys.h"

namespace {

// A size, angle or length under key, or null when absent or not a finite
// number: such a value would carry NaN into the geometry and the job, so the
// old value stays.
const QVariant* findFinite(const QVariantMap& map, const char* key)
{
    const QVariant* v = findKey(map, key);
    return v && qIsFinite(v->toDouble()) ? v : nullptr;
}

} // namespace

void CObjBase::setProperty(QVariantMap& map, bool)
{
    using namespace ObjKey;
    if (const QVariant* v = findKey(map, FillMode))
        m_nFillMode = v->toInt();
    if (const QVariant* v = findKey(map, FillType))
        m_fillInfo.nType = qint64(v->toInt());
    if (const QVariant* v = findFinite(map, FillPadding))
        m_fillInfo.fPadding = v->toFloat();
    if (map.contains(keyString(FillSpace))) {
        // A spacing of 0 or below (or one that does not convert) would make the
        // hatch divide by zero and the rings never end: the old value stays.
        const float space = map.value(keyString(FillSpace)).toFloat();
        if (isUsableFillSpace(space))
            m_fillInfo.fSpace = space;
    }
    if (const QVariant* v = findFinite(map, FillAngle))
        m_fillInfo.fAngle = v->toFloat();
    if (const QVariant* v = findKey(map, KeepAspectRatio))
        m_bKeepAspectRatio = v->toBool();
    if (const QVariant* v = findFinite(map, ObjectWidth))
        m_fObjectWidth = v->toFloat();
    if (const QVariant* v = findFinite(map, ObjectHeight))
        m_fObjectHeight = v->toFloat();
    // "ObjectName" is ignored: the name changes only through setObjectName.
    if (const QVariant* v = findKey(map, MarkPenNumber))
        m_nPenNumber = v->toInt();
    if (const QVariant* v = findKey(map, ObjectMirrorX))
        m_bMirrorX = v->toBool();
    if (const QVariant* v = findKey(map, ObjectMirrorY))
        m_bMirrorY = v->toBool();
    if (const QVariant* v = findFinite(map, ObjectRotate))
        m_fRotate = v->toFloat();
    if (const QVariant* v = findKey(map, ObjectMarkParam))
        m_mapMarkProperty = v->toMap();
    if (const QVariant* v = findKey(map, Type3D))
        m_n3DType = v->toInt();
    if (const QVariant* v = findKey(map, LayerNum3D))
        m_n3DLayerNum = v->toInt();
    if (const QVariant* v = findFinite(map, DotPitch3D))
        m_d3DDotPitch = v->toDouble();
    if (const QVariant* v = findKey(map, ObjLockXYZ3D))
        m_b3DObjLockXYZ = v->toBool();
    if (const QVariant* v = findFinite(map, ObjXLen3D))
        m_d3DObjXLen = v->toDouble();
    if (const QVariant* v = findFinite(map, ObjYLen3D))
        m_d3DObjYLen = v->toDouble();
    if (const QVariant* v = findFinite(map, ObjZLen3D))
        m_d3DObjZLen = v->toDouble();
    if (const QVariant* v = findFinite(map, ObjZOffset3D))
        m_d3DObjZOffset = v->toDouble();
    if (const QVariant* v = findFinite(map, AngleStep3D))
        m_d3DAngleStep = v->toDouble();

    // Material values are one setting for the whole process.
    GlobalCfg* cfg = GlobalCfg::getInstance();
    if (const QVariant* v = findFinite(map, MatIOR3D))
        cfg->m_f3DMatIOR = v->toDouble();
    if (const QVariant* v = findFinite(map, MatZLen3D))
        cfg->m_f3DMatZLen = v->toDouble();
    if (const QVariant* v = findKey(map, Image3DReverse))
        cfg->m_b3DReverse = v->toBool();
    if (const QVariant* v = findKey(map, MotorTray3D))
        cfg->m_b3DMotorTray = v->toBool();
}

QVariantMap CObjBase::getProperty()
{
    using namespace ObjKey;
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    // The keys' strings made once, not for every map: a paste of many
    // objects asks each of them for its map.
    QVariantMap map;
    map.insert(keyString(FillMode), m_nFillMode);
    map.insert(keyString(FillType), int(m_fillInfo.nType));
    map.insert(keyString(FillPadding), m_fillInfo.fPadding);
    map.insert(keyString(FillSpace), m_fillInfo.fSpace);
    map.insert(keyString(FillAngle), m_fillInfo.fAngle);
    map.insert(keyString(KeepAspectRatio), m_bKeepAspectRatio);
    map.insert(keyString(ObjectWidth), m_fObjectWidth);
    map.insert(keyString(ObjectHeight), m_fObjectHeight);
    map.insert(keyString(MarkPenNumber), m_nPenNumber);
    map.insert(keyString(ObjectMirrorX), m_bMirrorX);
    map.insert(keyString(ObjectMirrorY), m_bMirrorY);
    map.insert(keyString(ObjectRotate), m_fRotate);
    map.insert(keyString(ObjectMarkParam), m_mapMarkProperty);
    map.insert(keyString(Type3D), m_n3DType);
    map.insert(keyString(LayerNum3D), m_n3DLayerNum);
    map.insert(keyString(DotPitch3D), m_d3DDotPitch);
    map.insert(keyString(ObjLockXYZ3D), m_b3DObjLockXYZ);
    map.insert(keyString(ObjXLen3D), m_d3DObjXLen);
    map.insert(keyString(ObjYLen3D), m_d3DObjYLen);
    map.insert(keyString(ObjZLen3D), m_d3DObjZLen);
    map.insert(keyString(ObjZOffset3D), m_d3DObjZOffset);
    map.insert(keyString(AngleStep3D), m_d3DAngleStep);
    map.insert(keyString(MatIOR3D), cfg->m_f3DMatIOR);
    map.insert(keyString(MatZLen3D), cfg->m_f3DMatZLen);
    map.insert(keyString(Image3DReverse), cfg->m_b3DReverse);
    map.insert(keyString(MotorTray3D), cfg->m_b3DMotorTray);
    map.insert(keyString(ObjectSelfPtr), QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(this)));
    return map;
}
