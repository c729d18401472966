#include "propertypage.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// On/off options are check boxes drawn as a switch.
const char kPageStyle[] = "QCheckBox[type=\"switch\"]::indicator { width: 32px; height: 18px; }"
                          "QCheckBox[type=\"switch\"]::indicator:unchecked {"
                          " image: url(:/images/images/switch_off.png); }"
                          "QCheckBox[type=\"switch\"]::indicator:checked {"
                          " image: url(:/images/images/switch_on.png); }";

} // namespace

PropertyPage::PropertyPage(EditObjectView* edit, QWidget* parent)
    : QDialog(parent)
    , m_pEditObject(edit)
{
    // With a parent the page lives in the property tab widget, which would
    // make the dialog a plain child when it takes the page; made one now,
    // while the page is still empty, its widgets are not styled twice.
    if (parent)
        setWindowFlags(windowFlags() & ~Qt::WindowType_Mask);
    setStyleSheet(QLatin1String(kPageStyle));
}

void PropertyPage::updateProperty()
{
    followSelection();
    bUpdating = true;
    const QVariantMap map = readProperty();
    if (!map.isEmpty()) {
        fillEditors(map);
        // What the fields show now is the object's; work begun on them
        // before was for what they showed then.
        forgetEdits();
    }
    bUpdating = false;
}

void PropertyPage::followSelection()
{
    const bool on = editsSelection();
    // The rows go grey; the page itself and its scroll bar stay usable, so
    // what it shows can still be read.
    auto* area = findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    QWidget* rows = area && area->widget() ? area->widget() : this;
    if (rows->isEnabled() == on)
        return;
    // A field that loses the focus as the rows go finishes its edit: that was
    // for the objects the page showed, not for this selection.
    bUpdating = true;
    rows->setEnabled(on);
    bUpdating = false;
    // The page's title goes grey with its rows.
    if (auto* title = findChild<QLabel*>(QStringLiteral("lblTitle"), Qt::FindDirectChildrenOnly))
        title->setEnabled(on);
    forgetEdits();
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

// The value the field showed after its last fill or send, and whether the
// user has worked on it since (typed, stepped, wheeled).
static const char kShown[] = "beamdeskShownValue";
static const char kEdited[] = "beamdeskEdited";

void PropertyPage::watchEdits(QDoubleSpinBox* box, const bool* updating)
{
    box->setProperty(kShown, box->value());
    box->setProperty(kEdited, false);
    QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), box, [box, updating](double value) {
        if (*updating) {
            box->setProperty(kShown, value);
            box->setProperty(kEdited, false);
        } else if (value != box->property(kShown).toDouble()) {
            // Return re-emits the value unchanged; only a change counts.
            box->setProperty(kEdited, true);
        }
    });
    // Typing counts even when it leaves the value as shown: the field shows
    // the first selected object only, and the others may hold another value.
    if (auto* line = box->findChild<QLineEdit*>()) {
        QObject::connect(line, &QLineEdit::textEdited, box, [box, updating]() {
            if (!*updating)
                box->setProperty(kEdited, true);
        });
    }
}

bool PropertyPage::takeEdited(QDoubleSpinBox* box)
{
    const double shown = box->property(kShown).toDouble();
    const double value = box->value();
    const bool edited = box->property(kEdited).toBool();
    box->setProperty(kShown, value);
    box->setProperty(kEdited, false);
    // Within the field's own resolution: what it shows is what it holds.
    return edited || qAbs(value - shown) >= 0.5 * std::pow(10.0, -box->decimals());
}

void PropertyPage::forgetEdits()
{
    for (QDoubleSpinBox* box : findChildren<QDoubleSpinBox*>()) {
        if (box->property(kShown).isValid()) {
            box->setProperty(kShown, box->value());
            box->setProperty(kEdited, false);
        }
    }
}
