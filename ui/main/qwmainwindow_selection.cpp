// Keeping the window in step with the document: actions and position panel
// for the selection, the property page of the selected kind, and the undo
// push of every edit.

#include "qwmainwindow.h"
#include "ui_qwmainwindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>

#include "app/services/globalcfg.h"
#include "camera/windows/editcamerawnd.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/undo/objundocommand.h"
#include "document/facade/undokeys.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/positionwnd.h"
#include "ui/mark/editparamtabledialog.h"
#include "ui/mark/markpagewnd.h"
#include "ui/pages/edit3dwnd.h"
#include "ui/pages/editbarwnd.h"
#include "ui/pages/editimagewnd.h"
#include "ui/pages/edittextfillwnd.h"
#include "ui/pages/edittextwnd.h"
#include "ui/pages/editvecrectwnd.h"
#include "ui/pages/editvectorwnd.h"
#include "ui/pages/objlistviewform.h"
#include "ui/pages/propertypage.h"

namespace {

constexpr int kDockMinWidthReleaseMs = 1000;

bool selectionHolds(Document* doc, std::initializer_list<CObjBase::TYPE> kinds)
{
    return doc->getSelectBuffer()->isExistObjectType(QList<CObjBase::TYPE>(kinds));
}

} // namespace

void QWMainWindow::updateTimeout()
{
    ++m_nRefreshCount;
    const int kind = m_pEditObject->getObjType();
    if (kind == -1) {
        for (QAction* act : {ui->actFill, ui->actDelete, ui->actCopy, ui->actOffset, ui->actArray, ui->actAlign,
                             ui->actZValue, ui->actCombine, ui->actGroup, ui->actUnGroup, ui->actCenter,
                             ui->actMirror, ui->actRotate})
            act->setEnabled(false);
        m_pPositionWnd->setEnabled(false);
        m_pPositionWnd->showNoSelection();
        m_dShownWidth = m_pPositionWnd->dspinWidth()->value();
        m_dShownHeight = m_pPositionWnd->dspinHeight()->value();
        ui->actLocation->setEnabled(false);
        m_nObjEditDockWidth = m_pObjEditDock->width();
        m_pObjEditDock->hide();
        m_pEditObject->updatePreview();
        return;
    }

    const bool has3D = selectionHolds(m_pDocument, {CObjBase::TYPE_3D});
    const bool has3DOrImage = selectionHolds(m_pDocument, {CObjBase::TYPE_3D, CObjBase::TYPE_IMAGE});
    // Fill looks at the first selected object only.
    ui->actFill->setEnabled(kind != CObjBase::TYPE_IMAGE && kind != CObjBase::TYPE_3D);
    ui->actDelete->setEnabled(true);
    ui->actCopy->setEnabled(true);
    ui->actOffset->setEnabled(!has3DOrImage);
    ui->actArray->setEnabled(!has3D);
    ui->actAlign->setEnabled(true);
    ui->actZValue->setEnabled(true);
    ui->actCombine->setEnabled(!has3DOrImage);
    ui->actGroup->setEnabled(true);
    ui->actUnGroup->setEnabled(true);
    ui->actCenter->setEnabled(true);
    ui->actMirror->setEnabled(!has3D);
    ui->actRotate->setEnabled(!has3D);
    m_pPositionWnd->setEnabled(!has3D);
    ui->actLocation->setEnabled(false);

    // Device mm: centre and size of the selection's box; the boxes clamp.
    float x = 0, y = 0, w = 0, h = 0;
    m_pEditObject->getObjectsPosSize(x, y, w, h);
    m_pPositionWnd->showSelection(x, y, w, h);
    m_dShownWidth = m_pPositionWnd->dspinWidth()->value();
    m_dShownHeight = m_pPositionWnd->dspinHeight()->value();

    QTabWidget* tabs = m_pObjEditWnd->tabWidget();
    const int kindNow = m_pEditObject->getObjType();
    // While the user works on the fill page, a new selection leaves it in front.
    if (!m_pEditTextFillWnd->isVisible() && kindNow >= 0) {
        m_pDevDock->setMaximumWidth(m_pDevDock->width());
        if (m_nObjEditDockWidth > 0)
            m_pObjEditDock->setMinimumWidth(m_nObjEditDockWidth);

        QWidget* page = nullptr;
        switch (kindNow) {
        case CObjBase::TYPE_VECTOR:
            // Vector paths have properties of their own only on a 3D machine.
            if (GlobalCfg::getInstance()->m_bDevSupport3D)
                page = m_pEditVectorWnd;
            break;
        case CObjBase::TYPE_RECT: page = m_pEditVecRectWnd; break;
        case CObjBase::TYPE_TEXT: page = m_pEditTextWnd; break;
        case CObjBase::TYPE_IMAGE: page = m_pEditImageWnd; break;
        case CObjBase::TYPE_BARCODE: page = m_pEditBarWnd; break;
        case CObjBase::TYPE_3D: page = m_pEdit3DWnd; break;
        default: break;
        }
        if (page) {
            tabs->setCurrentWidget(page);
            m_pObjEditDock->show();
        }
        if (m_nObjEditDockWidth > 0) {
            QDockWidget* dock = m_pObjEditDock;
            QTimer::singleShot(kDockMinWidthReleaseMs, dock, [dock]() { dock->setMinimumWidth(0); });
        }
    }

    // Only the page on screen is refreshed, and it always is: a selection
    // change, an undo or a redo leaves it showing the object now first.
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{m_pEditTextWnd, m_pEditBarWnd, m_pEditImageWnd,
                                                                    m_pEdit3DWnd, m_pEditVecRectWnd}) {
        if (page->isVisible()) {
            tabs->setCurrentWidget(page);
            page->updateProperty();
        }
    }
    if (m_pEditTextFillWnd->isVisible())
        m_pEditTextFillWnd->updateProperty();
    if (m_pEditCameraWnd->isVisible()) {
        m_pEditCameraWnd->updateProperty();
        ui->actCamera->setChecked(true);
    } else {
        ui->actCamera->setChecked(false);
    }
    if (m_pEditVectorWnd->isVisible()) {
        tabs->setCurrentWidget(m_pEditVectorWnd);
        m_pEditVectorWnd->updateProperty();
    }
    // A page left in front for a selection it has nothing to change in
    // (a vector path without a 3D machine, a date text) takes no edits.
    if (auto* page = qobject_cast<PropertyPage*>(tabs->currentWidget()))
        page->followSelection();

    m_pEditObject->updatePreview();
}

