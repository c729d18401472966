/*
 * Gives every caller the same process-wide instance.
 */
#include "import/dxfcfg.h"

DxfCfg* DxfCfg::getInstance()
{
    // Constructed on first call, once even when threads race.
    static DxfCfg instance;
    return &instance;
}
