#pragma once

// How the link reaches the machine: the values of "MAIN/connectType" and of
// SerialControl's COMMNI_* types.
namespace ConnectType {
enum Type : int {
    AccessPoint = 1, // TCP to the machine's own Wi-Fi access point
    UsbSerial = 2,
    Network = 3,     // TCP to the machine's address on the local network
};

// The link type a stored "MAIN/connectType" selects: 3 stays the network,
// anything else is USB serial.
inline int fromSetting(int stored)
{
    return stored == Network ? Network : UsbSerial;
}
} // namespace ConnectType
