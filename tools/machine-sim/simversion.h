#pragma once

namespace SimVersion {
// Version the simulated machine reports as its firmware.
constexpr const char* kFirmwareVersion = "SIM-1.0.0";
}
