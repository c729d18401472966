/*
 * Edits the corner radii of the selected rectangles and holds the layout helpers that the vector
 * page shares. fillEditors loads the sizes first, derives the permitted radius range from them
 * through updateRadiusMax, and only then loads the radii. Edits leave through
 * EditorCommit::sendIfEdited, which takes the page, the box and the key to write. The static
 * buildFrame and boundRadii work only on what they are handed, so another page can use them with
 * its own widgets.
 */
#include "editvecrectwnd.h"
#include "ui_editvecrectwnd.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "app/services/globalcfg.h"
#include "app/widgets/scrollbar.h"
#include "document/facade/editobjectview.h"
#include "objects/kindkeys.h"
#include "ui/pages/editorcommit.h"

EditVecRectWnd::EditVecRectWnd(EditObjectView* view, QWidget* parent)
    : PropertyPage(view, parent)
    , m_plane3D(view, CObjBase::TYPE_VECTOR, nullptr)
    , ui(new Ui::EditVecRectWnd)
{
    ui->setupUi(this);
    // Runs after setupUi, which creates the boxes, and before buildFrame adds the 3D rows to the
    // page.
    EditorCommit::watchAll(this, &bUpdating);
    // Size and overall radius only bound the corners; they are not offered.
    buildFrame(ui->scrollArea,
               {ui->lblWidth, ui->lblHeight, ui->dspinWidth, ui->dspinHeight, ui->lblRadius, ui->dspinRadius},
               m_plane3D, ui->gridLayout, ui->verticalSpacer);
}

EditVecRectWnd::~EditVecRectWnd()
{
    delete ui;
}

void EditVecRectWnd::buildFrame(QScrollArea* area, std::initializer_list<QWidget*> hidden, EditPlane3D& plane,
                                QGridLayout* grid, QLayoutItem* spacer)
{
    // The new bar goes in before the menu policy is set, or the policy would land on the bar being
    // replaced. The scroll area takes ownership of it.
    area->setVerticalScrollBar(new ScrollBar());
    area->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    area->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    for (QWidget* w : hidden)
        w->hide();
    // The area must already have its contents widget, as setupUi provides, because the 3D rows are
    // built on it.
    QGridLayout* block = plane.initPlane3D(area->widget());
    EditPlane3D::insertPlane3DBeforeItem(block, grid, spacer);
    plane.showPlane3D(false);
}

QSize EditVecRectWnd::sizeHint() const
{
    // Small, so that the dock decides the size.
    return QSize(100, 400);
}

// Limits the boxes to half the shorter side either way. Width 30 and height 20 give b = 20 and
// half = 10, so the range is -10 to 10 and a box holding 12 drops to 10. A side of 0 leaves only
// 0.
void EditVecRectWnd::boundRadii(const QDoubleSpinBox* width, const QDoubleSpinBox* height,
                                std::initializer_list<QDoubleSpinBox*> radii)
{
    float b = float(width->value());
    if (height->value() < b)
        b = float(height->value());
    const float half = 0.5f * b;
    for (QDoubleSpinBox* box : radii) {
        // setRange moves a value outside the new range to its nearest end without telling the
        // caller, so the old value is kept to notice it. A box whose value stays put keeps its
        // pending edit.
        const double before = box->value();
        box->setRange(-half, half);
        // A value clamped here is only shown; it must not count as an edit.
        if (box->value() != before)
            PropertyPage::takeEdited(box);
    }
}

void EditVecRectWnd::updateRadiusMax()
{
    boundRadii(ui->dspinWidth, ui->dspinHeight,
               {ui->dspinRadius, ui->dspinTLRadius, ui->dspinTRRadius, ui->dspinBRRadius, ui->dspinBLRadius});
}

// The base handler is not called, since QDialog would act on these keys itself.
void EditVecRectWnd::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter go on to the parent; nothing closes the tab.
    event->ignore();
}

