#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

#include "jobs/markdata.h"
#include "jobs/pointhash.h"
#include "objects/nm_rect.h"

class QResizeEvent;
class CObjBase;
class CObjText;
class CObjTextSerial;
class CObjTextDateTime;
class CObjImage;
class CObjImageOutline;
class CObjVector;
class CObjBarCode;
class CObj3D;
class CObjGroup;
class MyGraphicsScene;
class MyGraphicsView;
class SelectBuffer;
class QGraphicsItem;
class MarkRecordList;

// The open document: the scene of objects on the marking field, the current
// selection, the 8 pens, the three size pairs and the one name counter.
// Sizes: real = scene units the field spans, device = field in millimetres,
// virtual = the machine's 0..65535 range. Object geometry is kept by the
// objects in virtual units.
class Document : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PEN_COUNT = 8;

    explicit Document(QWidget* parent = nullptr);
    ~Document() override;

    void Init();
    void setShowRect(float, float);

    // Factory: a new object, not yet in the scene (add it with addObjItem).
    // The counted kinds take the next name, the document's sizes, a z value
    // above the topmost item and are selected.
    CObjText* createObjText();
    CObjTextSerial* createObjTextSerial();
    CObjImage* createObjImage();
    CObjVector* createObjVector();
    CObjBarCode* createObjBarCode();
    CObj3D* createObj3D();
    CObjGroup* createObjGroup();
    // Bare constructors: no name, size, z value or selection.
    CObjTextDateTime* createObjTextDate();
    CObjTextDateTime* createObjTextTime();
    CObjVector* createRect();
    CObjVector* createLine();
    CObjVector* createRound();

    // Objects in the scene.
    void addObjItem(CObjBase* obj);
    void deleteObjItem(CObjBase* obj);
    // Takes the selection out of the scene; deletes the objects only with
    // bDelete, otherwise they stay alive for the caller (an undo command).
    void delSelObj(bool bDelete);
    void clear();
    // Top first. 1: all but group items; 2: group items and objects outside
    // any group item; other: all.
    QList<CObjBase*> getObjList(int kind);
    bool checkFileMarkType();
    QImage saveToImage();

    MyGraphicsScene* getScene() const { return m_pScene; }
    MyGraphicsView* getView() const { return m_pView; }
    SelectBuffer* getSelectBuffer() const { return m_pSelectBuffer; }
    // The scene's selectedItems() as of its last selectionChanged(): asking
    // the scene again rebuilds its selection set.
    const QList<QGraphicsItem*>& sceneSelection() const { return m_listSceneSelected; }

    void setSelMark(bool on) { m_bSelMark = on; }
    bool getSelMark() const { return m_bSelMark; }

    // Pens 0..7; the index is the caller's to keep in range.
    QVariantMap getPenParam(int i) const { return m_mapPenParam[i]; }
    void setPenParam(int i, QVariantMap map) { m_mapPenParam[i] = map; }

    // Sizes.
    void setRealSize(float w, float h);
    void setRealSize(float w, float h, float sceneW, float sceneH);
    void setDevSize(float w, float h);
    void setVirSize(float w, float h);
    void updateItemsSize();
    void setUseType(int type) { m_nUseType = type; }

    float GetDev2ScreenRealRatioX() const;
    float GetDev2ScreenRealRatioY() const;
    float GetScreenReal2DevRatioX() const;
    float GetScreenReal2DevRatioY() const;
    float GetDev2ScreenVirRatioX() const;
    float GetDev2ScreenVirRatioY() const;
    float GetScreenReal2ScreenVirRatioX() const;
    float GetScreenReal2ScreenVirRatioY() const;
    float GetScreenVir2DevRatioX() const;
    float GetScreenVir2DevRatioY() const;
    float GetScreenVir2ScreenRealRatioX() const;
    float GetScreenVir2ScreenRealRatioY() const;

    // Device points: origin at the field centre, Y up; virtual points:
    // origin at the top-left corner, Y down.
    void getDevPosFromVir(float devSize, float virSize, QPointF vir, QPointF& dev);
    void getVirPosFormDev(float devSize, float virSize, QPointF dev, QPointF& vir);
    void GetVirPosFromDevPos(float x, float y, float& vx, float& vy);
    float GetVirPosXFromDevPosX(float x);
    float GetVirPosYFromDevPosY(float y);

    // Union of every scene item's box, device millimetres; an empty document
    // gives the inverted box left 1000, top -1000, right -1000, bottom 1000.
    void getBoundingBox(NM_RECT& rect);
    void releaseCombineImage();

    // The ".bwf" document file (layout in docs/bwf-format.md).
    // save: written atomically; false (file on disk unchanged, reason in
    // GlobalCfg::m_strErrReason) when it cannot be written.
    bool save(QString path, QVariantMap header);
    // open: true when the file was read and holds objects. A file that cannot
    // be read, is truncated or malformed leaves the document untouched and
    // returns false with the reason in *errorText (and m_strErrReason); a
    // well-formed file without objects empties the document, returns false
    // and leaves *errorText empty.
    bool open(QString path, QVariantMap& header, QString* errorText = nullptr);
    // The object count of a file; -1 when its start cannot be read.
    int getFileObjCount(QString path);

