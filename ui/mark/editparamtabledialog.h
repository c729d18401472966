#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QVariant>

class EditObjectView;
class QComboBox;
class QDoubleSpinBox;
class ScrollBar;

namespace Ui {
class EditParamTableDialog;
}

// The pen table: the laser parameters of the document's 8 pens, one pen at
// a time, in the device panel in place of the marking page. Every finished
// edit that changes a value replaces that pen's map in the document; the
// pen combo gives the selected objects the pen. Values are in each key's own
// unit (per cent, kHz, mm/s, ns, µs, counts).
class EditParamTableDialog : public QDialog
{
    Q_OBJECT
public:
    EditParamTableDialog(EditObjectView* view, QWidget* parent);
    ~EditParamTableDialog() override;

    // Fills the editors from the cached map of pen (0..7).
    void showPenParam(int pen);
    void setProperty(int pen, QMap<QString, QVariant> map);
    using QObject::setProperty;

    QComboBox* penCombo() const;

public slots:
    // Reloads the cached pens from the document.
    void updateProperty();
    // The refresh of a selection change: the cache is reloaded too, so that
    // pens changed elsewhere (a new or opened document) are never written
    // back stale.
    void updateShow();
    void barChanged();
    void selFileFinished() {}

signals:
    void widgetClose();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_cmbPen_activated(int index);
    void on_btnClose_clicked();

private:
    void refresh();
    // Stores the editor's value under key when it differs from the pen's.
    void storeEdit(QDoubleSpinBox* editor, const QString& key);

    Ui::EditParamTableDialog* ui;
    EditObjectView* m_pEditObjectView = nullptr;
    ScrollBar* m_pScrollBar = nullptr;
    QList<QDoubleSpinBox*> m_editors;
    QStringList m_keys;
    QList<QMap<QString, QVariant>> m_listPenParam; // index 0..7, empty until first shown
};
