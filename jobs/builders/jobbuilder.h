#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

#include "jobs/builders/jobinput.h"
#include "jobs/builders/jobsettings.h"
#include "jobs/builders/jobsnapshot.h"
#include "jobs/records/markdata.h"
#include "jobs/pens/penvalues.h"
#include "jobs/records/pointhash.h"

class CObjBase;
class CObjImageOutline;
class MarkRecordList;
class PathMarkWalker;
class QGraphicsItem;

// Builds the record lists of every job kind from a snapshot of the document
// and the settings read for the job. One builder serves one job: it carries
// the parameter map sent last (a map goes out only when it differs), the Z
// position a 3D build moves on, the reason of a refusal and the combined
// outline image, for the caller to take over when the build is done.
class JobBuilder
{
    Q_DECLARE_TR_FUNCTIONS(JobBuilder)
public:
    JobBuilder(JobSnapshot snapshot, JobSettings settings, QVariantMap lastMarkParam = QVariantMap());
    ~JobBuilder();
    JobBuilder(const JobBuilder&) = delete;
    JobBuilder& operator=(const JobBuilder&) = delete;

    const JobSnapshot& snapshot() const { return m_snap; }
    // The parameter map sent last, after the build.
    const QVariantMap& lastMarkParam() const { return m_lastMarkParam; }
    // Why the last build was refused; empty when none was.
    const QString& errorReason() const { return m_errReason; }
    // A refusal found outside the builder's own steps (memory that ran out
    // around them); a reason the build set stays.
    void refuse(const QString& reason)
    {
        if (m_errReason.isEmpty())
            m_errReason = reason;
    }
    // The Z position and 3D target after the build (mm); zChanged() tells
    // whether the build moved or restored them.
    bool zChanged() const { return m_zChanged; }
    double motorCurZAxis() const { return m_curZ; }
    double motor3DDstZ() const { return m_dstZ; }
    // The combined outline image the last combineOutlinePathToImg made;
    // the caller owns it, nullptr when none was made.
    CObjImageOutline* takeCombineImage();

