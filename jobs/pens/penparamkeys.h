#pragma once

// Keys of a pen's parameter map (and of an object's own map), as stored.
namespace PenKey {
inline constexpr char MarkSpeed[] = "markSpeed";         // mm/s
inline constexpr char IsSpeedPercent[] = "isSpeedPercent"; // markSpeed in per cent of the maximum
inline constexpr char PulseWidth[] = "pulseWidth";
inline constexpr char LaserOnDelay[] = "laserOnDelay";   // µs
inline constexpr char LaserOffDelay[] = "laserOffDelay"; // µs
inline constexpr char MarkEndDelay[] = "markEndDelay";   // µs
inline constexpr char MarkPoint[] = "markPoint";         // µs, dot time
inline constexpr char JumpDelay[] = "jumpDelay";         // µs
inline constexpr char PolygonDelay[] = "polygonDelay";   // µs
inline constexpr char MarkCount[] = "markCount";
inline constexpr char JumpSpeed[] = "jumpSpeed";         // mm/s, integer
inline constexpr char Freq[] = "freq";                   // kHz
inline constexpr char Power[] = "power";                 // per cent
} // namespace PenKey
