#pragma once

class JourneyMachine;
class mainframeless;

// The device panel's two roads to a simulated machine. The program's
// discovery is pointed at the machine over loopback (its network interfaces
// and USB port list are the platform's: the machine's responder and its
// pseudo-terminal stand in for them); everything else is the user's clicks.
namespace JourneyConnect {

// The connect button with network scanning on: the scan dialog lists the
// machine, it is picked and connected. True once the device panel shows it
// connected (the first device read done).
bool byNetwork(mainframeless& top, JourneyMachine& machine);
// The connect button with network scanning off: the panel's own USB scan
// finds the one machine (started with "--pty") and connects it.
bool byUsb(mainframeless& top, JourneyMachine& machine);
// The connected panel's button again: the machine is let go.
bool disconnect(mainframeless& top);
// The device panel shows a connected machine.
bool isConnected(mainframeless& top);

} // namespace JourneyConnect
