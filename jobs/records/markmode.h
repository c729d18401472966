#pragma once

// "MARK/markMode": how a job is marked. The machine takes the value as the
// first byte of the start and start-preview commands.
namespace MarkMode {
enum Mode : int {
    Single = 0,        // one pass
    Repeat = 1,        // marks again and again until stopped
    ExtensionAxis = 2, // a rotary axis turns the workpiece under the field
    Flying = 3,        // the workpiece passes on a line, tracked by its encoder
    OneDimMoving = 4,  // a linear axis carries a long workpiece along X
    DeepEngraving = 5, // layer after layer, Z stepping down between them
    RotaryFlying = 6,  // the rotary axis turns while the field marks window by window
};

// Modes whose documents may be longer than the field in X.
inline bool carriesLongX(int mode)
{
    return mode == ExtensionAxis || mode == Flying || mode == OneDimMoving || mode == RotaryFlying;
}
} // namespace MarkMode
