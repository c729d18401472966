#pragma once

#include <QList>
#include <QPointF>

#include "objects/nm_rect.h"
#include "ui/settings/settingpage.h"

class EditObjectView;
class QTimer;

namespace Ui {
class SettingCaliWnd;
}

// Page 9 of the settings dialog: the lens field calibrated at 17 points. For
// each point the page keeps its nominal position (where the beam must land,
// the corners of the centred 30, 65 and 100 mm test squares, the edge centres
// and the centre) and its control position (what is commanded); the user jogs
// the control position until the beam lands on the mark, and "写入" fits the
// points and sends the machine's correction table (FieldCorrection).
// Positions are mm of a 100 mm field, origin at the centre, Y up.
class SettingCaliWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingCaliWnd(QWidget* parent = nullptr);
    ~SettingCaliWnd() override;

    // Sends the beam to a page position when it lies inside the field.
    void moveToXY(float x, float y);
    // Fits the 17 control points and queues the five table packets; the
    // further values (x of control points 1 to 9, then their y) are not
    // read. Returns the slot indices of the packets in the link's queue.
    QList<int> setMulCalData(float fieldSize, const QList<float>& unused = {});

    const QList<QPointF>& nominalPoints() const { return m_listNominal; }
    const QList<QPointF>& controlPoints() const { return m_listControl; }

signals:
    void initMove();
    // The write has ended: every packet answered (true), or not (false).
    void writeFinished(bool ok);

public slots:
    void initMoveSlot();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_btnUp_clicked();
    void on_btnDown_clicked();
    void on_btnLeft_clicked();
    void on_btnRight_clicked();
    void on_btnNext_clicked();
    void on_cmbPoint_activated(int index);
    void on_btnClear_clicked();
    void on_btnLoad_clicked();
    void on_btnSave_clicked();
    void on_btnWrite_clicked();
    void on_btnPreview_clicked();
    void on_btnMark_clicked();
    void on_spinPreviewPower_editingFinished();
    void on_spinMarkPower_editingFinished();
    void checkWritten();
    void writeLinkLost(char status);

private:
    void jog(double dx, double dy);
    void moveToCurrent();
    void resetPoints();
    void fillTable();
    void setControlCell(int row);
    int squareSide() const;
    // The test square's box on the field (device mm).
    NM_RECT squareBox() const;
    // Checks that the square can start, then offers the user's document for
    // saving; false (and said why) when the test does not go ahead.
    bool prepareTest();
    // Tells why a start of the square failed; false for a start.
    bool startRefused(int result);
    void endWrite(bool ok);

    Ui::SettingCaliWnd* ui;

    QList<QPointF> m_listNominal;
    QList<QPointF> m_listControl;
    EditObjectView* m_pEditObject = nullptr;

    // The write in flight: the queue slots of its packets and what they hold.
    QList<int> m_listWriteSlots;
    QList<QByteArray> m_listWriteCmds;
    QTimer* m_pWriteTimer = nullptr;
    qint64 m_nWriteStarted = 0;
};
