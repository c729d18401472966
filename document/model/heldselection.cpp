#include "document/model/heldselection.h"

#include <QGraphicsScene>

HeldSelection::HeldSelection(QGraphicsScene* scene)
    : m_pScene(scene)
{
    if (m_pScene)
        m_bWasBlocked = m_pScene->blockSignals(true);
}

HeldSelection::~HeldSelection()
{
    release();
}

void HeldSelection::release()
{
    if (!m_pScene)
        return;
    QGraphicsScene* scene = m_pScene;
    m_pScene = nullptr;
    scene->blockSignals(m_bWasBlocked);
    // A caller that holds the scene's signals itself announces when it lets go.
    if (m_bChanged && !m_bWasBlocked)
        emit scene->selectionChanged();
}
