#pragma once

#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QVector>
#include <QVector3D>

#include <dl_creationadapter.h>
#include <dl_entities.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/dxf/dxflinepath.h"

// The store of one DXF block: the model space ("magic_default") or one BLOCK
// definition. Records arrive from the reader already multiplied by the scale
// factors (virtual units), except ellipses, which are scaled when converted.
// Output geometry is in the drawing's orientation (y up).
class DxfBlock : public QObject, public DL_CreationAdapter
{
    Q_OBJECT
public:
    DxfBlock(const DL_BlockData& data, bool scaleFlag, double sx, double sy, double sz, QObject* parent = nullptr);

    void setScale(bool scaleFlag, double sx, double sy, double sz);
    const DL_BlockData& blockData() const { return m_blockData; }
    double scaleX() const { return m_bScale ? m_dScaleX : 1.0; }
    double scaleY() const { return m_bScale ? m_dScaleY : 1.0; }
    // Arc tolerance (virtual units) of the next conversions instead of
    // DxfCfg's, so that geometry made again matches what was made first;
    // a negative value goes back to DxfCfg's.
    void setArcTolerance(float tolerance) { m_fArcTolerance = tolerance; }

    void addText(const DL_TextData& data) override;
    void addLine(const DL_LineData& data) override;
    void addArc(const DL_ArcData& data) override;
    void addCircle(const DL_CircleData& data) override;
    void addEllipse(const DL_EllipseData& data) override;
    void addPolyline(const DL_PolylineData& data) override;
    void addPoint(const DL_PointData& data) override;
    void addSpline(const DL_SplineData& data) override;
    void addBlock(const DL_BlockData& data) override;
    void endBlock() override;
    void addLayer(const DL_LayerData& data) override;
    void addLinetype(const DL_LinetypeData& data) override;
    void addLinetypeDash(double length) override;
    void addXLine(const DL_XLineData& data) override;
    void addRay(const DL_RayData& data) override;
    void addVertex(const DL_VertexData& data) override;
    void addControlPoint(const DL_ControlPointData& data) override;
    void addFitPoint(const DL_FitPointData& data) override;
    void addKnot(const DL_KnotData& data) override;
    void addInsert(const DL_InsertData& data) override;
    void addSolid(const DL_SolidData& data) override;
    void addTrace(const DL_TraceData& data) override;
    void addTextStyle(const DL_StyleData& data) override;
    void addMTextChunk(const std::string& text) override;
    void addMText(const DL_MTextData& data) override;
    void addArcAlignedText(const DL_ArcAlignedTextData& data) override;
    void addAttribute(const DL_AttributeData& data) override;
    void addDimAlign(const DL_DimensionData& data, const DL_DimAlignedData& edata) override;
    void addDimLinear(const DL_DimensionData& data, const DL_DimLinearData& edata) override;
    void addDimRadial(const DL_DimensionData& data, const DL_DimRadialData& edata) override;
    void addDimDiametric(const DL_DimensionData& data, const DL_DimDiametricData& edata) override;
    void addDimAngular(const DL_DimensionData& data, const DL_DimAngular2LData& edata) override;
    void addDimAngular3P(const DL_DimensionData& data, const DL_DimAngular3PData& edata) override;
    void addDimOrdinate(const DL_DimensionData& data, const DL_DimOrdinateData& edata) override;
    void addLeader(const DL_LeaderData& data) override;
    void addLeaderVertex(const DL_LeaderVertexData& data) override;
    void addHatch(const DL_HatchData& data) override;
    void addHatchLoop(const DL_HatchLoopData& data) override;
    void addHatchEdge(const DL_HatchEdgeData& data) override;
    void addImage(const DL_ImageData& data) override;
    void linkImage(const DL_ImageDefData& data) override;
    void addXRecord(const std::string& handle) override;
    void addXRecordString(int code, const std::string& value) override;
    void addXRecordReal(int code, double value) override;
    void addXRecordInt(int code, int value) override;
    void addXRecordBool(int code, bool value) override;
    void addXDataApp(const std::string& appId) override;
    void addXDataString(int code, const std::string& value) override;
    void addXDataReal(int code, double value) override;
    void addXDataInt(int code, int value) override;
    void addDictionary(const DL_DictionaryData& data) override;
    void addDictionaryEntry(const DL_DictionaryEntryData& data) override;
    void setVariableVector(const std::string& key, double v1, double v2, double v3, int code) override;
    void setVariableString(const std::string& key, const std::string& value, int code) override;
    void setVariableInt(const std::string& key, int value, int code) override;
    void setVariableDouble(const std::string& key, double value, int code) override;
    void add3dFace(const DL_3dFaceData& data) override;
    void addComment(const std::string& comment) override;
    void endSequence() override;

