#pragma once

#include <QObject>
#include <QString>

#include <dl_creationadapter.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "import/dxf/dxfpieces.h"
#include "import/dxf/dxfrecorder.h"

class DxfBlock;
class DxfGroupReader;
class DxflibFeed;
class QTextCodec;

// Reads one DXF file in its constructor and sorts every record into per-block
// stores: the model space under "magic_default" and one per BLOCK definition.
// The scale factors (virtual units per drawing unit) are the caller's factors
// per millimetre times the millimetres of the header's drawing unit
// ($INSUNITS), shrunk when the header's extents would not fit 60000 virtual
// units. Only what a CAD program shows of the model space is kept: entities
// in paper space and on layers that are off or frozen are dropped, and
// entities drawn in a mirrored plane (extrusion (0, 0, -1)) are mirrored into
// the drawing's plane.
class DxfReader : public QObject, public DL_CreationAdapter
{
    Q_OBJECT
public:
    static constexpr const char* kDefaultBlock = "magic_default";
    static constexpr double kMaxExtent = 60000.0;   // virtual units; the field spans 0..65535

    DxfReader(const QString& path, bool scaleFlag, double sx, double sy, double sz, QObject* parent = nullptr);
    ~DxfReader() override;

    // Null for a name the file does not define. A BLOCK definition is kept
    // as a light record of what it holds while the file is read; its store
    // is made when it is first looked up (a file may define a million
    // blocks of which the drawing reaches a few).
    DxfBlock* block(const std::string& name) const;
    // Every block, all made.
    const std::map<std::string, DxfBlock*>& blocks() const;
    bool defines(const std::string& name) const { return m_mapBlock.count(name) || m_mapPending.count(name); }

    // Whether dxflib could open the file at all.
    bool isOpened() const { return m_bOpened; }
    // dxflib's own exception, caught inside the parse (damaged file).
    bool parseFailed() const { return m_bParseFailed; }
    // The file's blocks are surely nested deeper than the import takes
    // (DxfNesting): nothing of it was parsed.
    bool nestedTooDeep() const { return m_bNestedTooDeep; }
    // The file ends inside a section (its ENDSEC and EOF cut off): the
    // number of its last line (line feeds, CR LF and CR alone each end one),
    // 0 where it ends whole. Nothing of such a file is to be imported.
    int cutAtLine() const { return m_nCutAtLine; }
    // The name of the section it ends in (empty where the name was cut off).
    QString cutInSection() const { return m_nCutAtLine ? QString::fromStdString(m_strSection) : QString(); }

    // A large file's entities and block definitions are read in pieces by
    // several group readers at once (what they leave to dxflib read on this
    // thread, in the file's order), as many as the cores the process may
    // use (up to eight), from a file of fromBytes on, each piece with at
    // least minPieceBytes of them; pieces > 0 asks for that many whatever
    // the cores.
    static constexpr int kPiecesFrom = 1 << 20;
    static constexpr int kMinPieceBytes = 256 << 10;
    static void setPieceReading(int pieces, int fromBytes = kPiecesFrom, int minPieceBytes = kMinPieceBytes);
    // Empty where pieces are read; else why every file is read whole by
    // dxflib's own file reader (the dxflib loaded is not the one the group
    // reader and reading in pieces were made for).
    static QString piecesOff();
    // A real as dxflib's toReal reads it (see the source for the rules).
    static double readReal(const std::string& text);
    // dxflib's read of the groups of bytes [from, to) into into, as its
    // file reader would make it, with an EOF group after them where
    // closeWithEof: every line whole and shorter than dxflib's read, no NUL
    // in them (what reading in pieces checks first). fastEntities: the
    // common entities are read here straight from the bytes (DxfGroupReader),
    // with the same reports. False where dxflib gave up (a damaged file).
    static bool readGroups(const QByteArray& bytes, int from, int to, bool closeWithEof, DL_CreationInterface* into,
                           bool fastEntities = true);
    // The same through feed's dxflib; with deferTo (into itself), the
    // pairs for dxflib are kept there for feed, in their place.
    // lastPolyline: DxfLines::lastPolyline of bytes where known (null:
    // looked for here).
    static bool readGroups(const QByteArray& bytes, int from, int to, bool closeWithEof, DL_CreationInterface* into,
                           DxflibFeed& feed, DxfRecorder* deferTo, const int* lastPolyline = nullptr);
    // The pieces the file was read in; 1 where it was read whole.
    int piecesRead() const { return m_nPieces; }
    // What a read in pieces took, ms of CPU time of the threads named
    // (waitMs: wall-clock time this thread waited for the helpers); zeros
    // for a file read whole.
    struct PieceCosts
    {
        int pieces = 1;
        double planMs = 0;     // finding the cuts (on a helper while the counts are checked)
        double firstMs = 0;    // the first piece, on this thread
        double othersMs = 0;   // the other pieces, on the helpers together
        double replayMs = 0;   // their reports made here, on this thread
        double lastMs = 0;     // what follows the entities, on this thread
        double waitMs = 0;
    };
    const PieceCosts& pieceCosts() const { return m_costs; }

    // The code and value pairs the reader looks at (processCodeValuePair).
    static bool readsPair(unsigned int groupCode) { return groupCode == 0 || groupCode == 9 || groupCode == 50; }
    // Of those, the ones whose value it reads.
    static bool readsValue(unsigned int groupCode) { return groupCode == 50; }
    // Of those, the ones that end an entity: after two of them in a row the
    // rotations the reader holds are both unset.
    static bool endsEntity(unsigned int groupCode) { return groupCode == 0 || groupCode == 9; }

