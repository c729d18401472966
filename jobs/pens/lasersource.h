#pragma once

#include <QtGlobal>

class ParamManage;

// The laser source settings as the machine is given them, read once from
// the settings store and each checked against the source's own fixed range
// (SettingsTable::limitOf): a value outside it is replaced, never sent.
// Stored in kHz and per cent; the wire carries Hz and tenths of a per cent.
struct LaserSource {
    int laserType = 0;
    bool knownType = false;   // 0-5: a source with limits of its own
    int previewFreqKHz = 0;   // red-light preview
    int previewPowerPercent = 0;
    int minFreqKHz = 0;       // of laserType; only when knownType
    int maxFreqKHz = 0;
    int maxPowerPercent = 0;

    quint32 previewFreqHz() const { return quint32(previewFreqKHz) * 1000u; }
    quint32 previewPowerTenths() const { return quint32(previewPowerPercent) * 10u; }

    static LaserSource fromSettings(const ParamManage& store);
    // The frequency range of one laser kind, kHz: its stored limits, each
    // checked; false for a kind without limits of its own.
    static bool freqRangeKHz(const ParamManage& store, int laserType, double& minKHz, double& maxKHz);
};
