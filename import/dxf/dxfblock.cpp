/*
 * Collects the records reported for one block into lists by kind, to be turned into geometry
 * later. Records that are scaled on arrival are copied, have their lengths multiplied by the
 * block's factors while scaling is on, and are then appended. Vertices, hatch loops and hatch
 * edges go into flat lists shared by all their owners, so arrival order, together with the counts
 * and start indexes kept here, ties them to the right one. A polyline must therefore arrive before
 * its vertices, and a hatch before its loops and their edges. Several record kinds have empty
 * callbacks and leave no trace.
 */
#include "import/dxf/dxfblock.h"

#include <cstring>

#include "import/dxf/dxfreader.h"

// The parent matters beyond ownership: addLayer looks for a DxfReader there to learn the current
// colour.
DxfBlock::DxfBlock(const DL_BlockData& data, bool scaleFlag, double sx, double sy, double sz, QObject* parent)
    : QObject(parent), m_blockData(data), m_bScale(scaleFlag), m_dScaleX(sx), m_dScaleY(sy), m_dScaleZ(sz)
{
}

// Affects only records that arrive afterwards; those already stored keep the factors they were
// multiplied by. Ellipses are the exception, since they are scaled at conversion, so changing the
// factors between reading and conversion would put them out of step with the rest.
void DxfBlock::setScale(bool scaleFlag, double sx, double sy, double sz)
{
    m_bScale = scaleFlag;
    m_dScaleX = sx;
    m_dScaleY = sy;
    m_dScaleZ = sz;
}

void DxfBlock::addText(const DL_TextData& data)
{
    DL_TextData t = data;
    if (m_bScale) {
        t.ipx *= m_dScaleX;
        t.ipy *= m_dScaleY;
        t.ipz *= m_dScaleZ;
        // The alignment point is a second position beside the insertion point and must move with
        // it, or aligned text would drift away from its place.
        t.apx *= m_dScaleX;
        t.apy *= m_dScaleY;
        t.apz *= m_dScaleZ;
        // Height is measured along y, so it takes the y factor alone; with factors 2 and 3 a
        // height of 5 becomes 15.
        t.height *= m_dScaleY;
    }
    m_listText.append(t);
}

void DxfBlock::addLine(const DL_LineData& data)
{
    DL_LineData l = data;
    if (m_bScale) {
        l.x1 *= m_dScaleX;
        l.y1 *= m_dScaleY;
        l.z1 *= m_dScaleZ;
        l.x2 *= m_dScaleX;
        l.y2 *= m_dScaleY;
        l.z2 *= m_dScaleZ;
    }
    m_listLine.append(l);
}

void DxfBlock::addArc(const DL_ArcData& data)
{
    DL_ArcData a = data;
    if (m_bScale) {
        a.cx *= m_dScaleX;
        a.cy *= m_dScaleY;
        a.cz *= m_dScaleZ;
        a.radius *= m_dScaleX;
    }
    m_listArc.append(a);
}

void DxfBlock::addCircle(const DL_CircleData& data)
{
    DL_CircleData c = data;
    if (m_bScale) {
        c.cx *= m_dScaleX;
        c.cy *= m_dScaleY;
        c.cz *= m_dScaleZ;
        // A negative factor mirrors the centre but must not make the radius negative: radius 5
        // with factor -2 gives 10.
        c.radius *= std::abs(m_dScaleX);
    }
    m_listCircle.append(c);
}

// Ellipses are stored as read and scaled at conversion.
void DxfBlock::addEllipse(const DL_EllipseData& data) { m_listEllipse.append(data); }

// A polyline takes the vertices that follow it, counted here: dxflib's
// count is what an LWPOLYLINE declared, which may be more than it gives,
// and for a POLYLINE whatever the last LWPOLYLINE before it left behind.
void DxfBlock::addPolyline(const DL_PolylineData& data)
{
    m_bInPolyline = true;
    // Restarting here as well as in endSequence keeps one polyline's vertices out of the next
    // one's count, even when no end of sequence came between them.
    m_nVertexCount = 0;
    m_listPolyline.append(data);
    m_listPolyline.last().number = 0;
}

void DxfBlock::addPoint(const DL_PointData& data)
{
    DL_PointData p = data;
    if (m_bScale) {
        p.x *= m_dScaleX;
        p.y *= m_dScaleY;
        p.z *= m_dScaleZ;
    }
    m_listPoint.append(p);
}

void DxfBlock::addSpline(const DL_SplineData& data)
{
    // Must run before the append: the dropped points counted so far belong to the previous spline,
    // which is still the last in the list. After the append the correction would hit the new one.
    fixSplineNControl();
    m_listSpline.append(data);
}