    QTextCodec* initCodecFromFile();
    QTextCodec* getCodecFromFile() const { return m_pCodec; }
    void fixScaleFactorWhenScopeLarge();
    // Millimetres per drawing unit of an $INSUNITS value; 1 for unitless and
    // for values without a length.
    static double millimetresPerUnit(int insunits);
    void setScale(bool scaleFlag, double sx, double sy, double sz);
    double scaleX() const { return m_dScaleX; }
    double scaleY() const { return m_dScaleY; }
    double scaleZ() const { return m_dScaleZ; }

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
    void processCodeValuePair(unsigned int groupCode, const std::string& groupValue) override;

private:
    // The rotation (group 50) of an entity as the file gives it, degrees.
    struct RawRotation {
        bool given = false;
        double degrees = 0;
    };
    // A BLOCK definition not made into its store yet: its BLOCK record (the
    // name is the map's key), the scale it is made with (an entry of
    // m_vecPendingScale) and the calls it receives, kept in m_pendingCalls
    // from one mark to the other. Small: a file may hold a million.
    struct PendingBlock
    {
        int flags = 0;
        int scale = 0;
        double bpx = 0, bpy = 0, bpz = 0;
        DxfRecorder::Mark from, to;
    };
    struct PendingScale
    {
        bool scale;
        double sx, sy, sz;
    };
    // Makes the store of a pending block and gives it what it was sent.
    DxfBlock* make(std::map<std::string, PendingBlock>::iterator pending) const;
    // The block being read made now: what follows reads the attributes
    // dxflib has set for it.
    void makeReading();
    // What receives the next record; null while a duplicate BLOCK
    // definition is being skipped.
    DL_CreationInterface* current() const;
    static QTextCodec* codecOf(bool readable, const QByteArray& bytes);
    // dxflib's read of file into into; false where it could not be opened
    // or gave up inside it.
    bool readWhole(const std::string& file, DL_CreationInterface* into);
    // Lets the file's bytes go once the last piece is read (its reports are
    // made and what follows the entities is read from a copy of that part).
    // planned: the cuts, found while the counts were checked (null: found
    // here); lastPolyline: DxfLines::lastPolyline of bytes, found then too
    // (null: each piece looks).
    bool readInPieces(QByteArray& bytes, const DxfPieces::Plan* planned, const int* lastPolyline);
    // The pairs of the bytes [from, to) to groups, an EOF group after them
    // where closeWithEof; false where dxflib gave up. lastPolyline as for
    // readGroups.
    static bool readPairs(const QByteArray& bytes, int from, int to, bool closeWithEof, DxfGroupReader& groups,
                          const int* lastPolyline = nullptr);
    int pieceThreads() const;
    // Whether the entity dxflib is reporting is left out: in paper space or
    // on a layer that is off or frozen. Inside a BLOCK definition layer "0"
    // stands for the layer of each INSERT, which is checked on the INSERT.
    bool leftOut() const;
    // Whether the entity lies in the mirrored plane, extrusion (0, 0, -1),
    // whose x axis is the drawing's -x.
    bool mirrored() const;
    // The entity, unless it is left out, to the current block: as read, or
    // mirrored into the drawing's plane by mirror where it lies in the
    // mirrored plane (kinds in world coordinates, and text, take none).
    template <typename Data, typename Mirror>
    void forwardEntity(const Data& data, void (DL_CreationInterface::*add)(const Data&), Mirror mirror);
    template <typename Data>
    void forwardEntity(const Data& data, void (DL_CreationInterface::*add)(const Data&));

    // dxflib reports an entity once the next one (or a variable, group 9)
    // begins: the rotation of the entity being read and of the one last
    // finished.
    RawRotation m_rotationReading;
    RawRotation m_rotationFinished;
    QString m_strPath;
    bool m_bScale;
    double m_dScaleX;
    double m_dScaleY;
    double m_dScaleZ;
    double m_dBaseX;          // the caller's factors, virtual units per mm
    double m_dBaseY;
    double m_dBaseZ;
    double m_dUnit = 1.0;     // mm per drawing unit
    double m_dFit = 1.0;      // reduction that fits the header's extents
    mutable std::map<std::string, DxfBlock*> m_mapBlock;
    mutable std::map<std::string, PendingBlock> m_mapPending;
    std::vector<PendingScale> m_vecPendingScale;
    // The pending block being read; its records go to m_pendingCalls.
    PendingBlock* m_pReading = nullptr;
    DxfRecorder m_pendingCalls{nullptr};
    // Blocks are made where they are first looked up, which may be on
    // another thread than the one that read the file.
    mutable std::recursive_mutex m_makeLock;
    std::string m_strCurBlock;
    std::vector<double> m_vecExtMin;
    std::vector<double> m_vecExtMax;
    QTextCodec* m_pCodec = nullptr;
    bool m_bSkipBlock = false;
    // Layer names (upper case) that are off or frozen.
    std::unordered_set<std::string> m_setHiddenLayers;
    // The vertices, control points, knots, loops and edges that follow
    // belong to an entity that is left out.
    bool m_bSkipParts = false;
    // The vertices that follow belong to a mirrored 2D polyline; a POLYLINE's
    // VERTEX records carry no extrusion of their own.
    bool m_bMirrorVertices = false;
    bool m_bOpened = false;
    bool m_bParseFailed = false;
    bool m_bNestedTooDeep = false;
    // The section being read, as its SECTION and ENDSEC groups went by.
    bool m_bInSection = false;
    bool m_bSectionNamed = false;  // the last pair was 0 SECTION
    std::string m_strSection;
    int m_nCutAtLine = 0;
    int m_nPieces = 1;
    PieceCosts m_costs;
};
