#include "jobs/builders/jobinput.h"

#include <new>

#include "jobs/builders/jobrecordbound.h"

#include "objects/cobjbase.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

namespace {

// The map keys as strings made once: a job takes thousands of maps.
struct Keys
{
    const QString fillType = QLatin1String(DataKey::DataFillType);
    const QString all = QLatin1String(DataKey::DataAll);
    const QString fill = QLatin1String(DataKey::DataFill);
    const QString byteScal = QLatin1String(DataKey::ImageByteScal);
};

const Keys& keys()
{
    static const Keys k;
    return k;
}

const void* pointerAt(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? nullptr : it->value<void*>();
}

} // namespace

void JobInput::Data::take(const QVariantMap& map)
{
    const Keys& k = keys();
    const auto it = map.constFind(k.fillType);
    if (it == map.constEnd())
        return;
    kind = it->toString();
    if (is(DataKey::TypePainterPathList)) {
        if (const void* p = pointerAt(map, k.all))
            paths = *static_cast<const QList<QPainterPath>*>(p);
    } else if (is(DataKey::TypePolygonList)) {
        if (const void* p = pointerAt(map, k.fill))
            polygons = *static_cast<const QList<QPolygonF>*>(p);
    } else if (is(DataKey::TypeImage)) {
        if (const void* p = pointerAt(map, k.fill))
            image = *static_cast<const QImage*>(p);
        imageByteScal = map.value(k.byteScal).toFloat();
    } else if (is(DataKey::Type3DPointCloud)) {
        cloud = static_cast<const std::vector<NM_3D_POINT>*>(pointerAt(map, k.all));
    }
}

JobInput JobInput::take(CObjBase* obj, int parts)
{
    JobInput in;
    in.objType = obj->getType();
    in.pen = obj->m_nPenNumber;
    in.type3D = obj->m_n3DType;
    in.markProperty = obj->getMarkProperty();
    in.name = JobRecordBound::objectName(obj);
    try {
        if (parts & Mark) {
            // The raster is worked out first: one past the bound would cost
            // its gigabytes before the build could refuse it.
            const JobRecordBound::Estimate grid = JobRecordBound::pictureEstimate(obj);
            if (!JobRecordBound::fits(0, grid)) {
                in.failure = JobRecordBound::tooManyRecords(in.name, grid, 0);
                in.mark.kind = QLatin1String(DataKey::TypeImage);
            } else if (CObjVector* vector = dynamic_cast<CObjVector*>(obj)) {
                // The object's own paths, not their joined copy (as large as
                // the drawing); a drawing held as read makes them on the
                // builder's thread.
                in.mark.kind = QLatin1String(DataKey::TypePainterPathList);
                in.mark.joined = true;
                in.mark.makePaths = vector->deferredOutlinePaths(true);
                if (in.mark.makePaths)
                    in.mark.pendingElements = vector->outlineElementCount();
                else
                    in.mark.paths = vector->markPathList();
            } else {
                in.mark.take(obj->getAllData());
                // QImage gives a null image where its memory ran out: the
                // picture would go without a word.
                if (grid.records > 0 && in.mark.is(DataKey::TypeImage) && in.mark.image.isNull())
                    in.failure = JobRecordBound::outOfMemory(in.name);
            }
        }
        CObjVector* deferred = (parts & (Outline | Size)) ? dynamic_cast<CObjVector*>(obj) : nullptr;
        if ((parts & Outline) && deferred && (in.outline.makePaths = deferred->deferredOutlinePaths(false))) {
            in.outline.kind = QLatin1String(DataKey::TypePainterPathList);
            in.outline.pendingElements = deferred->outlineElementCount();
        } else if (parts & Outline) {
            in.outline.take(obj->getAllOutLineData());
        }
        if ((parts & Size) && deferred && deferred->outlineDeferred()) {
            // The box of a drawing held as read is known without its paths.
            QPainterPath box;
            box.addRect(deferred->outlineBox());
            in.size.kind = QLatin1String(DataKey::TypePainterPathList);
            in.size.paths = {box};
        } else if (parts & Size) {
            in.size.take(obj->getAllSizeData());
        }
    } catch (const std::bad_alloc&) {
        in.failure = JobRecordBound::outOfMemory(in.name);
        in.mark = Data();
        in.outline = Data();
        in.size = Data();
    }
    // After the maps: making them may bring the object's geometry up to date.
    in.pos = obj->pos();
    in.sceneBox = obj->sceneBoundingRect();
    const bool image = in.mark.is(DataKey::TypeImage) || in.outline.is(DataKey::TypeImage)
                       || in.size.is(DataKey::TypeImage);
    if (image || in.mark.is(DataKey::Type3DPointCloud) || in.type3D != 0)
        in.props = obj->getProperty();
    if (image)
        obj->GetBoundingBox(in.box);
    return in;
}

QVector<JobInput> JobInput::take(const QList<CObjBase*>& objects, int parts)
{
    QVector<JobInput> inputs;
    inputs.reserve(objects.size());
    for (CObjBase* obj : objects)
        inputs.append(take(obj, parts));
    return inputs;
}
