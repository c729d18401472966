// Pen-ordered and object-ordered G-code jobs assembled from the record
// producers: hatches as raster rows, outlines as plain paths, images as runs.
#include "jobbuilder.h"

#include <QMap>

#include "jobs/records/markopcodes.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

namespace {

// Hatch spacing of an object without "FillSpace", millimetres.
constexpr float kDefaultGrblSpacing = 0.1f;

// Kinds whose outline comes from getGrblPathData. Dates, times and images are left out because the
// builders send them to producers of their own.
bool isOutlineKind(int type)
{
    return type == CObjBase::TYPE_VECTOR || type == CObjBase::TYPE_RECT || type == CObjBase::TYPE_TEXT
        || type == CObjBase::TYPE_SERIAL || type == CObjBase::TYPE_BARCODE;
}

bool isDateTime(int type)
{
    return type == CObjBase::TYPE_DATE || type == CObjBase::TYPE_TIME;
}

} // namespace

MarkDataList JobBuilder::grblParamRecords(CObjBase* obj)
{
    return paramRecords(obj->getMarkProperty(), obj->m_nPenNumber);
}

// A negative pitch means that none was requested. With -1, an object whose FillSpace is 0.05 gets
// 0.05 and one without the key gets 0.1; a pitch of 0 is returned as it is, leaving
// getGrblFillPath to judge it.
float JobBuilder::grblSpacing(CObjBase* obj, float pitch)
{
    if (pitch >= 0)
        return pitch;
    const QVariantMap props = obj->getProperty();
    if (props.contains(ObjKey::FillSpace))
        return props.value(ObjKey::FillSpace).toFloat();
    return kDefaultGrblSpacing;
}

// The two switches let the pen-ordered job ask for hatch and outline in separate passes, while
// object-ordered jobs take both in one call, hatch first. The object's fill mode still has to
// allow each part.
MarkDataList JobBuilder::grblDateTimeRecords(CObjBase* obj, float pitch, bool fill, bool outline)
{
    MarkDataList out;
    // A missing mode reads as 0, which yields neither hatch nor outline.
    const int mode = obj->getProperty().value(ObjKey::FillMode).toInt();
    if (fill && isFill(mode)) {
        const QPainterPath path = obj->getPath();
        if (path.elementCount() > 0)
            out += getGrblFillData(path, grblSpacing(obj, pitch));
    }
    if (outline && (mode & FillModeBit::Outline))
        out += getGrblOutlinePathData(obj);
    return out;
}

// Groups the objects by pen and runs two passes over each group: first the hatches, then the
// outlines and images. Objects get no begin or end markers here, since the work of one object is
// split between the passes.
MarkDataList JobBuilder::buildDJGrblDataByPen(float pitch)
{
    m_lastMarkParam.clear();
    // The map iterates in ascending pen number, and appending keeps the snapshot order within a
    // pen.
    QMap<int, QList<CObjBase*>> byPen;
    for (CObjBase* obj : m_snap.markObjects())
        byPen[obj->m_nPenNumber].append(obj);

    MarkDataList out;
    for (auto it = byPen.cbegin(); it != byPen.cend(); ++it) {
        // Objects' own parameter maps are not consulted: one set per pen.
        out += getPropertyMarkParam(penMap(it.key()));
        const QList<CObjBase*>& objs = it.value();

        for (CObjBase* obj : objs) {
            const int type = obj->getType();
            if (isDateTime(type)) {
                out += grblDateTimeRecords(obj, pitch, true, false);
                continue;
            }
            // Images drop out here and are written in the second pass.
            if (!isOutlineKind(type))
                continue;
            if (!isFill(obj->getProperty().value(ObjKey::FillMode).toInt()))
                continue;
            const QPainterPath path = obj->getPath();
            if (path.elementCount() > 0)
                out += getGrblFillData(path, grblSpacing(obj, pitch));
        }

        for (CObjBase* obj : objs) {
            const int type = obj->getType();
            if (isDateTime(type)) {
                out += grblDateTimeRecords(obj, pitch, false, true);
            } else if (isOutlineKind(type)) {
                // getGrblPathData reads getAllData itself, so this pass calls it once for a serial
                // object on either branch. Adding another call would use up an extra number.
                if (obj->getProperty().value(ObjKey::FillMode).toInt() & FillModeBit::Outline)
                    out += getGrblPathData(obj);
                else if (type == CObjBase::TYPE_SERIAL)
                    obj->getAllData(); // the serial number counts on with every job
            } else if (type == CObjBase::TYPE_IMAGE) {
                out += getGrblImageData(obj, pitch);
            }
        }
    }
    out.append(MarkData(MarkOp::EndOfData, 0, 0));
    return out;
}

// Keeps the snapshot order and finishes each object, hatch before outline, inside its own pair of
// markers. The markers carry zero coordinates, unlike those of buildGrblData, which repeat the
// last point.
MarkDataList JobBuilder::buildDJGrblData(float pitch)
{
    m_lastMarkParam.clear();
    MarkDataList out;
    for (CObjBase* obj : m_snap.markObjects()) {
        out += grblParamRecords(obj);
        out.append(MarkData(MarkOp::ObjectBegin, 0, 0));
        const int type = obj->getType();
        if (isDateTime(type)) {
            out += grblDateTimeRecords(obj, pitch, true, true);
        } else if (isOutlineKind(type)) {
            // Read once because both the hatch and the outline decision depend on it.
            const int mode = obj->getProperty().value(ObjKey::FillMode).toInt();
            // A bar code is always hatched here and never outlined.
            if (type == CObjBase::TYPE_BARCODE || isFill(mode)) {
                const QPainterPath path = obj->getPath();
                if (path.elementCount() > 0)
                    out += getGrblFillData(path, grblSpacing(obj, pitch));
            }
            if (type != CObjBase::TYPE_BARCODE) {
                if (mode & FillModeBit::Outline)
                    out += getGrblPathData(obj);
                else if (type == CObjBase::TYPE_SERIAL)
                    obj->getAllData(); // the serial number counts on with every job
            }
        } else if (type == CObjBase::TYPE_IMAGE) {
            // Only a pitch above 0 changes the image resolution; otherwise the object's own raster
            // is used.
            out += getGrblImageData(obj, pitch);
        }
        out.append(MarkData(MarkOp::ObjectEnd, 0, 0));
    }
    // Written even when there are no objects, so an empty job consists of this record alone.
    out.append(MarkData(MarkOp::EndOfData, 0, 0));
    return out;
}
