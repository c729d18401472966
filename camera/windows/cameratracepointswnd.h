#pragma once

#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <functional>

class EditObjectView;

namespace Ui {
class CameraTracePointsWnd;
}

// Second calibration step: the machine marks a test square, the user clicks
// its four corners in the undistorted picture, and the points become the
// trace points of the overlay homography (also sent to the machine).
// Points are in pixels of the undistorted, enlarged frame, before zoom.
class CameraTracePointsWnd : public QWidget
{
    Q_OBJECT
public:
    // ensureDocumentSaved offers the user's document for saving before the
    // test square replaces it; false when the user cancels. Without one the
    // document is kept.
    using SaveCheck = std::function<bool()>;
    explicit CameraTracePointsWnd(SaveCheck ensureDocumentSaved = {}, QWidget* parent = nullptr);
    ~CameraTracePointsWnd() override;

    const QList<QPointF>& points() const { return m_points; }
    float zoom() const { return m_fZoom; }
    void drawPointInImage(QImage& image);
    // The test square replaces the document once per opening of the panel;
    // false when the user kept the document.
    bool createRectTestOnce();
    void moveToZeroWhenMarkComplete();

public slots:
    void updateVideo();
    void TracePointSlot(int x, int y);
    void on_btnPreview_clicked();
    void on_btnMark_clicked();
    void on_btnTracePoints_clicked();
    void on_btnSave_clicked();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void watchStep();
    // Tells why a start of the test square failed; false for a start.
    bool startRefused(int result);
    EditObjectView* editObject();

    Ui::CameraTracePointsWnd* ui;
    bool m_bFirstFrame = true;
    int m_nWatchCount = 0;
    EditObjectView* m_pEditObject = nullptr;
    SaveCheck m_ensureDocumentSaved;
    QTimer m_videoTimer;
    float m_fZoom = 0.5787037f;  // 1 / 1.728
    QList<QPointF> m_points;
};
