/*
 * Turns the callbacks of a dxflib read into one growing text, so that a whole read can be compared
 * as a string. The reader calls the overrides in the order it meets things in the file, and that
 * order is the order of the lines. The private helpers return the log itself, so one report can
 * chain its name and values until end() closes the line. Lines gather in m_text across reads, so
 * clear() belongs between two reads that are to be compared.
 */
#pragma once

#include <dl_creationinterface.h>

#include <string>

// Every report a dxflib reader makes, one line each, with every value it
// carries (reals as their bits) and, for all but the code and value pairs,
// the attributes and extrusion set on the interface at that moment: two
// reads of the same file that report the same make the same text.
class DxfCallLog : public DL_CreationInterface
{
public:
    // Refers to the log's own string, which grows with later reports and empties on clear(): copy
    // it before using the same log for a second read.
    const std::string& text() const { return m_text; }
    void clear() { m_text.clear(); }

    // dxflib calls this for each raw pair before it interprets it, so two reads can differ here
    // even over a code that leads to no other callback.
    void processCodeValuePair(unsigned int groupCode, const std::string& groupValue) override;
    void endSection() override;
    void addLayer(const DL_LayerData& d) override;
    void addLinetype(const DL_LinetypeData& d) override;
    void addLinetypeDash(double length) override;
    void addBlock(const DL_BlockData& d) override;
    void endBlock() override;
    void addTextStyle(const DL_StyleData& d) override;
    void addPoint(const DL_PointData& d) override;
    void addLine(const DL_LineData& d) override;
    void addXLine(const DL_XLineData& d) override;
    void addRay(const DL_RayData& d) override;
    void addArc(const DL_ArcData& d) override;
    void addCircle(const DL_CircleData& d) override;
    void addEllipse(const DL_EllipseData& d) override;
    // The vertices follow as addVertex() calls of their own, so only the order of the lines ties
    // them to their polyline.
    void addPolyline(const DL_PolylineData& d) override;
    void addVertex(const DL_VertexData& d) override;
    void addSpline(const DL_SplineData& d) override;
    void addControlPoint(const DL_ControlPointData& d) override;
    void addFitPoint(const DL_FitPointData& d) override;
    void addKnot(const DL_KnotData& d) override;
    void addInsert(const DL_InsertData& d) override;
    // In dxflib DL_SolidData and DL_3dFaceData are typedefs of DL_TraceData, so one corners() can
    // serve all three, with the name telling them apart.
    void addTrace(const DL_TraceData& d) override;
    void add3dFace(const DL_3dFaceData& d) override;
    void addSolid(const DL_SolidData& d) override;
    void addMText(const DL_MTextData& d) override;
    void addMTextChunk(const std::string& text) override;
    void addText(const DL_TextData& d) override;
    void addArcAlignedText(const DL_ArcAlignedTextData& d) override;
    void addAttribute(const DL_AttributeData& d) override;
    void addDimAlign(const DL_DimensionData& d, const DL_DimAlignedData& e) override;
    void addDimLinear(const DL_DimensionData& d, const DL_DimLinearData& e) override;
    void addDimRadial(const DL_DimensionData& d, const DL_DimRadialData& e) override;
    void addDimDiametric(const DL_DimensionData& d, const DL_DimDiametricData& e) override;
    void addDimAngular(const DL_DimensionData& d, const DL_DimAngular2LData& e) override;
    void addDimAngular3P(const DL_DimensionData& d, const DL_DimAngular3PData& e) override;
    void addDimOrdinate(const DL_DimensionData& d, const DL_DimOrdinateData& e) override;
    void addLeader(const DL_LeaderData& d) override;
    void addLeaderVertex(const DL_LeaderVertexData& d) override;
    void addHatch(const DL_HatchData& d) override;
    void addImage(const DL_ImageData& d) override;
    void linkImage(const DL_ImageDefData& d) override;
    void addHatchLoop(const DL_HatchLoopData& d) override;
    void addHatchEdge(const DL_HatchEdgeData& d) override;
    void addXRecord(const std::string& handle) override;
    void addXRecordString(int code, const std::string& value) override;
    void addXRecordReal(int code, double value) override;
    void addXRecordInt(int code, int value) override;
    void addXRecordBool(int code, bool value) override;
    void addXDataApp(const std::string& appId) override;
    void addXDataString(int code, const std::string& value) override;
    void addXDataReal(int code, double value) override;
    void addXDataInt(int code, int value) override;
    void addDictionary(const DL_DictionaryData& d) override;
    void addDictionaryEntry(const DL_DictionaryEntryData& d) override;
    void endEntity() override;
    void addComment(const std::string& comment) override;
    void setVariableVector(const std::string& key, double v1, double v2, double v3, int code) override;
    void setVariableString(const std::string& key, const std::string& value, int code) override;
    void setVariableInt(const std::string& key, int value, int code) override;
    void setVariableDouble(const std::string& key, double value, int code) override;
    void endSequence() override;

private:
    // A report's line: its name, then the attributes and extrusion.
    DxfCallLog& call(const char* name);
    // TRACE, SOLID and 3DFACE: the thickness and four corners.
    DxfCallLog& corners(const char* name, const DL_TraceData& d);
    // Bits are stricter than ==: 0.0 and -0.0 give different text, and a NaN matches itself when
    // its bits do.
    DxfCallLog& r(double v);
    // long long is wide enough for the int, bool and unsigned group code arguments of the
    // overrides without loss.
    DxfCallLog& i(long long v);
    DxfCallLog& s(const std::string& v);
    // Comes last in a report; without it the next report would run on in the same line.
    void end() { m_text += '\n'; }

    std::string m_text;
};