void DxfBlock::addBlock(const DL_BlockData& data) { m_listBlock.append(data); }
void DxfBlock::endBlock() {}
void DxfBlock::addLayer(const DL_LayerData& data)
{
    // A layer that is off carries a negative colour number; dxflib hands the
    // colour over in the reader's attributes and leaves the off flag clear.
    DL_LayerData layer = data;
    // Without a reader as parent the cast gives null and the layer is stored just as it was
    // reported.
    if (auto* reader = qobject_cast<DxfReader*>(parent())) {
        if (reader->getAttributes().getColor() < 0)
            layer.off = true;
    }
    m_listLayer.append(layer);
}
void DxfBlock::addLinetype(const DL_LinetypeData& data) { m_listLinetype.append(data); }
void DxfBlock::addLinetypeDash(double) {}
void DxfBlock::addXLine(const DL_XLineData& data) { m_listXLine.append(data); }
void DxfBlock::addRay(const DL_RayData& data) { m_listRay.append(data); }

void DxfBlock::addVertex(const DL_VertexData& data)
{
    // Only an open polyline counts the vertex, though the vertex is stored either way. The count
    // is written through at once, so a polyline that declared 5 vertices but received 3 ends with
    // 3, and conversion never walks into vertices that do not exist.
    if (m_bInPolyline && !m_listPolyline.isEmpty())
        m_listPolyline.last().number = unsigned(++m_nVertexCount);
    DL_VertexData v = data;
    if (m_bScale) {
        v.x *= m_dScaleX;
        v.y *= m_dScaleY;
        v.z *= m_dScaleZ;
    }
    m_listVertex.append(v);
}

void DxfBlock::addControlPoint(const DL_ControlPointData& data)
{
    DL_ControlPointData c = data;
    if (m_bScale) {
        c.x *= m_dScaleX;
        c.y *= m_dScaleY;
        c.z *= m_dScaleZ;
    }
    if (m_bInSpline && !m_listControlPoint.isEmpty() && m_listControlPoint.last().x == c.x
        && m_listControlPoint.last().y == c.y) {
        ++m_nDroppedCtrlPoints;
        return;
    }
    m_listControlPoint.append(c);
}

void DxfBlock::addFitPoint(const DL_FitPointData& data) { m_listFitPoint.append(data); }
// Knots are parameter values along the curve, not lengths, so no scale factor applies.
void DxfBlock::addKnot(const DL_KnotData& data) { m_listKnot.append(data); }

void DxfBlock::addInsert(const DL_InsertData& data)
{
    // The insert's own scale factors are ratios and stay as they are; the
    // insertion point and the array spacing are lengths.
    DL_InsertData i = data;
    if (m_bScale) {
        i.ipx *= m_dScaleX;
        i.ipy *= m_dScaleY;
        i.ipz *= m_dScaleZ;
        i.colSp *= m_dScaleX;
        i.rowSp *= m_dScaleY;
    }
    m_listInsert.append(i);
}

void DxfBlock::addSolid(const DL_SolidData& data)
{
    DL_TraceData s = data;
    if (m_bScale) {
        // All four corners are scaled, whether or not the shape uses the fourth as a separate
        // point.
        for (int k = 0; k < 4; ++k) {
            s.x[k] *= m_dScaleX;
            s.y[k] *= m_dScaleY;
            s.z[k] *= m_dScaleZ;
        }
    }
    m_listSolid.append(s);
}

void DxfBlock::addTrace(const DL_TraceData&) {}
void DxfBlock::addTextStyle(const DL_StyleData&) {}

// A long MTEXT string arrives as chunks before its record.
void DxfBlock::addMTextChunk(const std::string& text) { m_strMTextChunks += text; }

void DxfBlock::addMText(const DL_MTextData& data)
{
    DL_MTextData t = data;
    if (!m_strMTextChunks.empty()) {
        // The chunks come first because they are the start of the string: chunks "AB" and "CD"
        // with a record text "E" give "ABCDE". Clearing them afterwards keeps them from leading
        // the next MTEXT too.
        t.text = m_strMTextChunks + t.text;
        m_strMTextChunks.clear();
    }
    if (m_bScale) {
        t.ipx *= m_dScaleX;
        t.ipy *= m_dScaleY;
        t.ipz *= m_dScaleZ;
        t.height *= m_dScaleY;
        // The width runs along x, unlike the height, so each takes the factor of its own axis.
        t.width *= m_dScaleX;
    }
    m_listMText.append(t);
}

void DxfBlock::addArcAlignedText(const DL_ArcAlignedTextData&) {}
void DxfBlock::addAttribute(const DL_AttributeData&) {}
void DxfBlock::addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) {}
void DxfBlock::addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) {}
void DxfBlock::addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) {}
void DxfBlock::addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) {}
void DxfBlock::addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) {}
void DxfBlock::addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) {}
void DxfBlock::addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) {}
void DxfBlock::addLeader(const DL_LeaderData&) {}
void DxfBlock::addLeaderVertex(const DL_LeaderVertexData&) {}
void DxfBlock::addHatch(const DL_HatchData& data)
{
    m_listHatch.append(data);
    // The size before any of this hatch's loops arrive is the index of its first loop. If the
    // first hatch brings 2 loops, the entries are 0 and 2, and the first hatch's loops end where
    // the second's begin. One entry per hatch keeps this list parallel to m_listHatch.
    m_listHatchFirstLoop.append(m_listHatchLoop.size());
}