signals:
    void selChanged();
    void changed(QList<QRectF> region);

public slots:
    void selectChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

public:
    MyGraphicsScene* m_pScene = nullptr;
    SelectBuffer* m_pSelectBuffer = nullptr;
    MyGraphicsView* m_pView = nullptr;
    QWidget* m_pParent = nullptr;
    float m_fRealWidth = 0.0f;
    float m_fRealHeight = 0.0f;
    float m_fDevWidth = 0.0f;
    float m_fDevHeight = 0.0f;
    float m_fVirWidth = 0.0f;
    float m_fVirHeight = 0.0f;
    int m_nUseType = 0;
    QVariantMap m_mapPenParam[PEN_COUNT];
    int m_nObjCount = 0;
    QVariantMap m_mapLastMarkParam;
    bool m_bSelMark = true;
    CObjImageOutline* m_pCombineImage = nullptr;

private:
    QList<QGraphicsItem*> m_listSceneSelected;
    // Sizes, name, z value and selection of a counted new object.
    void initNewObj(CObjBase* obj, const char* prefix);
    qreal nextZValue() const;
    QList<CObjBase*> itemsTopFirst() const;

    // While a file is read the reader stacks and selects the objects itself.
    bool m_bReadingFile = false;

    // ---- jobs: the objects a job takes ----------------------------------------
public:
    // Topmost first: every scene object, or only the selected ones when the
    // document marks its selection only and something is selected.
    QList<CObjBase*> getMarkObjList();

    // ---- jobs: main road (object parameters, outlines, main builder, red light)
public:
    // Every builder returns the complete record list ending with opcode 255,
    // or an empty list when it cannot build the job (the caller refuses it).
    // buildData refuses a relief of more than 255 layers (a pixel's layer
    // travels in the opcode byte), with the reason in GlobalCfg::m_strErrReason
    // and the Z position left as it was. k: Z pulses per mm.
    QList<MarkData> getPropertyMarkParam(QMap<QString, QVariant> map);
    QList<MarkData> getObjMarkParam(CObjBase* obj);
    QList<MarkData> buildData(float k, int zMarkSpeed, int zReturnSpeed);
    QList<MarkData> buildObjStartZ(QMap<QString, QVariant> properties, float k, int zMarkSpeed, int zReturnSpeed);
    QList<MarkData> buildPreviewSizeData();
    QList<MarkData> buildPreviewSelectSizeData2();
    // maxRecords >= 0: a trace that grows past that many records is cut
    // short (it is previewed by size boxes anyway); the partial list returned
    // is longer than maxRecords and has no end marker.
    QList<MarkData> buildPreviewData(int maxRecords = -1);

    // The parameter records in front of an object: its own map when it has
    // one, else its pen's; none when that map was the last one sent.
    QList<MarkData> getObjParamRecords(CObjBase* obj);
    // Virtual-unit rectangle (x, y, width, height) of the size data of the
    // listed items the job would take; (0, 0, 0, 0) when none adds anything.
    QRectF calcSelectSizeByMarkData(QList<QGraphicsItem*> items);
    // Box previews around the selection's and all items' scene boxes.
    QList<MarkData> buildPreviewSelectSizeData();
    QList<MarkData> buildPreviewAllSizeData();

private:
    // Bitmap dots: every 0 byte of a one-byte-per-pixel image, rows
    // alternating; pitch in mm per pixel, corner in virtual units.
    void appendBitmap(MarkRecordList& out, const QImage& image, float pitch, double cornerX, double cornerY);
    // The grey block of a depth-map relief; false, with the reason in
    // GlobalCfg::m_strErrReason, when its layers do not fit in a record.
    bool appendReliefBlock(MarkRecordList& out, CObjBase* obj, const QVariantMap& props, const QImage& image,
                           float k, int zMarkSpeed, int zReturnSpeed, double cornerX, double cornerY);
    // The box of four marks around a virtual-unit rectangle, then the end.
    static void appendBox(MarkRecordList& out, const QRectF& r);
    // Preview dots of an image: every byte of 199 or less, no jumps; rows
    // left to right, or alternating with boustrophedon.
    void appendPreviewDots(MarkRecordList& out, const QImage& image, float pitch, double cornerX, double cornerY,
                           bool boustrophedon);
    // Where an item's size or outline paths start, in virtual units: its
    // position, or for an image object the top-left corner of its scene box.
    QPointF outlineOrigin(CObjBase* obj) const;

    // ---- jobs: GRBL job data, image scan lines, document rendered to images ---
