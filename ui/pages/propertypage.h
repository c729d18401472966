#pragma once

#include <QDialog>
#include <QVariantMap>

class EditObjectView;
class QDoubleSpinBox;
class QScrollArea;

// What every object property page shares. A page never touches document
// objects: it reads the first selected object's map through the facade's
// getter of its kind and writes each edit back as a one-key map through the
// setter of its kind, which changes every selected object of that kind as
// one undo step. Pages live as tabs of the object edit panel, never as
// windows of their own. The base gives the page a style sheet that draws its
// on/off check boxes ("type" = "switch") as switches; a form that sets a
// style sheet of its own replaces it.
class PropertyPage : public QDialog
{
    Q_OBJECT
public:
    explicit PropertyPage(EditObjectView* edit, QWidget* parent = nullptr);

    // Refills the editors from the selection; an empty map (nothing selected,
    // or an object of another kind first) leaves them as they are. Never
    // records an undo step, whatever the editors emit while being filled.
    Q_INVOKABLE void updateProperty();

    // Enabled while the selection holds an object the page's setter changes;
    // otherwise disabled, still showing what it showed (the page stays in
    // front for a selection of a kind with no page of its own). The main
    // window calls it for the page in front on every selection change; every
    // refresh does as well.
    void followSelection();

    // Hands the map to the facade unless the page is being filled.
    void setProperty(QVariantMap map);
    // Qt's dynamic properties stay reachable beside it.
    using QObject::setProperty;
    // One key, the usual case of an editor's slot.
    void sendProperty(const QString& key, const QVariant& value);

    bool isUpdating() const { return bUpdating; }

    // A number field sends on editingFinished, which also fires when the
    // field merely loses focus. Watching remembers the value the field shows
    // after each fill (updating tells when) and notes when the user works on
    // the field; takeEdited answers whether the user did so (also typing the
    // value shown, which may not be the selected objects' value) or the value
    // differs from the one remembered, and starts over from the current one.
    // A field left untouched writes nothing, not even a value it had to
    // clamp; whether an edit changes anything is the facade's to tell.
    static void watchEdits(QDoubleSpinBox* box, const bool* updating);
    static bool takeEdited(QDoubleSpinBox* box);

public slots:
    // Esc and the like must never close or hide a page.
    void reject() override {}

protected:
    // The facade's getter and setter of the page's kind.
    virtual QVariantMap readProperty() = 0;
    virtual void writeProperty(const QVariantMap& map) = 0;
    // Sets every editor from a non-empty map; keys missing read as 0, false
    // or empty text.
    virtual void fillEditors(const QVariantMap& map) = 0;
    // Whether the selection holds an object of the kinds writeProperty changes.
    virtual bool editsSelection() = 0;

    void showEvent(QShowEvent* event) override;

    // Every watched field of the page starts over from what it shows.
    void forgetEdits();

    // Keeps the scrolled rows as wide as the scroll area minus the vertical
    // bar while it shows, so rows never scroll sideways.
    static void fitContentsWidth(QScrollArea* area);

    EditObjectView* m_pEditObject = nullptr;
    bool bUpdating = false;
};
