#include "ui/mark/markpagewnd.h"
#include "ui_markpagewnd.h"

#include <QCoreApplication>

#include "ui/mark/markpagetexts.h"
#include "ui/mark/penswatches.h"

// The marking page's form (markpagewnd.ui) and what it takes from code: the
// pen swatches, the mark modes (the texts the page finds them by) and the
// slider captions with their values.

namespace MarkPageTexts {

QString mode(int index)
{
    static const char* const texts[kModeCount] = {
        QT_TRANSLATE_NOOP("MarkPageWnd", "单次标刻"),     QT_TRANSLATE_NOOP("MarkPageWnd", "重复标刻"),
        QT_TRANSLATE_NOOP("MarkPageWnd", "扩展轴标刻"),   QT_TRANSLATE_NOOP("MarkPageWnd", "飞行标刻"),
        QT_TRANSLATE_NOOP("MarkPageWnd", "一维移动标刻"), QT_TRANSLATE_NOOP("MarkPageWnd", "深雕标刻"),
        QT_TRANSLATE_NOOP("MarkPageWnd", "旋转飞行标刻"),
    };
    return index >= 0 && index < kModeCount ? QCoreApplication::translate("MarkPageWnd", texts[index]) : QString();
}

} // namespace MarkPageTexts

void MarkPageWnd::buildForm()
{
    // A panel inside the device panel, not a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);
    PenSwatches::fill(ui->cmbPen);
    for (int i = 0; i < MarkPageTexts::kModeCount; ++i)
        ui->cmbMarkMode->addItem(MarkPageTexts::mode(i));
    setSliderCaption(true, ui->sliderPower->value());
    setSliderCaption(false, ui->sliderSpeed->value());

    m_setMarkParamWidgets = {ui->labelPower,     ui->sliderPower,  ui->labelSpeed, ui->sliderSpeed,
                             ui->lblMarkPoint,   ui->spinMarkPoint, ui->lblRepeatCount, ui->spinRepeatCount,
                             ui->lblDPI,         ui->spinDPI,      ui->lblPulseWidth, ui->spinPulseWidth};
}
