/*
 * Looks up the refusal text in the JobBuilder translation context.
 */
#include "jobrefusal.h"

#include <QCoreApplication>

QString JobRefusal::unplaceable()
{
    return QCoreApplication::translate("JobBuilder", "对象的坐标不是有限数值，无法定位，任务未发送");
}
