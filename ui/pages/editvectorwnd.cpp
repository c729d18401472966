/*
 * Offers the 3D rows for selected vector paths and rectangles, inside the same frame as the
 * rectangle page. Construction hands the form to EditVecRectWnd::buildFrame, which hides the size
 * and radius rows and adds the 3D block. A refresh goes only to that block, while the slots of the
 * hidden rows would send through EditorCommit.
 */
#include "editvectorwnd.h"
#include "ui_editvectorwnd.h"

#include <QKeyEvent>

#include "app/services/globalcfg.h"
#include "document/facade/editobjectview.h"
#include "objects/kindkeys.h"
#include "ui/pages/editorcommit.h"
#include "ui/pages/editvecrectwnd.h"

EditVectorWnd::EditVectorWnd(EditObjectView* view, QWidget* parent)
    : PropertyPage(view, parent)
    , m_plane3D(view, CObjBase::TYPE_VECTOR, nullptr)
    , ui(new Ui::EditVectorWnd)
{
    ui->setupUi(this);
    EditorCommit::watchAll(this, &bUpdating);
    // Needs the widgets from setupUi; the 3D block stays hidden until showEvent.
    EditVecRectWnd::buildFrame(
        ui->scrollArea, {ui->lblWidth, ui->lblHeight, ui->dspinWidth, ui->dspinHeight, ui->lblRadius, ui->dspinRadius},
        m_plane3D, ui->gridLayout, ui->verticalSpacer);
}

EditVectorWnd::~EditVectorWnd()
{
    delete ui;
}

QSize EditVectorWnd::sizeHint() const
{
    return QSize(100, 400);
}

void EditVectorWnd::updateRadiusMax()
{
    // The same half-of-the-shorter-side rule as for rectangles, applied to one box: 30 by 20
    // allows -10 to 10.
    EditVecRectWnd::boundRadii(ui->dspinWidth, ui->dspinHeight, {ui->dspinRadius});
}

void EditVectorWnd::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void EditVectorWnd::resizeEvent(QResizeEvent* event)
{
    fitContentsWidth(ui->scrollArea);
    QDialog::resizeEvent(event);
}

void EditVectorWnd::showEvent(QShowEvent* event)
{
    // Without 3D support the page shows no rows of its own.
    m_plane3D.showPlane3D(GlobalCfg::getInstance()->m_bDevSupport3D);
    PropertyPage::showEvent(event);
}

QVariantMap EditVectorWnd::readProperty()
{
    return m_pEditObject->getVectorPropery();
}

void EditVectorWnd::writeProperty(const QVariantMap& map)
{
    m_pEditObject->setVectorPropery(map, CObjBase::TYPE_VECTOR);
}

bool EditVectorWnd::editsSelection()
{
    // Rectangles count here with or without 3D support, unlike vector paths on the rectangle page.
    return m_pEditObject && m_pEditObject->selectionHolds({CObjBase::TYPE_VECTOR, CObjBase::TYPE_RECT});
}

void EditVectorWnd::fillEditors(const QVariantMap&)
{
    // Only the 3D block shows anything; the hidden size rows stay untouched.
    m_plane3D.updateProperty();
}

void EditVectorWnd::on_dspinWidth_editingFinished()
{
    // The bound follows the size before the size is sent.
    updateRadiusMax();
    EditorCommit::sendIfEdited(this, ui->dspinWidth, KindKey::VectorRectWidth);
}

void EditVectorWnd::on_dspinHeight_editingFinished()
{
    updateRadiusMax();
    EditorCommit::sendIfEdited(this, ui->dspinHeight, KindKey::VectorRectHeight);
}

void EditVectorWnd::on_dspinRadius_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspinRadius, KindKey::VectorRectRadius);
}
