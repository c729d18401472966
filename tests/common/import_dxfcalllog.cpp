/*
 * Turns the callbacks of a dxflib reader into text, so that what was read from a drawing can be
 * compared call by call. A callback opens its record with call(), chains r(), i() and s() for its
 * fields and finishes with end(); processCodeValuePair() alone writes its name by hand. All of it
 * goes into the one string m_text in the order it arrives, so the order of the chained fields is
 * the format, and moving one changes the record.
 */
#include "import_dxfcalllog.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

// Writes the 64 bits of the double as 16 hex digits, so nothing is lost to rounding: 1.0 gives
// 3ff0000000000000, and 0.0 and -0.0 stay different. The bits are copied with memcpy because
// reading them through a cast pointer would break the aliasing rules.
DxfCallLog& DxfCallLog::r(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // The space, 16 digits and the closing zero take 18 of the 24 bytes.
    char buf[24];
    std::snprintf(buf, sizeof buf, " %016" PRIx64, bits);
    m_text += buf;
    return *this;
}

// The wide parameter lets ints, flags and bools share this method; a bool comes out as 0 or 1.
DxfCallLog& DxfCallLog::i(long long v)
{
    m_text += ' ';
    m_text += std::to_string(v);
    return *this;
}

// Length first: a value may hold any byte.
DxfCallLog& DxfCallLog::s(const std::string& v)
{
    m_text += ' ';
    m_text += std::to_string(v.size());
    m_text += ':';
    m_text += v;
    return *this;
}

// Between the two bars stands the state at the time of the call: the attributes, then the
// extrusion's direction and elevation. It is written for calls that draw nothing too, so a change
// of state shows wherever it happens. The caller's own fields follow the second bar.
DxfCallLog& DxfCallLog::call(const char* name)
{
    m_text += name;
    m_text += " |";
    s(attributes.getLayer()).i(attributes.getColor()).i(attributes.getColor24()).i(attributes.getWidth());
    s(attributes.getLinetype()).r(attributes.getLinetypeScale()).i(attributes.getHandle());
    i(attributes.isInPaperSpace());
    const double* d = extrusion->getDirection();
    r(d[0]).r(d[1]).r(d[2]).r(extrusion->getElevation());
    m_text += " |";
    return *this;
}

