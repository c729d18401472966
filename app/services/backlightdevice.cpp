/*
 * Defines the interface's destructor out of line, anchoring its vtable here.
 */
#include "backlightdevice.h"

BacklightDevice::~BacklightDevice() = default;