void QWMainWindow::objSelChanged()
{
    if (m_pObjListViewForm->isVisible())
        m_pObjListViewForm->updateProperty();
    if (m_pMarkPageWnd->isVisible())
        m_pMarkPageWnd->updateShow();
    if (m_pEditObject->getSelCount() > 0)
        updatePenToolBtnSelect();
    if (m_pEditParamTableDialog->isVisible())
        m_pEditParamTableDialog->updateShow();
    updateTimeout();
    m_nRefreshedSelection = m_pDocument->selectionSerial();
}

void QWMainWindow::sceneSelectionChanged()
{
    // The document mirrors a scene selection first and announces it, which
    // refreshes the window (objSelChanged); the same change arriving here
    // right after needs no second refresh. Nor does a change the document
    // holds back (a batch): it announces it when the batch closes. A change
    // the document took no notice of is refreshed here.
    const quint64 serial = m_pDocument->selectionSerial();
    const bool justRefreshed = serial != m_nSceneSelection && serial == m_nRefreshedSelection;
    m_nSceneSelection = serial;
    if (!justRefreshed && !m_pDocument->selectionPending())
        updateTimeout();
}

void QWMainWindow::updatePenToolBtnSelect()
{
    // The exclusive group unchecks the others.
    if (QAbstractButton* button = m_pPenBtnGroup->button(m_pEditObject->getObjectsPen()))
        button->setChecked(true);
}

void QWMainWindow::cmdObjSlot(QVariantMap variantMap)
{
    if (m_bPlaceInSight && variantMap.value(UndoKey::CmdTypeKey).toInt() == UndoKey::OBJ_NEW) {
        // Once per command: what it adds is one OBJ_NEW.
        m_bPlaceInSight = false;
        placeInSight(variantMap);
    }
    auto* command = new ObjUndoCommand(m_pDocument, m_pEditObject);
    command->setCmdObjData(variantMap);
    // The edit is made already: the push's redo does nothing.
    m_pUndoStack->push(command);
    m_bDocChanged = true;
}

void QWMainWindow::cmdObjListSlot(QList<QVariantMap> variantMapList)
{
    if (variantMapList.isEmpty())
        return;
    // One undo step reverts the whole list.
    m_pUndoStack->beginMacro(QString());
    for (const QVariantMap& map : variantMapList) {
        auto* command = new ObjUndoCommand(m_pDocument, m_pEditObject);
        command->setCmdObjData(map);
        m_pUndoStack->push(command);
    }
    m_pUndoStack->endMacro();
    m_bDocChanged = true;
}

void QWMainWindow::editObj(qulonglong lObj)
{
    SelectBuffer* buffer = m_pDocument->getSelectBuffer();
    buffer->Clear();
    buffer->Append(reinterpret_cast<CObjBase*>(quintptr(lObj)));
}

void QWMainWindow::toolBtnPenClicked(int id)
{
    m_pEditObject->setObjectsPen(id);
}

void QWMainWindow::paramChanged(QString key)
{
    Q_UNUSED(key);
}

void QWMainWindow::editShowUpdate()
{
}
