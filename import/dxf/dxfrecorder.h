#pragma once

#include <dl_creationadapter.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Keeps what dxflib reports while it reads one piece of a file, in its
// order, so that another creation interface can be given the same calls
// later, on another thread: each report with the attributes and extrusion
// dxflib had set when it made it, and the code and value pairs the
// receiver asks for. The reports live in blocks of their own, given back
// to the system as a whole once they are handed over.
class DxflibFeed;

class DxfRecorder : public DL_CreationAdapter
{
public:
    // wantsValue: the codes of those pairs whose value the receiver reads
    // (null: all of them); the others are kept with an empty value. ends:
    // the codes of those pairs that only close what the pairs before them
    // opened, so that after two of them in a row the receiver is where it
    // would be after any number (null: none); a third in a row, with no
    // other pair kept between, is not kept.
    explicit DxfRecorder(bool (*wantsPair)(unsigned int), bool (*wantsValue)(unsigned int) = nullptr,
                         bool (*ends)(unsigned int) = nullptr);
    ~DxfRecorder() override;
    DxfRecorder(const DxfRecorder&) = delete;
    DxfRecorder& operator=(const DxfRecorder&) = delete;

    // Makes every report kept on target, in the order they came, and
    // forgets them.
    void replay(DL_CreationInterface& target);

    // Where the next report goes; the reports between two marks can be made
    // again and again on any target (replayRange), and are forgotten with
    // the recorder.
    struct Mark
    {
        uint32_t block = 0;
        uint32_t offset = 0;
    };
    Mark mark() const;
    void replayRange(Mark from, Mark to, DL_CreationInterface& target) const;

    // A pair for dxflib, handed to feed where the reports are made: what
    // dxflib reports of it goes to the target, or to nothing (toNone).
    void keepDxflibPair(DxflibFeed* feed, unsigned int code, const char* p, int n, bool toNone);

    void processCodeValuePair(unsigned int groupCode, const std::string& groupValue) override;
    void endSection() override;
    void addLayer(const DL_LayerData& data) override;
    void addLinetype(const DL_LinetypeData& data) override;
    void addLinetypeDash(double length) override;
    void addBlock(const DL_BlockData& data) override;
    void endBlock() override;
    void addTextStyle(const DL_StyleData& data) override;
    void addPoint(const DL_PointData& data) override;
    void addLine(const DL_LineData& data) override;
    void addXLine(const DL_XLineData& data) override;
    void addRay(const DL_RayData& data) override;
    void addArc(const DL_ArcData& data) override;
    void addCircle(const DL_CircleData& data) override;
    void addEllipse(const DL_EllipseData& data) override;
    void addPolyline(const DL_PolylineData& data) override;
    void addVertex(const DL_VertexData& data) override;
    void addSpline(const DL_SplineData& data) override;
    void addControlPoint(const DL_ControlPointData& data) override;
    void addFitPoint(const DL_FitPointData& data) override;
    void addKnot(const DL_KnotData& data) override;
    void addInsert(const DL_InsertData& data) override;
    void addTrace(const DL_TraceData& data) override;
    void add3dFace(const DL_3dFaceData& data) override;
    void addSolid(const DL_SolidData& data) override;
    void addMText(const DL_MTextData& data) override;
    void addMTextChunk(const std::string& text) override;
    void addText(const DL_TextData& data) override;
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
    void addImage(const DL_ImageData& data) override;
    void linkImage(const DL_ImageDefData& data) override;
    void addHatchLoop(const DL_HatchLoopData& data) override;
    void addHatchEdge(const DL_HatchEdgeData& data) override;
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
    void endEntity() override;
    void addComment(const std::string& comment) override;
    void setVariableVector(const std::string& key, double v1, double v2, double v3, int code) override;
    void setVariableString(const std::string& key, const std::string& value, int code) override;
    void setVariableInt(const std::string& key, int value, int code) override;
    void setVariableDouble(const std::string& key, double value, int code) override;
    void endSequence() override;

private:
    struct Block
    {
        char* base = nullptr;
        size_t size = 0;
        size_t used = 0;
    };
    // How to make a kind of report on a target and how to destroy what it
    // keeps; size runs from its header to the next one.
    struct Kind
    {
        void (*play)(void* kept, DL_CreationInterface& target);
        void (*drop)(void* kept);
        size_t size;   // 0: what it keeps begins with the size
    };
    // One report: its kind, followed by what it keeps. A file may bring
    // millions, so the header is one pointer.
    struct Header
    {
        const Kind* kind;
    };

    template <typename Call>
    void keep(Call&& call);
    // An INSERT as the block name and the values that differ from the
    // defaults: a nesting chain or a block library is mostly INSERTs.
    void keepInsert(const DL_InsertData& data);
    static size_t sizeAt(const Header* header);
    // The report carries the attributes and extrusion dxflib set at the
    // entity end (group code 0 or 9) last read, kept once after each.
    template <typename Call>
    void report(Call&& call);
    void keepAttributes();
    void* place(size_t bytes);
    // Makes the reports on target (none where it is null) and frees them.
    void forget(DL_CreationInterface* target);

    bool (*m_wantsPair)(unsigned int);
    bool (*m_wantsValue)(unsigned int);
    bool (*m_ends)(unsigned int);
    int m_nEndsInRow = 0;
    std::vector<Block> m_blocks;
    bool m_bAttributesRead = true;
    // The attributes and extrusion last kept: the target still has them
    // when the next entity brings the same, so they are not kept again.
    bool m_bAttributesKept = false;
    DL_Attributes m_lastAttributes;
    double m_lastExtrusion[4] = {0, 0, 0, 0};
};
