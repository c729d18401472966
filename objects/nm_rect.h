#pragma once

// A bounding box in device millimetres: origin at the field centre, Y up, so a
// real box has fTop >= fBottom and fRight >= fLeft.
struct NM_RECT
{
    float fLeft = 0.0f;
    float fTop = 0.0f;
    float fRight = 0.0f;
    float fBottom = 0.0f;
};
