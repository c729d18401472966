#pragma once

// Process-wide DXF import settings. Written on the GUI thread only (start-up,
// lens size change, settings page); the import reads them without a lock.
class DxfCfg
{
public:
    static DxfCfg* getInstance();

    // Chord tolerance, in virtual units, of the polygons that stand for arcs,
    // polyline bulges and hatch arc edges.
    float m_fArcTolerance = 20.0f;
    // Whether HATCH boundaries are imported (as records of their own).
    bool m_bHatchToPath = false;

private:
    DxfCfg() = default;
    DxfCfg(const DxfCfg&) = delete;
    DxfCfg& operator=(const DxfCfg&) = delete;
};
