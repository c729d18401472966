#pragma once

// Keys and kinds of the undo maps that the editing operations emit and the
// undo command replays. Spelled exactly as the undo command reads them.
namespace UndoKey {

// "CmdType" values: the undo command's kinds.
inline constexpr int OBJ_NEW = 0;
inline constexpr int OBJ_DELETE = 1;
inline constexpr int OBJ_SET_PROPERTY = 2;
inline constexpr int OBJ_MOVE = 3;
inline constexpr int CMD_OBJ_SCALE = 4;
inline constexpr int CMD_OBJ_ROTATE = 5;
inline constexpr int CMD_OBJ_SET_PEN = 6;
inline constexpr int CMD_OBJ_ALIGN = 7;
inline constexpr int CMD_OBJ_GROUP = 8;
inline constexpr int CMD_OBJ_UNGROUP = 9;

// "SetPropertyObjType" of the fill setter, which changes every kind but images.
inline constexpr int FillObjType = 12;

inline constexpr char CmdTypeKey[] = "CmdType";
inline constexpr char CommonObjList[] = "CommonObjList";         // object addresses, qulonglong
inline constexpr char CommonObjOldPosList[] = "CommonObjOldPosList"; // item positions, scene units
inline constexpr char CommonObjNewPosList[] = "CommonObjNewPosList";
inline constexpr char SetPropertyObjType[] = "SetPropertyObjType";
inline constexpr char SetPropertyOffsetX[] = "SetPropertyOffsetX"; // mm
inline constexpr char SetPropertyOffsetY[] = "SetPropertyOffsetY";
inline constexpr char SetPropertyOldPropList[] = "SetPropertyOldPropList";
inline constexpr char SetPropertyNewPropList[] = "SetPropertyNewPropList";
inline constexpr char MoveOldPos[] = "MoveOldPos"; // selection centre, mm
inline constexpr char MoveNewPos[] = "MoveNewPos";
inline constexpr char ScaleScaleX[] = "ScaleScaleX";
inline constexpr char ScaleScaleY[] = "ScaleScaleY";
inline constexpr char ScaleRefX[] = "ScaleRefX"; // mm
inline constexpr char ScaleRefY[] = "ScaleRefY";
inline constexpr char RotateAngle[] = "RotateAngle"; // degrees
inline constexpr char RotateCenterX[] = "RotateCenterX"; // mm
inline constexpr char RotateCenterY[] = "RotateCenterY";
inline constexpr char RotateOffsetX[] = "RotateOffsetX";
inline constexpr char RotateOffsetY[] = "RotateOffsetY";
inline constexpr char SetPenOldPenList[] = "SetPenOldPenList";
inline constexpr char SetPenNewPen[] = "SetPenNewPen";

} // namespace UndoKey
