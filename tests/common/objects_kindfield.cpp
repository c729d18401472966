/*
 * Sets up the square field that test objects are measured on, in GlobalCfg and in the object
 * itself, with the same numbers in both. greyRelief builds a ready relief on top of that, always
 * on the default field.
 */
#include "objects_kindfield.h"

#include "app/services/globalcfg.h"
#include "objects/cobjbase.h"
#include "objects/cobjimageoutline.h"

#include <QImage>

void initField(int lensMm)
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    // Init runs only when a width differs, so repeated calls for one lens leave the configuration
    // alone.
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

CObjImageOutline* greyRelief(int width, int height, double dotPitch, double depth)
{
    auto* relief = new CObjImageOutline;
    putOnField(relief);
    QImage img(width, height, QImage::Format_Grayscale8);
    img.fill(128);
    relief->m_imgOutline = img;
    relief->m_fByteScal = 0.1f;
    relief->m_n3DType = 4;
    relief->m_d3DDotPitch = dotPitch;
    relief->m_d3DObjZLen = depth;
    return relief;
}