void EditVecRectWnd::resizeEvent(QResizeEvent* event)
{
    fitContentsWidth(ui->scrollArea);
    QDialog::resizeEvent(event);
}

void EditVecRectWnd::showEvent(QShowEvent* event)
{
    // The constructor leaves the 3D block hidden; the machine's 3D flag is looked up again on each
    // show.
    m_plane3D.showPlane3D(GlobalCfg::getInstance()->m_bDevSupport3D);
    PropertyPage::showEvent(event);
}

QVariantMap EditVecRectWnd::readProperty()
{
    return m_pEditObject->getVectorPropery();
}

void EditVecRectWnd::writeProperty(const QVariantMap& map)
{
    // The type names rectangles as the target; the vector page uses the same setter with
    // TYPE_VECTOR.
    m_pEditObject->setVectorPropery(map, CObjBase::TYPE_RECT);
}

bool EditVecRectWnd::editsSelection()
{
    if (!m_pEditObject)
        return false;
    // The corner radii change rectangles only; a vector path takes nothing
    // from this page but the 3D rows, which show on a 3D machine alone.
    if (GlobalCfg::getInstance()->m_bDevSupport3D)
        return m_pEditObject->selectionHolds({CObjBase::TYPE_VECTOR, CObjBase::TYPE_RECT});
    return m_pEditObject->selectionHolds({CObjBase::TYPE_RECT});
}

void EditVecRectWnd::fillEditors(const QVariantMap& map)
{
    m_plane3D.updateProperty();
    // Sizes and bound must be in place before the radii. Coming from a 10 by 10 rectangle the
    // range is still -5 to 5, and a radius of 12 for a new 40 by 30 one would be cut to 5; with
    // the bound renewed to 15 it shows as 12.
    ui->dspinWidth->setValue(map.value(KindKey::VectorRectWidth).toFloat());
    ui->dspinHeight->setValue(map.value(KindKey::VectorRectHeight).toFloat());
    updateRadiusMax();
    // Shown clamped to the bound; the object keeps its own value until edited.
    ui->dspinRadius->setValue(map.value(KindKey::VectorRectRadius).toFloat());
    ui->dspinTLRadius->setValue(map.value(KindKey::VectorRectTLRadius).toFloat());
    ui->dspinTRRadius->setValue(map.value(KindKey::VectorRectTRRadius).toFloat());
    ui->dspinBRRadius->setValue(map.value(KindKey::VectorRectBRRadius).toFloat());
    ui->dspinBLRadius->setValue(map.value(KindKey::VectorRectBLRadius).toFloat());
}

void EditVecRectWnd::on_dspinWidth_editingFinished()
{
    // Narrowing the radii first touches only the edit marks of the radius boxes, so the width's
    // own edit is still there for sendIfEdited.
    updateRadiusMax();
    EditorCommit::sendIfEdited(this, ui->dspinWidth, KindKey::VectorRectWidth);
}

void EditVecRectWnd::on_dspinHeight_editingFinished()
{
    updateRadiusMax();
    EditorCommit::sendIfEdited(this, ui->dspinHeight, KindKey::VectorRectHeight);
}

void EditVecRectWnd::on_dspinRadius_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspinRadius, KindKey::VectorRectRadius);
}

void EditVecRectWnd::on_dspinTLRadius_editingFinished()
{
    // Each corner writes under its own key, so the other three radii are not part of this edit.
    EditorCommit::sendIfEdited(this, ui->dspinTLRadius, KindKey::VectorRectTLRadius);
}

void EditVecRectWnd::on_dspinTRRadius_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspinTRRadius, KindKey::VectorRectTRRadius);
}

void EditVecRectWnd::on_dspinBRRadius_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspinBRRadius, KindKey::VectorRectBRRadius);
}

void EditVecRectWnd::on_dspinBLRadius_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspinBLRadius, KindKey::VectorRectBLRadius);
}
