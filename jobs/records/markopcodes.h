#pragma once

// Opcodes of the marking records the machine executes. Each record is five
// bytes on the wire: opcode, high half (big-endian 16 bit), low half.
namespace MarkOp {
enum : int {
    Dot = 0,             // go to (x, y) and fire for the dot time
    MarkTo = 1,          // laser on, straight to (x, y)
    JumpTo = 2,          // laser off, move to (x, y)
    Frequency = 3,       // Hz
    Power = 4,           // tenths of a per cent
    MarkSpeed = 5,       // virtual units per second
    PulseWidth = 6,
    JumpSpeed = 7,       // virtual units per second
    LaserOnDelay = 8,    // microseconds
    LaserOffDelay = 9,
    JumpDelay = 10,
    PolygonDelay = 11,
    MarkEndDelay = 12,
    DotTime = 14,
    RepeatCount = 15,
    Corner = 16,         // the next mark starts at a direction change > 20 degrees
    PreviewFrequency = 17,
    PreviewPower = 18,
    PreviewSpeed = 19,
    ZSpeed = 21,
    AxisMove = 23,       // extension axis, signed pulses
    WindowIndex = 25,
    TextRightEdge = 26,
    AxisDelay = 27,
    AxisSegmentLength = 28,
    ObjectBegin = 29,
    ObjectEnd = 30,
    BreakOverlapTwice = 31,
    BreakConstant = 32,  // 100000
    BreakOverlapNegative = 33,
    RasterTravel = 34,
    GreyBlockBegin = 40,
    GreyBlockEnd = 41,   // both halves 0xFFFF
    ZStepPerLayer = 42,
    LayerCount = 43,
    ZMoveRelative = 44,
    InnerObjectBegin = 45,
    InnerObjectEnd = 46, // both halves 0xFFFF
    EndOfData = 255
};
}

// Size of one record on the wire.
constexpr int kMarkDataWireSize = 5;