    // ---- main road (object parameters, outlines, main builder, red light) ---
    // Every builder returns the complete record list ending with opcode 255,
    // or an empty list when it cannot build the job (errorReason() says why).
    // buildData refuses a relief of more than 255 layers (a pixel's layer
    // travels in the opcode byte), with the Z position left as it was.
    // k: Z pulses per mm.
    MarkDataList getPropertyMarkParam(QMap<QString, QVariant> map);
    MarkDataList getObjMarkParam(CObjBase* obj);
    MarkDataList buildData(float k, int zMarkSpeed, int zReturnSpeed);
    // The same from inputs taken before (JobInput::Mark of the snapshot's
    // mark objects, topmost first); touches no object, so it may run on
    // another thread. In steps: begin, the inputs in order in as many
    // appends as they come in (false once the job is refused), then end,
    // which returns what buildData returns. dataSize and dataHead tell the
    // records made so far.
    MarkDataList buildData(const QVector<JobInput>& inputs, float k, int zMarkSpeed, int zReturnSpeed);
    void beginData(float k, int zMarkSpeed, int zReturnSpeed);
    bool appendData(const QVector<JobInput>& inputs);
    MarkDataList endData();
    int dataSize() const;
    MarkDataList dataHead(int n) const;
    // The same walk for documents with 3D work, handed out as it goes: the
    // sink gets a START, BATCH records as they are built (a relief layer by
    // layer, a point cloud chunk by chunk as the object makes it) and an
    // END; the list it is given is emptied after each call. The slice files
    // of reliefs ("BW<layer>.png") go into sliceFolder. Returns nothing.
    using BatchSink = std::function<void(int type, MarkDataList& records)>;
    enum AsyncBatch { AsyncStart = 0, AsyncBatch = 1, AsyncEnd = 2 };
    void buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed, const QString& sliceFolder, const BatchSink& sink);
    MarkDataList buildObjStartZ(QMap<QString, QVariant> properties, float k, int zMarkSpeed, int zReturnSpeed);
    MarkDataList buildPreviewSizeData();
    MarkDataList buildPreviewSelectSizeData2();
    // maxRecords >= 0: a trace that grows past that many records is cut
    // short (it is previewed by size boxes anyway); the partial list returned
    // is longer than maxRecords and has no end marker.
    MarkDataList buildPreviewData(int maxRecords = -1);
    // The three previews from inputs taken before: buildPreviewData reads
    // JobInput::Outline, the size previews JobInput::Size, of the mark
    // objects topmost first. They touch no object.
    MarkDataList buildPreviewData(const QVector<JobInput>& inputs, int maxRecords);
    MarkDataList buildPreviewSizeData(const QVector<JobInput>& inputs);
    MarkDataList buildPreviewSelectSizeData2(const QVector<JobInput>& inputs);
    // The trace and the size boxes in steps, like the main build. The
    // trace's append is false once the trace has grown past maxRecords (its
    // end is then the partial list); later appends add nothing.
    void beginTrace();
    bool appendTrace(const QVector<JobInput>& inputs, int maxRecords);
    MarkDataList endTrace();
    void beginSizeData();
    void appendSizeData(const QVector<JobInput>& inputs);
    MarkDataList endSizeData();

    // The parameter records in front of an object: its own map when it has
    // one, else its pen's; none when that map was the last one sent.
    // A key its own map lacks is taken from its pen, a key the pen lacks
    // from the laser kind's default pen (JobSettings::defaultPen).
    MarkDataList getObjParamRecords(CObjBase* obj);
    MarkDataList paramRecords(const QVariantMap& own, int pen);
    // Pen pen's map; empty for a number outside 0-7.
    QVariantMap penMap(int pen) const;
    // What the pen values' speeds are measured against in this build.
    PenValues::Scale penScale() const;
    // Virtual-unit rectangle (x, y, width, height) of the size data of the
    // listed items the job would take; (0, 0, 0, 0) when none adds anything.
    QRectF calcSelectSizeByMarkData(QList<QGraphicsItem*> items);
    // Box previews around the selected items' (the scene's selectedItems())
    // and all items' scene boxes.
    MarkDataList buildPreviewSelectSizeData(const QList<QGraphicsItem*>& selected);
    MarkDataList buildPreviewAllSizeData();

    // ---- G-code job data, image scan lines, document rendered to images ---
    // G-code devices. Records of opcode 34 are laser-off raster travel.
    // Object ordered, each object framed by 29/30.
    MarkDataList buildGrblData();
    // Pen after pen: parameters, hatches, then outlines and images. A pitch
    // of 0 or more (mm) replaces every hatch spacing and the image pixel
    // pitch for this build only; -1 keeps the objects' own.
    MarkDataList buildDJGrblDataByPen(float pitch);
    // Object-ordered sibling of the pen-ordered builder.
    MarkDataList buildDJGrblData(float pitch);

    // Record producers of the pen-ordered builders (no parameter, frame or
    // end records). Paths and records are in absolute virtual units.
    // Horizontal hatch segments of a closed outline, spacing in mm; empty for
    // a spacing that is not above 0.
    QPainterPath getGrblFillPath(QPainterPath path, float spacing);
    MarkDataList getGrblFillData(QPainterPath path, float spacing);
    // The image raster; a pitch above 0 (mm per pixel) renders a copy of the
    // object at 25.4 / pitch dpi, the object itself keeps its resolution.
    MarkDataList getGrblImageData(CObjBase* obj, float pitch);
    MarkDataList getGrblPathData(CObjBase* obj);
    // Date and time texts hand their outline as one path ("DataOutline"):
    // written like getGrblPathData.
    MarkDataList getGrblOutlinePathData(CObjBase* obj);
    // "FillMode" asks for a hatch: 4, or bit 2 set.
    static bool isFill(int fillMode);

    // Scan lines in pixel coordinates (x right, y down). A pixel is light
    // when the low byte of QImage::pixel() is 2 or more. The two scans need
    // Format_Mono and return two-point subpaths of the light stretches.
    static QPainterPath scanWithSlantedLine(const QImage& image, double angle, double offset, bool forward);
    static QPainterPath scanWithVLine(const QImage& image, double, double x, bool fromLeft);
    // Light pixels of a band not yet in seen, which they are added to.
    static QVector<QPoint> collectPointsBetweenLines(const QImage& image, QSet<QPoint>& seen, double angle,
                                                     double offsetA, double offsetB, bool);
    static QVector<QPoint> collectPointsLineV(const QImage& image, QSet<QPoint>& seen, double, double xA,
                                              double xB, bool);

    // The job's items (JobSnapshot::markItems()) that are not outline-marked,
    // then one hidden combined image object (see takeCombineImage()) holding
    // the outlines of the others at dpi.
    QList<QGraphicsItem*> combineOutlinePathToImg(int dpi);
    // Everything the job takes, black on white at 254 dpi; rect is the
    // rendered rectangle in virtual units. False when there is no content.
    bool combineAllObjToImg(QImage& image, QRectF& rect);

    // ---- flying, one-dimensional moving, rotary, extension axis ------------
    // Normalises the objects for moving work (hatch angle 90, leftmost object
    // on the field's centre line). Callers keep the user's document as it was
    // with a JobScope around the build and build from a snapshot taken after.
    static void setFlyChanged(const QList<QGraphicsItem*>& sceneItems);
    MarkDataList buildFlyData();
    MarkDataList buildMotorMoveData(float k, int n);
    MarkDataList buildRotateMoveData(float k, int n);
    MarkDataList buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm);
    MarkDataList buildMotorPreviewSizeData(float pulsesPerMm);
    // The extension-axis job over one image of the whole document.
    MarkDataList buildMotorData(float pulsesPerMm);