void DxfBlock::addHatchLoop(const DL_HatchLoopData& data)
{
    m_listHatchLoop.append(data);
    // Same scheme one level down: with 4 edges in the first loop, the second starts at edge 4. A
    // loop without edges shares its start with the loop after it, which marks it as empty.
    m_listLoopFirstEdge.append(m_listHatchEdge.size());
}

void DxfBlock::addHatchEdge(const DL_HatchEdgeData& data)
{
    if (m_listHatch.isEmpty() || m_listHatchLoop.isEmpty())
        return;   // an edge outside any hatch loop
    DL_HatchEdgeData e = data;
    // dxflib leaves the direction flag unset when the file omits it (group
    // 73); read the byte as it is so that no invalid bool is ever loaded.
    unsigned char ccw = 1;
    std::memcpy(&ccw, &data.ccw, 1);
    e.ccw = ccw != 0;
    if (m_bScale) {
        // Which fields hold lengths depends on the edge type, so each case scales only its own: 0
        // is a polyline boundary, 1 a line, 2 a circular arc and 4 a spline.
        switch (e.type) {
        case 0:
            // x, y and, when present, the bulge (a ratio, kept).
            for (std::vector<double>& v : e.vertices) {
                // The inner vectors vary in length with what was read, so each coordinate is
                // tested before it is touched.
                if (v.size() >= 1)
                    v[0] *= m_dScaleX;
                if (v.size() >= 2)
                    v[1] *= m_dScaleY;
            }
            break;
        case 1:
            e.x1 *= m_dScaleX;
            e.y1 *= m_dScaleY;
            e.x2 *= m_dScaleX;
            e.y2 *= m_dScaleY;
            break;
        case 2:
            e.cx *= m_dScaleX;
            e.cy *= m_dScaleY;
            e.radius *= m_dScaleX;
            break;
        case 4:
            // Only the control points are positions here; the edge's knots and weights stay as
            // read.
            for (std::vector<double>& v : e.controlPoints) {
                if (v.size() >= 1)
                    v[0] *= m_dScaleX;
                if (v.size() >= 2)
                    v[1] *= m_dScaleY;
            }
            break;
        default:
            break;   // elliptic arcs are scaled at conversion
        }
    }
    m_listHatchEdge.append(e);
}

void DxfBlock::addImage(const DL_ImageData&) {}
void DxfBlock::linkImage(const DL_ImageDefData&) {}
void DxfBlock::addXRecord(const std::string&) {}
void DxfBlock::addXRecordString(int, const std::string&) {}
void DxfBlock::addXRecordReal(int, double) {}
void DxfBlock::addXRecordInt(int, int) {}
void DxfBlock::addXRecordBool(int, bool) {}
void DxfBlock::addXDataApp(const std::string&) {}
void DxfBlock::addXDataString(int, const std::string&) {}
void DxfBlock::addXDataReal(int, double) {}
void DxfBlock::addXDataInt(int, int) {}
void DxfBlock::addDictionary(const DL_DictionaryData&) {}
void DxfBlock::addDictionaryEntry(const DL_DictionaryEntryData&) {}
void DxfBlock::setVariableVector(const std::string&, double, double, double, int) {}
void DxfBlock::setVariableString(const std::string&, const std::string&, int) {}
void DxfBlock::setVariableInt(const std::string&, int, int) {}
void DxfBlock::setVariableDouble(const std::string&, double, int) {}
void DxfBlock::add3dFace(const DL_3dFaceData&) {}
void DxfBlock::addComment(const std::string&) {}

// Vertices that arrive after this are still stored but no longer raise the last polyline's count.
void DxfBlock::endSequence()
{
    m_bInPolyline = false;
    m_nVertexCount = 0;
}

// Takes the control points dropped as repeats off the last spline's count, so that it matches what
// the shared list holds. Otherwise the spline would claim points belonging to the next one.
void DxfBlock::fixSplineNControl()
{
    if (m_nDroppedCtrlPoints > 0 && !m_listSpline.isEmpty()) {
        DL_SplineData& last = m_listSpline.last();
        // The count is unsigned, so it stops at zero instead of wrapping round: 5 less 2 dropped
        // gives 3, while 2 less 3 gives 0.
        last.nControl = last.nControl > unsigned(m_nDroppedCtrlPoints) ? last.nControl - unsigned(m_nDroppedCtrlPoints)
                                                                        : 0u;
    }
    // Reset even when there was no spline to correct, so that old drops are not charged to a later
    // one.
    m_nDroppedCtrlPoints = 0;
}
