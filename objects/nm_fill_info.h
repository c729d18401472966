#pragma once

#include <QtGlobal>

// Hatch parameters of one object.
struct NM_FILL_INFO
{
    float fSpace = 0.03f;  // line and ring spacing, millimetres
    float fPadding = 0.0f; // inward offset before hatching, virtual units
    float fAngle = 0.0f;   // hatch direction, degrees; 0 runs along virtual X
    qint64 nType = 2;      // 1 one direction, 2 serpentine, 4 concentric rings
};
