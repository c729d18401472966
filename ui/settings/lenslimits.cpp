/*
 * Reads the current lens size and scale from the parameter store and derives each axis's largest
 * offset, which limitOffset() can apply to a spin box.
 */
#include "lenslimits.h"

#include <QDoubleSpinBox>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "jobs/params/paramblocks.h"

namespace LensLimits {

namespace {

double stored(const char* key)
{
    return ParamManage::getParamManage()->readParam(ParamBlocks::lensKey(QLatin1String(key))).toDouble();
}

} // namespace

double offsetLimit(int lensSizeMm, double scale)
{
    // A stored value that is not a number reads as 0, so the limit becomes 0 and limitOffset()
    // would pin a box to 0.
    if (lensSizeMm <= 0 || scale <= 0)
        return 0;
    return SettingsTable::lensOffsetLimit(lensSizeMm, scale).max;
}

double offsetLimitX()
{
    return offsetLimit(int(stored(SettingKeys::LensSize)), stored(SettingKeys::LensScaleX));
}

double offsetLimitY()
{
    return offsetLimit(int(stored(SettingKeys::LensSize)), stored(SettingKeys::LensScaleY));
}

void limitOffset(QDoubleSpinBox* box, double limit)
{
    box->setRange(-limit, limit);
}

} // namespace LensLimits
