#include "editimagewnd.h"
#include "ui_editimagewnd.h"

#include <QButtonGroup>
#include <QtMath>

#include "app/services/globalcfg.h"
#include "document/facade/editobjectview.h"
#include "objects/kindkeys.h"

namespace {

// The fields show brightness and contrast as -1.00 .. 1.00; the image keeps
// them as whole numbers: brightness -100 .. 100, contrast 0 .. 200 (100 leaves
// the grey values alone). 0.29 x 100 is 28.999... in binary, so the key takes
// the nearest whole number, never the truncated one.
double brightnessKey(double shown)
{
    return double(qRound(shown * 100.0));
}

double contrastKey(double shown)
{
    return double(qRound((shown + 1.0) * 100.0));
}

} // namespace

EditImageWnd::EditImageWnd(EditObjectView* edit, QWidget* parent)
    : PropertyPage(edit, parent)
    , m_plane3D(edit, CObjBase::TYPE_IMAGE, nullptr)
    , ui(new Ui::EditImageWnd)
{
    ui->setupUi(this);

    m_pModeGroup = new QButtonGroup(this);
    m_pModeGroup->setExclusive(true);
    m_pModeGroup->addButton(ui->toolBtnModeGray, KindValue::ImageGray);
    m_pModeGroup->addButton(ui->toolBtnModeBin, KindValue::ImageBlack);
    m_pModeGroup->addButton(ui->toolBtnModeSketch, KindValue::ImageSketch);
    m_pModeGroup->addButton(ui->toolBtnModeWoodcut, KindValue::ImageWoodcut);
    m_pModeGroup->addButton(ui->toolBtnModeManhua, KindValue::ImageManhua);
    m_pModeGroup->addButton(ui->toolBtnModeManhua2, KindValue::ImageManhua2);
    connect(m_pModeGroup, &QButtonGroup::idClicked, this, &EditImageWnd::btnModeClicked);

    // Watched before the coupling, so a field is marked edited before its
    // change is sent.
    for (QDoubleSpinBox* field : {ui->dspinBrightness, ui->dspinContrast, ui->dspinDPI})
        watchEdits(field, &bUpdating);
    coupleSliders();

    QGridLayout* grid3D = m_plane3D.initPlane3D(ui->scrollAreaWidgetContents);
    EditPlane3D::insertPlane3DBeforeItem(grid3D, ui->gridLayout, ui->verticalSpacer);
    m_plane3D.showPlane3D(false);
}

EditImageWnd::~EditImageWnd()
{
    delete ui;
}

void EditImageWnd::coupleSliders()
{
    // A slider move sets its field and sends; the field's change puts the
    // slider where it already is and sends; the slider's rule then finds
    // the field already sent and sends nothing more. A slider that follows
    // its field leaves the field alone: setting a spin box rewrites its text,
    // which would cut off what the user is typing ("0.2" of "0.29").
    connect(ui->sliderBrightness, &QSlider::valueChanged, this, [this](int v) {
        if (qRound(ui->dspinBrightness->value() * 100.0) != v)
            ui->dspinBrightness->setValue(v / 100.0);
        on_dspinBrightness_editingFinished();
    });
    connect(ui->dspinBrightness, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double d) {
        ui->sliderBrightness->setValue(qRound(d * 100.0));
        on_dspinBrightness_editingFinished();
    });
    connect(ui->sliderContrast, &QSlider::valueChanged, this, [this](int v) {
        if (qRound(ui->dspinContrast->value() * 100.0) != v)
            ui->dspinContrast->setValue(v / 100.0);
        on_dspinContrast_editingFinished();
    });
    connect(ui->dspinContrast, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double d) {
        ui->sliderContrast->setValue(qRound(d * 100.0));
        on_dspinContrast_editingFinished();
    });
    connect(ui->sliderDPI, &QSlider::valueChanged, this, [this](int v) {
        if (qRound(ui->dspinDPI->value()) != v)
            ui->dspinDPI->setValue(v);
        on_dspinDPI_editingFinished();
    });
    connect(ui->dspinDPI, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double d) {
        ui->sliderDPI->setValue(qRound(d));
        on_dspinDPI_editingFinished();
    });
}

void EditImageWnd::setEditEnable(bool enable)
{
    ui->scrollArea->setEnabled(enable);
}

void EditImageWnd::btnModeClicked(int id)
{
    sendProperty(QLatin1String(KindKey::ImageFinalMode), id);
}

void EditImageWnd::on_dspinBrightness_editingFinished()
{
    sendField(ui->dspinBrightness, KindKey::ImageLight, brightnessKey(ui->dspinBrightness->value()));
}

void EditImageWnd::on_dspinContrast_editingFinished()
{
    sendField(ui->dspinContrast, KindKey::ImageContrast, contrastKey(ui->dspinContrast->value()));
}

void EditImageWnd::on_dspinDPI_editingFinished()
{
    sendField(ui->dspinDPI, KindKey::ImageUserDpiX, ui->dspinDPI->value());
}

void EditImageWnd::on_chkNegative_clicked()
{
    sendProperty(QLatin1String(KindKey::ImageInverse), ui->chkNegative->isChecked());
}

void EditImageWnd::sendField(QDoubleSpinBox* field, const char* key, double keyValue)
{
    if (bUpdating || !takeEdited(field))
        return;
    sendProperty(QLatin1String(key), keyValue);
}

QVariantMap EditImageWnd::readProperty()
{
    return m_pEditObject->getImagePropery();
}

void EditImageWnd::writeProperty(const QVariantMap& map)
{
    m_pEditObject->setImagePropery(map);
}

bool EditImageWnd::editsSelection()
{
    return m_pEditObject && m_pEditObject->selectionHolds({CObjBase::TYPE_IMAGE});
}

void EditImageWnd::fillEditors(const QVariantMap& map)
{
    m_plane3D.updateProperty();
    // The sliders follow through the coupling; what the coupling sends on
    // the way is dropped while the page is being filled.
    ui->dspinDPI->setValue(map.value(QLatin1String(KindKey::ImageUserDpiX)).toInt());
    ui->dspinContrast->setValue(map.value(QLatin1String(KindKey::ImageContrast)).toDouble() / 100.0 - 1.0);
    ui->dspinBrightness->setValue(map.value(QLatin1String(KindKey::ImageLight)).toDouble() / 100.0);
    ui->chkNegative->setChecked(map.value(QLatin1String(KindKey::ImageInverse)).toBool());
    // A mode outside 1..6 has no button and leaves the buttons as they are.
    if (QAbstractButton* button = m_pModeGroup->button(map.value(QLatin1String(KindKey::ImageFinalMode)).toInt()))
        button->setChecked(true);
}

void EditImageWnd::showEvent(QShowEvent* event)
{
    m_plane3D.showPlane3D(GlobalCfg::getInstance()->m_bDevSupport3D);
    PropertyPage::showEvent(event);
}