public:
    // G-code devices. Records of opcode 34 are laser-off raster travel.
    // Object ordered, each object framed by 29/30 (job streaming uses it when
    // some object has its own mark parameters).
    QList<MarkData> buildGrblData();
    // Pen after pen: parameters, hatches, then outlines and images. A pitch
    // of 0 or more (mm) replaces every hatch spacing and the image pixel
    // pitch for this build only; -1 keeps the objects' own.
    QList<MarkData> buildDJGrblDataByPen(float pitch);
    // Object-ordered sibling of the pen-ordered builder.
    QList<MarkData> buildDJGrblData(float pitch);

    // Record producers of the pen-ordered builders (no parameter, frame or
    // end records). Paths and records are in absolute virtual units.
    // Horizontal hatch segments of a closed outline, spacing in mm; empty for
    // a spacing that is not above 0.
    QPainterPath getGrblFillPath(QPainterPath path, float spacing);
    QList<MarkData> getGrblFillData(QPainterPath path, float spacing);
    // The image raster; a pitch above 0 (mm per pixel) renders a copy of the
    // object at 25.4 / pitch dpi, the object itself keeps its resolution.
    QList<MarkData> getGrblImageData(CObjBase* obj, float pitch);
    QList<MarkData> getGrblPathData(CObjBase* obj);
    // Date and time texts hand their outline as one path ("DataOutline"):
    // written like getGrblPathData.
    QList<MarkData> getGrblOutlinePathData(CObjBase* obj);
    // "FillMode" asks for a hatch: 4, or bit 2 set.
    bool isFill(int fillMode);
    void depthImgToPath(QImage* image, int, int, QPainterPath& path);

    // Scan lines in pixel coordinates (x right, y down). A pixel is light
    // when the low byte of QImage::pixel() is 2 or more. The two scans need
    // Format_Mono and return two-point subpaths of the light stretches.
    QPainterPath scanWithSlantedLine(const QImage& image, double angle, double offset, bool forward);
    QPainterPath scanWithVLine(const QImage& image, double, double x, bool fromLeft);
    // Light pixels of a band not yet in seen, which they are added to.
    QVector<QPoint> collectPointsBetweenLines(const QImage& image, QSet<QPoint>& seen, double angle,
                                              double offsetA, double offsetB, bool);
    QVector<QPoint> collectPointsLineV(const QImage& image, QSet<QPoint>& seen, double, double xA, double xB,
                                       bool);

    // Items a job takes, topmost first: the selection only when the document
    // marks its selection only and something is selected.
    QList<QGraphicsItem*> getSelectOrAllItem();
    // The items of getSelectOrAllItem() that are not outline-marked, then one
    // hidden combined image object (the document's m_pCombineImage, freed
    // by releaseCombineImage) holding the outlines of the others at dpi.
    QList<QGraphicsItem*> combineOutlinePathToImg(int dpi);
    // Everything the job takes, black on white at 254 dpi; rect is the
    // rendered rectangle in virtual units. False when there is no content.
    bool combineAllObjToImg(QImage& image, QRectF& rect);

private:
    // Parameter records of an object: its own map when it has one, else its
    // pen's (none when equal to the map sent last).
    QList<MarkData> grblParamRecords(CObjBase* obj);
    QVariantMap grblPenMap(int pen) const;
    // Hatch spacing in mm: pitch when 0 or more, else "FillSpace", else 0.1.
    float grblSpacing(CObjBase* obj, float pitch);
    // A date or time text as the G-code builders write it: raster hatch of
    // the glyphs when "FillMode" asks for one, then the outline.
    QList<MarkData> grblDateTimeRecords(CObjBase* obj, float pitch, bool fill, bool outline);

    // ---- jobs: flying, one-dimensional moving, rotary, extension axis ---------
public:
    // Normalises the document for moving work (hatch angle 90, leftmost object
    // on the field's centre line). Callers keep the user's document as it was
    // with a JobScope (document/jobscope.h) around the build.
    void setFlyChanged();
    QList<MarkData> buildFlyData();
    QList<MarkData> buildMotorMoveData(float k, int n);
    QList<MarkData> buildRotateMoveData(float k, int n);
    QList<MarkData> buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm);
    QList<MarkData> buildMotorPreviewSizeData(float pulsesPerMm);
    // The extension-axis job over one image of the whole document.
    QList<MarkData> buildMotorData(float pulsesPerMm);

private:
    enum class WindowedJob { Flying, Moving, Rotary };
    // The flying, moving and rotary jobs share one walk; k is the axis'
    // pulses per millimetre and n its delay record (moving and rotary only).
    QList<MarkData> buildWindowedJob(WindowedJob kind, float k, int n);
    // The object's own parameter records, or its pen's (none when equal to
    // the set sent last).
    QList<MarkData> objParamRecords(CObjBase* obj);
};
