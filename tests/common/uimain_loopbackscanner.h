#pragma once

#include <QStringList>

#include <functional>

class DevScanner;
class EditObjectView;

// Gives the facade a discovery that stays on loopback: its socket on an
// ephemeral port of 127.0.0.1, its broadcast sent to 127.0.0.1 at
// discoveryPort (a simulated machine's responder; 0 until one is set), and
// the serial candidates from `ports` instead of the USB vendor id. The facade
// owns the scanner; it is returned for setTargetPort later.
DevScanner* useLoopbackScanner(EditObjectView* facade, std::function<QStringList()> ports, quint16 discoveryPort = 0);
