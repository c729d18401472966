#pragma once

#include <array>
#include <cstdint>

// The panel's display driver as the screen saver needs it: one request with
// its argument block, the device opened and closed around it.
class BacklightDevice
{
public:
    using Args = std::array<std::uint64_t, 3>;

    virtual ~BacklightDevice();

    // false when the device cannot be opened.
    virtual bool request(unsigned long request, const Args& args) = 0;
};