    // Appends (does not clear) the block's ordinary geometry.
    bool generateDxfBlock(QVector<QVector<QPointF> >& polylines, QList<QPainterPath>& paths);
    // The same geometry handed over piece by piece as it is made and not
    // kept: every polyline first (in generateDxfBlock's order), then every
    // path (in its order), so a large drawing need not be held twice.
    static constexpr int kSplineSamples = 1000;   // points along every spline
    struct Sink
    {
        std::function<void(const QVector<QPointF>&)> polyline;
        std::function<void(const QPainterPath&)> path;
        // Optional: what the sink makes of each path on its own, made on
        // the helper thread that made the path (any thread) and handed to
        // notedPath with it instead of the path alone.
        std::function<std::shared_ptr<const void>(const QPainterPath&)> note;
        std::function<void(const QPainterPath&, const std::shared_ptr<const void>&)> notedPath;
        // The same for polylines.
        std::function<std::shared_ptr<const void>(const QVector<QPointF>&)> notePolyline;
        std::function<void(const QVector<QPointF>&, const std::shared_ptr<const void>&)> notedPolyline;
        // Optional, beside note and notedPath: an ARC or a polyline (the
        // outlines of straight segments) handed over as its points (see
        // DxfLinePath) with its box and what noteLines made of it there,
        // instead of as a path. One that the points cannot hold exactly
        // comes as a path all the same.
        std::function<std::shared_ptr<const void>(const DxfLinePath&)> noteLines;
        std::function<void(const DxfLinePath&, const QRectF&, const std::shared_ptr<const void>&)> notedLines;
    };
    void streamDxfBlock(const Sink& sink);
    // At least as many points and path elements as generateDxfBlock makes
    // (text guessed generously), for reserving the storage of the output.
    qint64 estimateElements() const;

    void generateDxfText(const QList<DL_TextData>& texts, QList<QPainterPath>& paths);
    void generateDxfMText(const QList<DL_MTextData>& mtexts, QList<QPainterPath>& paths);
    void generateDxfLines(QList<DL_LineData>& lines, QVector<QVector<QPointF> >& polylines);
    void generateDxfArcs(QList<DL_ArcData>& arcs, QList<QPainterPath>& paths);
    void generateDxfCircles(QList<DL_CircleData>& circles, QList<QPainterPath>& paths);
    void generateDxfEllipses(QList<DL_EllipseData>& ellipses, QList<QPainterPath>& paths);
    void generateDxfPolylines(QList<DL_PolylineData>& polylines, QList<DL_VertexData>& vertices,
                              QList<QPainterPath>& paths);
    void generateDxfPolylines(QList<DL_PolylineData>& polylines, QList<DL_VertexData>& vertices,
                              QVector<QVector<QPointF> >& out);
    void generateDxfPoints(QList<DL_PointData>& points, QVector<QVector<QPointF> >& polylines);
    void generateDxfSplines(QList<DL_SplineData>& splines, QList<DL_ControlPointData>& controlPoints,
                            QList<DL_KnotData>& knots, QVector<QVector<QPointF> >& polylines);
    void generateDxfSolids(QList<DL_TraceData>& solids, QList<QPainterPath>& paths);
    void generateDxfHatchs(QList<DL_HatchData>& hatches, QVector<QVector<QPointF> >& polylines,
                           QList<QPainterPath>& paths);

    // Angles in radians; reversed runs clockwise from startAngle to endAngle.
    void createArcPolygen(QPolygonF& polygon, DL_PointData centre, double radius, double startAngle,
                          double endAngle, bool reversed);
    QList<QVector3D> expandPolygon(QList<QVector3D> polygon, float distance);
    bool bulge_to_arc(DL_PointData p1, DL_PointData p2, double bulge, DL_PointData& centre, double& startAngle,
                      double& endAngle, double& radius);
    bool bulge_to_arc2(DL_PointData p1, DL_PointData p2, double bulge, DL_PointData& centre, double& startAngle,
                       double& endAngle, double& radius);
    DL_PointData from_angle(double angle, double radius);
    void fixSplineNControl();

