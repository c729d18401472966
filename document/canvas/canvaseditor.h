#pragma once

// What the canvas asks of the editing facade: the edits its handles and keys
// make. The facade implements this; the main window hands it to the canvas.
class CanvasEditor
{
public:
    // Deletes the selection and hands the maps out as one undo step.
    virtual void deleteSelectionAsStep() = 0;
    // Width and height of the selection in device mm around reference `ref`.
    virtual void setObjectsWH(float width, float height, int ref) = 0;
    // The camera overlay lost its frames.
    virtual void reportCameraLost() = 0;

protected:
    ~CanvasEditor() = default;
};
