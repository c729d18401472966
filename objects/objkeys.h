#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// Keys shared by the objects, the property pages, the undo maps and the
// document file. Spelled exactly as stored.
namespace ObjKey {

// Common property keys, in the order CObjBase::setProperty applies them.
inline constexpr char FillMode[] = "FillMode";
inline constexpr char FillType[] = "FillType";
inline constexpr char FillPadding[] = "FillPadding";
inline constexpr char FillSpace[] = "FillSpace";
inline constexpr char FillAngle[] = "FillAngle";
inline constexpr char KeepAspectRatio[] = "KeepAspectRatio";
inline constexpr char ObjectWidth[] = "ObjectWidth";
inline constexpr char ObjectHeight[] = "ObjectHeight";
inline constexpr char ObjectName[] = "ObjectName";
inline constexpr char MarkPenNumber[] = "MarkPenNumber";
inline constexpr char ObjectMirrorX[] = "ObjectMirrorX";
inline constexpr char ObjectMirrorY[] = "ObjectMirrorY";
inline constexpr char ObjectRotate[] = "ObjectRotate";
inline constexpr char ObjectMarkParam[] = "ObjectMarkParam";
inline constexpr char Type3D[] = "3DType";
inline constexpr char LayerNum3D[] = "3DLayerNum";
inline constexpr char DotPitch3D[] = "3DDotPitch";
inline constexpr char ObjLockXYZ3D[] = "3DObjLockXYZ";
inline constexpr char ObjXLen3D[] = "3DObjXLen";
inline constexpr char ObjYLen3D[] = "3DObjYLen";
inline constexpr char ObjZLen3D[] = "3DObjZLen";
inline constexpr char ObjZOffset3D[] = "3DObjZOffset";
inline constexpr char AngleStep3D[] = "3DAngleStep";
// Process-wide: kept in GlobalCfg, the same for every object.
inline constexpr char MatIOR3D[] = "3DMatIOR";
inline constexpr char MatZLen3D[] = "3DMatZLen";
inline constexpr char Image3DReverse[] = "Image3DReverse";
inline constexpr char MotorTray3D[] = "3DMotorTray";
// Read-only: the object's own address as qulonglong.
inline constexpr char ObjectSelfPtr[] = "ObjectSelfPtr";

} // namespace ObjKey

// "FillMode" bits.
namespace FillModeBit {
inline constexpr int Outline = 1;
inline constexpr int Hatch = 2;
inline constexpr int OutlineFirst = 16;
} // namespace FillModeBit

// "FillType" values.
namespace FillTypeValue {
inline constexpr int OneWay = 1;
inline constexpr int Serpentine = 2;
inline constexpr int Rings = 4;
} // namespace FillTypeValue

// Keys and labels of the marking-data maps handed to the job builders.
namespace DataKey {
inline constexpr char DataOutline[] = "DataOutline";
inline constexpr char DataOutlineType[] = "DataOutlineType";
inline constexpr char DataFill[] = "DataFill";
inline constexpr char DataFillType[] = "DataFillType";
inline constexpr char DataAll[] = "DEF_DATA_ALL";
inline constexpr char AsyncDataIsEnd[] = "AsyncDataIsEnd";
inline constexpr char ImageFinalMode[] = "ImageFinalMode";
inline constexpr char ImageByteScal[] = "ImageByteScal";
inline constexpr char DataImgVirtualAlpha[] = "DataImgVirtualAlpha";

// Labels of "DataFillType" / "DataOutlineType".
inline constexpr char TypeNull[] = "NULL";
inline constexpr char TypePainterPath[] = "QPainterPath";
inline constexpr char TypePainterPathList[] = "QPainterPathList";
inline constexpr char TypePolygonList[] = "QPolygonList";
inline constexpr char TypeImage[] = "QImage";
inline constexpr char Type3DPointCloud[] = "3DPointCloud";
} // namespace DataKey

// Group lists of the undo maps.
namespace GroupKey {
inline constexpr char GroupNewGroupList[] = "GroupNewGroupList";
inline constexpr char GroupDelGroupList[] = "GroupDelGroupList";
inline constexpr char MetaTypeName[] = "OneGroup";
} // namespace GroupKey

// One of the key constants above (or of kindkeys.h) as a QString, made once
// per constant: a property-map lookup would otherwise build a QString from
// the characters every time. Only for constants with static storage: the
// cache is keyed by the address.
const QString& keyString(const char* key);

// The value under one of the key constants, or null: one lookup where
// contains() then value() would take two.
inline const QVariant* findKey(const QMap<QString, QVariant>& map, const char* key)
{
    const auto it = map.constFind(keyString(key));
    return it == map.constEnd() ? nullptr : &it.value();
}