    QList<DL_LineData> m_listLine;
    QList<DL_TextData> m_listText;
    QList<DL_MTextData> m_listMText;
    QList<DL_ArcData> m_listArc;
    QList<DL_CircleData> m_listCircle;
    QList<DL_EllipseData> m_listEllipse;
    QList<DL_PolylineData> m_listPolyline;
    QList<DL_PointData> m_listPoint;
    QList<DL_SplineData> m_listSpline;
    QList<DL_BlockData> m_listBlock;
    QList<DL_VertexData> m_listVertex;
    QList<DL_LayerData> m_listLayer;
    QList<DL_LinetypeData> m_listLinetype;
    QList<DL_XLineData> m_listXLine;
    QList<DL_RayData> m_listRay;
    QList<DL_ControlPointData> m_listControlPoint;
    QList<DL_KnotData> m_listKnot;
    QList<DL_FitPointData> m_listFitPoint;
    QList<DL_HatchData> m_listHatch;
    QList<DL_HatchLoopData> m_listHatchLoop;
    QList<DL_HatchEdgeData> m_listHatchEdge;
    QList<DL_TraceData> m_listSolid;
    QList<DL_InsertData> m_listInsert;

private:
    // One edge of a hatch boundary loop appended to the loop's path.
    void appendHatchEdge(const DL_HatchEdgeData& edge, QPainterPath& loop);
    // Path: QPainterPath, or DxfLinePath for the same outline as points.
    template<typename Path>
    void appendPolylineTo(const QList<DL_VertexData>& vertices, int first, int count, bool closed, Path& path,
                          QVector<QVector3D>* points);
    // One ARC's outline as generateDxfArcs makes it; false where it draws
    // nothing. polygon is working space.
    template<typename Path>
    bool makeArcPath(const DL_ArcData& arc, QPolygonF& polygon, Path& path);
    // The same outline as points, walked straight into them.
    bool makeArcPath(const DL_ArcData& arc, QPolygonF& polygon, DxfLinePath& path);
    // The points createArcPolygen makes, handed to put one by one after
    // begin(at most so many); false (and neither called) where it makes none.
    template<typename Begin, typename Put>
    bool walkArc(const DL_PointData& centre, double radius, double startAngle, double endAngle, bool reversed,
                 const Begin& begin, const Put& put) const;
    QPainterPath ellipsePath(const DL_EllipseData& e, bool reversed) const;
    double arcTolerance() const;
    // Where output goes: the sink while streamDxfBlock runs and the
    // containers are its own, else the containers.
    void emitPolyline(QVector<QVector<QPointF> >& polylines, const QVector<QPointF>& line);
    // The steps of streamDxfBlock, in its order: each adds its runs, made
    // and handed over with those of the others in one go.
    struct StreamStep;
    void streamLinesAndPoints(const Sink& sink, std::vector<StreamStep>& steps);
    void streamSplines(const Sink& sink, std::vector<StreamStep>& steps);
    void streamTextsAndCurves(const Sink& sink, std::vector<StreamStep>& steps);
    void streamPolylinePaths(const Sink& sink, std::vector<StreamStep>& steps);
    static void streamSteps(const std::vector<StreamStep>& steps);
    void emitPath(QList<QPainterPath>& paths, const QPainterPath& path);
    const Sink* m_pSink = nullptr;
    const void* m_pSinkPolylines = nullptr;
    const void* m_pSinkPaths = nullptr;

    DL_BlockData m_blockData;
    bool m_bInSpline = false;
    int m_nDroppedCtrlPoints = 0;
    bool m_bScale = false;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dScaleZ = 1.0;
    bool m_bInPolyline = false;
    int m_nVertexCount = 0;
    double m_dOffset = 0.0;
    QPointF m_lastPoint{9999.99, 9999.99};
    float m_fArcTolerance = -1.0f;
    std::string m_strMTextChunks;   // leading chunks of the next MTEXT string
    // Where each hatch's loops and each loop's edges begin in the shared
    // lists, taken as they arrive: dxflib reports a polyline boundary as an
    // empty loop followed by a loop of one edge, so the declared counts do
    // not line up with the records.
    QList<int> m_listHatchFirstLoop;
    QList<int> m_listLoopFirstEdge;
};
