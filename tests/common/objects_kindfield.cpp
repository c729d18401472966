#include "objects_kindfield.h"

#include "app/services/globalcfg.h"
#include "objects/cobjbase.h"

void initField(int lensMm)
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    if (cfg->m_nDevWidth != lensMm || cfg->m_nScreenVirWidth != 65535 || cfg->m_nScreenRealWidth != 10 * lensMm)
        cfg->Init(lensMm, lensMm, 10 * lensMm, 10 * lensMm);
}

void putOnField(CObjBase* obj, int lensMm)
{
    initField(lensMm);
    obj->setDevSize(lensMm, lensMm);
    obj->setVirSize(65535, 65535);
    obj->setRealSize(10.0f * lensMm, 10.0f * lensMm);
}
