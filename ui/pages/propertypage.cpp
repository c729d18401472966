#include "propertypage.h"

#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>

PropertyPage::PropertyPage(EditObjectView* edit, QWidget* parent)
    : QDialog(parent)
    , m_pEditObject(edit)
{
}

void PropertyPage::updateProperty()
{
    bUpdating = true;
    const QVariantMap map = readProperty();
    if (!map.isEmpty())
        fillEditors(map);
    bUpdating = false;
}

void PropertyPage::setProperty(QVariantMap map)
{
    if (bUpdating || map.isEmpty())
        return;
    writeProperty(map);
}

void PropertyPage::sendProperty(const QString& key, const QVariant& value)
{
    QVariantMap map;
    map.insert(key, value);
    setProperty(map);
}

void PropertyPage::showEvent(QShowEvent* event)
{
    updateProperty();
    QDialog::showEvent(event);
}

void PropertyPage::fitContentsWidth(QScrollArea* area)
{
    if (!area || !area->widget())
        return;
    int width = area->width();
    QScrollBar* bar = area->verticalScrollBar();
    if (bar && bar->isVisible())
        width -= bar->width();
    area->widget()->setFixedWidth(qMax(0, width));
}

static const char kEdited[] = "beamdeskEdited";

void PropertyPage::watchEdits(QDoubleSpinBox* box, const bool* updating)
{
    QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), box, [box, updating](double) {
        if (!*updating)
            box->setProperty(kEdited, true);
    });
}

bool PropertyPage::takeEdited(QAbstractSpinBox* box)
{
    const bool edited = box->property(kEdited).toBool();
    box->setProperty(kEdited, false);
    return edited;
}
