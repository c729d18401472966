#pragma once

class QGraphicsScene;

// Holds back the scene's selectionChanged while many objects are added,
// removed or selected at once, and announces the change once at the end.
// The scene announces every single item's change, and each announcement
// makes its listeners (the document's mirror, the main window's refresh)
// walk the whole selection: for an array of 10,000 copies that is the
// square of the count. Nothing is announced unless changed() was called.
class HeldSelection
{
public:
    explicit HeldSelection(QGraphicsScene* scene);
    ~HeldSelection();
    HeldSelection(const HeldSelection&) = delete;
    HeldSelection& operator=(const HeldSelection&) = delete;

    // The selection (may have) changed while held.
    void changed() { m_bChanged = true; }
    // Lets go now instead of at the end of the scope; announces as above.
    void release();

private:
    QGraphicsScene* m_pScene = nullptr;
    bool m_bWasBlocked = false;
    bool m_bChanged = false;
};