private:
    // Polygon lists and painter-path lists of one object (with the frame of
    // an inner engraving for "3DType" 2); origin in virtual units.
    void appendPathData(MarkRecordList& out, PathMarkWalker& walker, const JobInput& in, double originX,
                        double originY, float k, int zMarkSpeed, int zReturnSpeed);
    // The depth slices of a relief, one emission a layer.
    void emitReliefLayers(MarkRecordList& out, CObjBase* obj, const QVariantMap& props, const QImage* image,
                          float k, double cornerX, double cornerY, const QString& sliceFolder,
                          const std::function<void()>& emitBatch);
    // Bitmap dots: every 0 byte of a one-byte-per-pixel image, rows
    // alternating; pitch in mm per pixel, corner in virtual units.
    void appendBitmap(MarkRecordList& out, const QImage& image, float pitch, double cornerX, double cornerY);
    // The grey block of a depth-map relief; false, with the reason set, when
    // its layers do not fit in a record.
    bool appendReliefBlock(MarkRecordList& out, const NM_RECT& box, const QVariantMap& props, const QImage& image,
                           float k, int zMarkSpeed, int zReturnSpeed, double cornerX, double cornerY);
    // The layer count of a relief, depth / pitch; false with the reason set
    // when the pitch gives none or more than a pixel's opcode byte can carry.
    bool reliefLayerCount(const QVariantMap& props, int& n);
    // The box of four marks around a virtual-unit rectangle, then the end.
    static void appendBox(MarkRecordList& out, const QRectF& r);
    // One byte per pixel, as the bitmap and preview-dot walks read an image.
    static QImage asByteImage(const QImage& img);
    // Preview dots of an image: every byte of 199 or less, no jumps; rows
    // left to right, or alternating with boustrophedon.
    void appendPreviewDots(MarkRecordList& out, const QImage& image, float pitch, double cornerX, double cornerY,
                           bool boustrophedon);
    // Where an item's size or outline paths start, in virtual units: its
    // position, or for an image object the top-left corner of its scene box.
    QPointF outlineOrigin(const JobInput& in) const;
    // One object of the red-light trace.
    void appendOutline(MarkRecordList& out, PathMarkWalker& walker, const JobInput& in);
    // The paths, polygons or image dots of one of an object's maps in a
    // preview; image rows alternate with boustrophedon.
    void appendPreviewShape(MarkRecordList& out, PathMarkWalker& walker, const JobInput& in,
                            const JobInput::Data& data, bool boustrophedon);
    // Union of the size paths of the inputs, virtual units; false when none
    // adds anything.
    bool sizeBox(const QVector<JobInput>& inputs, QRectF& box) const;

    // Parameter records of an object: its own map when it has one, else its
    // pen's (none when equal to the map sent last).
    MarkDataList grblParamRecords(CObjBase* obj);
    // Hatch spacing in mm: pitch when 0 or more, else "FillSpace", else 0.1.
    float grblSpacing(CObjBase* obj, float pitch);
    // A date or time text as the G-code builders write it: raster hatch of
    // the glyphs when "FillMode" asks for one, then the outline.
    MarkDataList grblDateTimeRecords(CObjBase* obj, float pitch, bool fill, bool outline);

    enum class WindowedJob { Flying, Moving, Rotary };
    // The flying, moving and rotary jobs share one walk; k is the axis'
    // pulses per millimetre and n its delay record (moving and rotary only).
    MarkDataList buildWindowedJob(WindowedJob kind, float k, int n);
    // The object's own parameter records, or its pen's (none when equal to
    // the set sent last).
    MarkDataList objParamRecords(CObjBase* obj);

    // Z position and 3D target as the build moves them, mm.
    void setZ(double curZ, double dstZ);

    // A build between its steps: the list, its walker and what the main
    // build keeps for a refusal.
    struct Walk;
    // Runs append for one object of a preview; false, with the preview
    // failed and the reason set, when the object's data could not be taken
    // or memory ran out.
    bool traceable(Walk& w, const JobInput& in, const std::function<void()>& append);
    struct WalkEnd
    {
        void operator()(Walk* walk) const;
    };
    using WalkPtr = std::unique_ptr<Walk, WalkEnd>;
    WalkPtr m_walk;        // the main build
    WalkPtr m_previewWalk; // the trace or the size boxes

    JobSnapshot m_snap;
    JobSettings m_settings;
    QVariantMap m_lastMarkParam;
    QString m_errReason;
    double m_curZ = 0.0;
    double m_dstZ = 0.0;
    bool m_zChanged = false;
    CObjImageOutline* m_pCombineImage = nullptr;
};
