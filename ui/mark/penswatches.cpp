/*
 * Refills a combo box with eight numbered pen entries, discarding whatever it held, and selects
 * the first.
 */
#include "penswatches.h"

#include <QComboBox>
#include <QIcon>

namespace PenSwatches {

void fill(QComboBox* combo)
{
    combo->clear();
    combo->setIconSize(QSize(64, 32));
    for (int i = 1; i <= 8; ++i)
        combo->addItem(QIcon(QStringLiteral(":/images/edit/markParamColor%1.png").arg(i)), QString::number(i));
    combo->setCurrentIndex(0);
}

} // namespace PenSwatches
