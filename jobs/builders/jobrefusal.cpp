/*
 * Makes the translated texts for refused jobs.
 */
#include "jobrefusal.h"

#include <QCoreApplication>

QString JobRefusal::unplaceable()
{
    return QCoreApplication::translate("JobBuilder", "对象的坐标不是有限数值，无法定位，任务未发送");
}

QString JobRefusal::reliefPitch(double pitch)
{
    // A NaN pitch fails this test too and gets the reason.
    if (pitch > 0)
        return QString();
    return QCoreApplication::translate("JobBuilder", "浮雕层距必须大于0（当前 %1 mm），任务未发送").arg(pitch);
}
