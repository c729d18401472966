#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

#include <vector>

class QAbstractButton;
class QTimer;
class CanvasEditor;
class CanvasHost;
class Document;
class PositionWnd;
class SelectBuffer;
class QtRuleBar;
class QtCornerBox;
class GridTool;

// The editing canvas over the document's scene. Scene units are real units
// (field 0..m_fRealWidth, Y down); positions handed to the facade are device
// mm (origin at the field centre, Y up).
class MyGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    enum DragType { DragNone = 0, DragRotate = 1, DragResize = 2 };

    MyGraphicsView(QGraphicsScene* scene, QWidget* parent = nullptr);
    ~MyGraphicsView() override;

    void setInfo(CanvasEditor* editObject, PositionWnd* positionWnd);
    void setRealSize(float w, float h);
    void setDevSize(float w, float h);
    void setPreview(bool on);
    void setViewMode(int mode);
    void setRotateAngle(float angle);
    void setMousePress(bool on);
    void setRulerVisible(bool on);
    void updateRuler();
    void resizeTop(const QPointF& p);
    void setVideoVisable(bool on);

    // Handle squares for the given frame and horizontal scale (scene units).
    static void handleRects(const QRectF& frame, qreal m11, QRectF& del, QRectF& rot,
                            QRectF& lock, QRectF& resize);
    // Selection frame of the given items: union of scene rects, grown by 1 and
    // to the minimum handle-friendly size.
    static QRectF selectionFrame(const QList<QGraphicsItem*>& items);
    // The same frame around a union of scene rects already taken.
    static QRectF frameAround(QRectF bounds);

    QtRuleBar* hRuleBar() const { return m_pHRuleBar; }
    QtRuleBar* vRuleBar() const { return m_pVRuleBar; }
    QtCornerBox* cornerBox() const { return m_pCornerBox; }
    QRectF selFrame() const { return m_rectSelFrame; }
    bool isSelFrameShown() const { return m_bSelFrameShown; }
    bool isDelHandleShown() const { return m_bShowDelHandle; }
    bool isRotateHandleShown() const { return m_bShowRotateHandle; }
    bool isLockHandleShown() const { return m_bShowLockHandle; }
    bool isResizeHandleShown() const { return m_bShowResizeHandle; }
    int dragType() const { return m_nDragType; }
    bool isVideoVisable() const { return m_bShowVideo; }
    QTimer* videoTimer() const { return m_pVideoTimer; }
    const QImage& videoImage() const { return m_imgVideo; }

signals:
    void cmdObjSignal(QVariantMap map);

public slots:
    void updateVideo();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    enum HandlePicture { PictureDel, PictureRotate, PictureLock, PictureUnlock, PictureMove, PictureCount };
    static const QImage& handlePicture(HandlePicture which);
    void sortSelected();
    // The paint of the items done here instead of by Qt's scene (see
    // mygraphicsview_paint.cpp); false where Qt paints the frame.
    bool paintFrame(QPaintEvent* event);
    bool paintOrderCurrent();
    bool lockOn() const;
    QAbstractButton* lockButton() const;
    void toggleLock();
    void hoverCursor(const QPointF& p);
    void moveHandleDrag(const QPointF& p);
    void finishHandleDrag();
    // Document and facade side of the gestures (mm, device space).
    static CanvasHost* hostOf(QObject* sceneParent);
    SelectBuffer* docSelect() const;
    void repaintDocument();
    void deleteSelection();
    void rotateSelection(float angle);
    void resizeSelection(float w, float h, bool keepRatio, bool widthLeads);
    void reportCameraError();
    float real2DevX() const;
    float real2DevY() const;

    QtRuleBar* m_pHRuleBar = nullptr;
    QtRuleBar* m_pVRuleBar = nullptr;
    QtCornerBox* m_pCornerBox = nullptr;
    GridTool* m_pGridTool = nullptr;
    bool m_bShowRuler = true;
    float m_fRealWidth = 0;
    float m_fRealHeight = 0;
    QGraphicsScene* m_pScene = nullptr;
    bool m_bPreview = false;
    bool m_bSelFrameShown = false;
    // The scene's selection as of its last selectionChanged(): every paint
    // draws the frame, and asking the scene rebuilds its selection set.
    QList<QGraphicsItem*> m_listSelected;
    bool m_bSelectedHas3D = false;
    bool m_bSelectedStale = true;
    bool m_bSelectedSorted = false;
    // The scene's items in the order it stacks them, bottom first, each with
    // Qt's own data of it (fetched ahead while an item before it is drawn),
    // as of the objects' stacking generation and the scene's item count.
    struct PaintEntry
    {
        QGraphicsItem* item;
        const void* itemData;
    };
    std::vector<PaintEntry> m_paintOrder;
    quint64 m_paintOrderGeneration = 0;
    int m_paintOrderCount = -1;
    // Every item of the scene is one that paints as it is asked, alone.
    bool m_paintOrderPlain = false;
    // While set, the scene tells its changes through its changed() signal,
    // which repaints this whole viewport (see the constructor).
    QMetaObject::Connection m_sceneChanges;
    QRectF m_rectMousePress;
    QRectF m_rectSelFrame;
    QRectF m_rectPressFrame;
    QPointF m_ptPressBoxPos;
    QSizeF m_sizePressBox;
    int m_nViewMode = 0;
    bool m_bMousePress = false;
    float m_fRotateAngle = 0;
    QPointF m_ptPressCenter;
    CanvasHost* m_pHost = nullptr;
    Document* m_pDocument = nullptr;
    SelectBuffer* m_pPressSelect = nullptr;
    CanvasEditor* m_pEditObject = nullptr;
    PositionWnd* m_pPositionWnd = nullptr;
    bool m_bShowDelHandle = false;
    bool m_bShowRotateHandle = false;
    bool m_bShowLockHandle = false;
    bool m_bShowResizeHandle = false;
    int m_nDragType = DragNone;
    bool m_bLeftPressed = false;
    bool m_bMiddlePan = false;
    int m_nSavedDragMode = QGraphicsView::RubberBandDrag;
    QPointF m_ptPress;
    float m_fRotateCenterX = 0;
    float m_fRotateCenterY = 0;
    double m_dLastAngle = 0;
    bool m_bShowVideo = false;
    QTimer* m_pVideoTimer = nullptr;
    QImage m_imgVideo;
    // Start of a handle drag, for its one undo map at release (mm).
    QPointF m_ptPressRef;
    QSizeF m_sizePressSel;
};
