#pragma once

// "SYS/DefaultDevType": the kind of machine the program drives. Only the
// G-code value is told apart; every other value is the galvo machine.
namespace DevType {
enum Type {
    Galvo = 0,
    Gcode = 1,   // a GRBL machine, driven by G-code lines
};
} // namespace DevType
