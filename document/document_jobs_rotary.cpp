/*
 * Hands rotary moves to the shared windowed job builder.
 */
#include "document.h"

QList<MarkData> Document::buildRotateMoveData(float k, int n)
{
    return buildWindowedJob(WindowedJob::Rotary, k, n);
}
