#pragma once

#include <QDataStream>

// The ".bwf" document file: a QDataStream (big-endian, doubles) of the header
// map, the name counter, 8 pen maps, the object records topmost first and the
// group records. Byte layout: docs/bwf-format.md.
namespace BwfFormat {

// The stream version is not stored in the file; every reader uses this one.
inline constexpr int StreamVersion = QDataStream::Qt_5_12;
inline constexpr int PenCount = 8;

// Header keys.
inline constexpr char KeyDateTime[] = "dateTime";
inline constexpr char KeyMarkTime[] = "markTime";
inline constexpr char KeyWidth[] = "width";
inline constexpr char KeyHeight[] = "height";
inline constexpr char KeyMatIOR[] = "m_f3DMatIOR";
inline constexpr char KeyMatZLen[] = "m_f3DMatZLen";
inline constexpr char KeyReverse[] = "m_b3DReverse";
inline constexpr char KeyMotorTray[] = "m_b3DMotorTray";
inline constexpr char KeyGroup[] = "group";
inline constexpr char KeySaveTextPath[] = "SaveTextPath";
inline constexpr char KeyRawImage[] = "RawImage";
inline constexpr char KeyVarRules[] = "varRules";
// Our addition: per group the 0-based indices of its members among the object
// records, so that groups survive objects that share a name. Readers that do
// not know it fall back on the member names.
inline constexpr char KeyGroupIndex[] = "groupIndex";

inline constexpr char DefaultMarkTime[] = "00:00:02";
inline constexpr char DateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Our addition to a rectangle's property map: its edit transform (rotation,
// mirror), which its rebuild from the rectangle keys needs to keep the turn.
inline constexpr char KeyRectTransform[] = "VectorRectTransform";

// The 3D model name: the model's own file name, without ':', '/', '\', at
// most this many bytes in UTF-8 (the last whole characters kept).
inline constexpr int ModelNameMax = 255;
inline constexpr char ModelFolder[] = "temp/";

// Reader bounds against damaged files: nesting of variants, pixels of one
// image, objects of one file.
inline constexpr int MaxVariantDepth = 32;
inline constexpr qint64 MaxImagePixels = qint64(1) << 26;
inline constexpr int MaxImageSide = 32767;
inline constexpr int MaxObjects = 1000000;

} // namespace BwfFormat
