#pragma once

#include <QByteArray>
#include <QString>

#include "app/services/backlightdevice.h"

// The Linux display driver behind a device file ("/dev/disp" on the panel).
class DispBacklightDevice : public BacklightDevice
{
public:
    explicit DispBacklightDevice(const QString& path);

    bool request(unsigned long request, const Args& args) override;

private:
    QByteArray m_path;
};
