#include "editvectorwnd.h"
#include "ui_editvectorwnd.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollBar>

#include "app/services/globalcfg.h"
#include "app/widgets/scrollbar.h"
#include "document/editobjectview.h"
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
    ui->scrollArea->setVerticalScrollBar(new ScrollBar());
    ui->scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    for (QWidget* w : {static_cast<QWidget*>(ui->lblWidth), static_cast<QWidget*>(ui->lblHeight),
                       static_cast<QWidget*>(ui->dspinWidth), static_cast<QWidget*>(ui->dspinHeight),
                       static_cast<QWidget*>(ui->lblRadius), static_cast<QWidget*>(ui->dspinRadius)})
        w->hide();
    QGridLayout* block = m_plane3D.initPlane3D(ui->scrollAreaWidgetContents);
    EditPlane3D::insertPlane3DBeforeItem(block, ui->gridLayout, ui->verticalSpacer);
    m_plane3D.showPlane3D(false);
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

void EditVectorWnd::fillEditors(const QVariantMap&)
{
    // Only the 3D block shows anything; the hidden size rows stay untouched.
    m_plane3D.updateProperty();
}

void EditVectorWnd::on_dspinWidth_editingFinished()
{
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