// Leaves out the attributes and extrusion. Code 0 with the value LINE reads "pair 0 4:LINE", the 4
// being the length that s() puts first.
void DxfCallLog::processCodeValuePair(unsigned int groupCode, const std::string& groupValue)
{
    m_text += "pair";
    i(groupCode).s(groupValue).end();
}
void DxfCallLog::endSection() { call("endSection").end(); }
void DxfCallLog::addLayer(const DL_LayerData& d) { call("layer").s(d.name).i(d.flags).i(d.off).end(); }
void DxfCallLog::addLinetype(const DL_LinetypeData& d)
{
    call("linetype").s(d.name).s(d.description).i(d.flags).i(d.numberOfDashes).r(d.patternLength).end();
}
void DxfCallLog::addLinetypeDash(double length) { call("dash").r(length).end(); }
void DxfCallLog::addBlock(const DL_BlockData& d) { call("block").s(d.name).i(d.flags).r(d.bpx).r(d.bpy).r(d.bpz).end(); }
void DxfCallLog::endBlock() { call("endBlock").end(); }
void DxfCallLog::addTextStyle(const DL_StyleData& d)
{
    call("style").s(d.name).i(d.flags).r(d.fixedTextHeight).r(d.widthFactor).r(d.obliqueAngle);
    // Still the same record: r(), i() and s() append to m_text, so a chain may be split anywhere
    // before end().
    i(d.textGenerationFlags).r(d.lastHeightUsed).s(d.primaryFontFile).s(d.bigFontFile).i(d.bold).i(d.italic).end();
}
void DxfCallLog::addPoint(const DL_PointData& d) { call("point").r(d.x).r(d.y).r(d.z).end(); }
void DxfCallLog::addLine(const DL_LineData& d) { call("line").r(d.x1).r(d.y1).r(d.z1).r(d.x2).r(d.y2).r(d.z2).end(); }
void DxfCallLog::addXLine(const DL_XLineData& d) { call("xline").r(d.bx).r(d.by).r(d.bz).r(d.dx).r(d.dy).r(d.dz).end(); }
void DxfCallLog::addRay(const DL_RayData& d) { call("ray").r(d.bx).r(d.by).r(d.bz).r(d.dx).r(d.dy).r(d.dz).end(); }
void DxfCallLog::addArc(const DL_ArcData& d)
{
    call("arc").r(d.cx).r(d.cy).r(d.cz).r(d.radius).r(d.angle1).r(d.angle2).end();
}
void DxfCallLog::addCircle(const DL_CircleData& d) { call("circle").r(d.cx).r(d.cy).r(d.cz).r(d.radius).end(); }
void DxfCallLog::addEllipse(const DL_EllipseData& d)
{
    call("ellipse").r(d.cx).r(d.cy).r(d.cz).r(d.mx).r(d.my).r(d.mz).r(d.ratio).r(d.angle1).r(d.angle2).end();
}
// Only the head of the polyline; its vertices come through addVertex() as records of their own.
void DxfCallLog::addPolyline(const DL_PolylineData& d)
{
    call("polyline").i(d.number).i(d.m).i(d.n).r(d.elevation).i(d.flags).end();
}
void DxfCallLog::addVertex(const DL_VertexData& d) { call("vertex").r(d.x).r(d.y).r(d.z).r(d.bulge).end(); }
// Holds the counts and tangents. Knots, control points and fit points arrive as separate calls, so
// the counts can be held against the records that follow.
void DxfCallLog::addSpline(const DL_SplineData& d)
{
    call("spline").i(d.degree).i(d.nKnots).i(d.nControl).i(d.nFit).i(d.flags).r(d.tangentStartX).r(d.tangentStartY);
    r(d.tangentStartZ).r(d.tangentEndX).r(d.tangentEndY).r(d.tangentEndZ).end();
}
void DxfCallLog::addControlPoint(const DL_ControlPointData& d) { call("control").r(d.x).r(d.y).r(d.z).r(d.w).end(); }
void DxfCallLog::addFitPoint(const DL_FitPointData& d) { call("fit").r(d.x).r(d.y).r(d.z).end(); }
void DxfCallLog::addKnot(const DL_KnotData& d) { call("knot").r(d.k).end(); }
void DxfCallLog::addInsert(const DL_InsertData& d)
{
    call("insert").s(d.name).r(d.ipx).r(d.ipy).r(d.ipz).r(d.sx).r(d.sy).r(d.sz).r(d.angle).i(d.cols).i(d.rows);
    r(d.colSp).r(d.rowSp).end();
}
// Shared by the three four-cornered shapes, which differ only in name. It writes the thickness and
// then 12 numbers, x, y and z for each corner, and leaves end() to the caller.
DxfCallLog& DxfCallLog::corners(const char* name, const DL_TraceData& d)
{
    call(name).r(d.thickness);
    for (int k = 0; k < 4; ++k)
        r(d.x[k]).r(d.y[k]).r(d.z[k]);
    return *this;
}
void DxfCallLog::addTrace(const DL_TraceData& d) { corners("trace", d).end(); }
void DxfCallLog::add3dFace(const DL_3dFaceData& d) { corners("3dface", d).end(); }
void DxfCallLog::addSolid(const DL_SolidData& d) { corners("solid", d).end(); }
void DxfCallLog::addMText(const DL_MTextData& d)
{
    call("mtext").r(d.ipx).r(d.ipy).r(d.ipz).r(d.dirx).r(d.diry).r(d.dirz).r(d.height).r(d.width);
    i(d.attachmentPoint).i(d.drawingDirection).i(d.lineSpacingStyle).r(d.lineSpacingFactor).s(d.text).s(d.style);
    r(d.angle).end();
}
// A record of its own, so the way a long text is split shows in the log.
void DxfCallLog::addMTextChunk(const std::string& text) { call("mtextChunk").s(text).end(); }
void DxfCallLog::addText(const DL_TextData& d)
{
    call("text").r(d.ipx).r(d.ipy).r(d.ipz).r(d.apx).r(d.apy).r(d.apz).r(d.height).r(d.xScaleFactor);
    i(d.textGenerationFlags).i(d.hJustification).i(d.vJustification).s(d.text).s(d.style).r(d.angle).end();
}
void DxfCallLog::addArcAlignedText(const DL_ArcAlignedTextData& d)
{
    call("arcText").s(d.text).s(d.font).s(d.style).r(d.cx).r(d.cy).r(d.cz).r(d.radius).r(d.height).end();
}
void DxfCallLog::addAttribute(const DL_AttributeData& d)
{
    call("attribute").s(d.tag).r(d.ipx).r(d.ipy).r(d.ipz).r(d.height).s(d.text).s(d.style).r(d.angle).end();
}
// The seven dimension callbacks begin alike, with the definition point, type and text from d, and
// then add the fields of their own kind from e. Points are logged with x and y only.
void DxfCallLog::addDimAlign(const DL_DimensionData& d, const DL_DimAlignedData& e)
{
    call("dimAlign").r(d.dpx).r(d.dpy).i(d.type).s(d.text).r(e.epx1).r(e.epy1).r(e.epx2).r(e.epy2).end();
}
void DxfCallLog::addDimLinear(const DL_DimensionData& d, const DL_DimLinearData& e)
{
    call("dimLinear").r(d.dpx).r(d.dpy).i(d.type).s(d.text).r(e.dpx1).r(e.dpy1).r(e.dpx2).r(e.dpy2).r(e.angle).end();
}
void DxfCallLog::addDimRadial(const DL_DimensionData& d, const DL_DimRadialData& e)
{
    call("dimRadial").r(d.dpx).r(d.dpy).i(d.type).s(d.text).r(e.dpx).r(e.dpy).r(e.leader).end();
}
void DxfCallLog::addDimDiametric(const DL_DimensionData& d, const DL_DimDiametricData& e)
{
    call("dimDiametric").r(d.dpx).r(d.dpy).i(d.type).s(d.text).r(e.dpx).r(e.dpy).r(e.leader).end();
}
// Of the points in e, the first and the fourth are logged.
void DxfCallLog::addDimAngular(const DL_DimensionData& d, const DL_DimAngular2LData& e)
{
    call("dimAngular").r(d.dpx).r(d.dpy).i(d.type).s(d.text).r(e.dpx1).r(e.dpy1).r(e.dpx4).r(e.dpy4).end();
}
void DxfCallLog::addDimAngular3P(const DL_DimensionData& d, const DL_DimAngular3PData& e)
{
    call("dimAngular3P").r(d.dpx).r(d.dpy).i(d.type).s(d.text).r(e.dpx1).r(e.dpy1).r(e.dpx3).r(e.dpy3).end();
}
void DxfCallLog::addDimOrdinate(const DL_DimensionData& d, const DL_DimOrdinateData& e)
{
    call("dimOrdinate").r(d.dpx).r(d.dpy).i(d.type).s(d.text).r(e.dpx1).r(e.dpy1).i(e.xtype).end();
}
void DxfCallLog::addLeader(const DL_LeaderData& d)
{
    call("leader").i(d.arrowHeadFlag).i(d.leaderPathType).i(d.number).r(d.textAnnotationHeight).end();
}
void DxfCallLog::addLeaderVertex(const DL_LeaderVertexData& d) { call("leaderVertex").r(d.x).r(d.y).r(d.z).end(); }
// The hatch gives its number of loops and each loop its number of edges; the edges themselves come
// through addHatchEdge().
void DxfCallLog::addHatch(const DL_HatchData& d)
{
    call("hatch").i(d.numLoops).i(d.solid).r(d.scale).r(d.angle).s(d.pattern).r(d.originX).r(d.originY).end();
}
void DxfCallLog::addImage(const DL_ImageData& d)
{
    call("image").s(d.ref).r(d.ipx).r(d.ipy).r(d.ux).r(d.vy).i(d.width).i(d.height).end();
}
// Carries the same kind of ref as the image record, which is how a file name can be matched to its
// image.
void DxfCallLog::linkImage(const DL_ImageDefData& d) { call("linkImage").s(d.ref).s(d.file).end(); }
void DxfCallLog::addHatchLoop(const DL_HatchLoopData& d) { call("hatchLoop").i(d.numEdges).end(); }
// Only the fields of the edge's type are set.
void DxfCallLog::addHatchEdge(const DL_HatchEdgeData& d)
{
    call("hatchEdge").i(d.defined).i(d.type);
    // The DXF edge types: 1 is a line, 2 a circular arc, 3 an elliptic arc and 4 a spline.
    switch (d.type) {
    case 1: r(d.x1).r(d.y1).r(d.x2).r(d.y2); break;
    case 2: r(d.cx).r(d.cy).r(d.radius).r(d.angle1).r(d.angle2).i(d.ccw); break;
    case 3: r(d.cx).r(d.cy).r(d.mx).r(d.my).r(d.ratio).r(d.angle1).r(d.angle2).i(d.ccw); break;
    case 4:
        // The counts as declared come before the values actually held, so the log shows both if
        // they disagree.
        i(d.degree).i(d.rational).i(d.periodic).i(d.nKnots).i(d.nControl).i(d.nFit);
        for (double k : d.knots)
            r(k);
        // Each point is written with however many coordinates it has, and nothing marks where one
        // ends; two points of two give four numbers in a row.
        for (const std::vector<double>& p : d.controlPoints)
            for (double c : p)
                r(c);
        for (double w : d.weights)
            r(w);
        for (const std::vector<double>& p : d.fitPoints)
            for (double c : p)
                r(c);
        break;
    // An edge of another type still gets a complete record, with just its defined flag and type.
    default: break;
    }
    end();
}
void DxfCallLog::addXRecord(const std::string& handle) { call("xrecord").s(handle).end(); }
// Name and helper keep the kinds of value apart: 1 is logged as 1 by the int and bool callbacks
// under different names, but as 3ff0000000000000 by the real one.
void DxfCallLog::addXRecordString(int code, const std::string& value) { call("xrecordString").i(code).s(value).end(); }
void DxfCallLog::addXRecordReal(int code, double value) { call("xrecordReal").i(code).r(value).end(); }
void DxfCallLog::addXRecordInt(int code, int value) { call("xrecordInt").i(code).i(value).end(); }
void DxfCallLog::addXRecordBool(int code, bool value) { call("xrecordBool").i(code).i(value).end(); }
void DxfCallLog::addXDataApp(const std::string& appId) { call("xdataApp").s(appId).end(); }
void DxfCallLog::addXDataString(int code, const std::string& value) { call("xdataString").i(code).s(value).end(); }
void DxfCallLog::addXDataReal(int code, double value) { call("xdataReal").i(code).r(value).end(); }
void DxfCallLog::addXDataInt(int code, int value) { call("xdataInt").i(code).i(value).end(); }
void DxfCallLog::addDictionary(const DL_DictionaryData& d) { call("dictionary").s(d.handle).end(); }
void DxfCallLog::addDictionaryEntry(const DL_DictionaryEntryData& d)
{
    call("dictionaryEntry").s(d.name).s(d.handle).end();
}
// Has no fields, but marks in the log where the reader considered an entity finished.
void DxfCallLog::endEntity() { call("endEntity").end(); }
void DxfCallLog::addComment(const std::string& comment) { call("comment").s(comment).end(); }
// For the four setVariable callbacks the group code comes after the value, while the xrecord and
// xdata values have it in front.
void DxfCallLog::setVariableVector(const std::string& key, double v1, double v2, double v3, int code)
{
    call("vector").s(key).r(v1).r(v2).r(v3).i(code).end();
}
void DxfCallLog::setVariableString(const std::string& key, const std::string& value, int code)
{
    call("string").s(key).s(value).i(code).end();
}
void DxfCallLog::setVariableInt(const std::string& key, int value, int code) { call("int").s(key).i(value).i(code).end(); }
void DxfCallLog::setVariableDouble(const std::string& key, double value, int code)
{
    call("double").s(key).r(value).i(code).end();
}
void DxfCallLog::endSequence() { call("endSequence").end(); }
