/*
 * Builds the settings object on first request.
 */
#include "import/dxf/dxfcfg.h"

DxfCfg* DxfCfg::getInstance()
{
    // Concurrent first calls still construct it once.
    static DxfCfg instance;
    return &instance;
}
