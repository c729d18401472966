// The main job builder: the document's objects, topmost first, as one record
// list for the single, repeat and deep-engraving modes.
#include "jobbuilder.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "jobs/builders/jobbuilder_walk.h"
#include "jobs/builders/jobrecordbound.h"
#include "jobs/builders/jobrefusal.h"
#include "jobs/records/markopcodes.h"
#include "jobs/records/markrecordlist.h"
#include "jobs/builders/pathmarkwalker.h"
#include "objects/cobj3d.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// "3DType" values the builder branches on.
constexpr int k3DInnerEngraving = 2;
constexpr int k3DReliefA = 3;
constexpr int k3DReliefB = KindValue::Image3DTypeRelief;
// A pixel's layer travels in the opcode byte.
constexpr int kMaxReliefLayers = 255;

// Both relief values take the same path everywhere, so each branch asks here instead of comparing
// one constant, which would let the other value fall through to plain bitmap handling.
bool isRelief(int type) { return type == k3DReliefA || type == k3DReliefB; }

// Property values of a 3D object with their defaults.
struct Obj3DValues
{
    int type = 0;
    double dotPitch = 0.1;   // mm per layer
    double objZLen = 10.0;   // mm
    double objZOffset = 0;   // mm
    double matZLen = 50.0;   // mm
    double matIOR = 1.51;
    bool reverse = false;
    bool tray = false;

    // A default applies only when its key is missing from the map. A value that is present but
    // cannot be converted reads as 0, which matters for the pitch and the index, since both are
    // used as divisors.
    explicit Obj3DValues(const QVariantMap& p)
    {
        using namespace ObjKey;
        type = p.value(Type3D, 0).toInt();
        dotPitch = p.value(DotPitch3D, 0.1).toDouble();
        objZLen = p.value(ObjZLen3D, 10.0).toDouble();
        objZOffset = p.value(ObjZOffset3D, 0.0).toDouble();
        matZLen = p.value(MatZLen3D, 50.0).toDouble();
        matIOR = p.value(MatIOR3D, 1.51).toDouble();
        reverse = p.value(Image3DReverse, false).toBool();
        tray = p.value(MotorTray3D, false).toBool();
    }
};

// The map holds a bare pointer, so the picture is borrowed and must not be deleted here. A missing
// entry gives null, which the caller has to test.
const QImage* imageOf(const QVariantMap& data)
{
    return static_cast<const QImage*>(data.value(DataKey::DataFill).value<void*>());
}

// Where an object's data starts, in virtual units: paths from the item's
// position, image pixels and cloud points (millimetre offsets) from the
// top-left corner of its scene box.
struct ObjPlace
{
    double originX, originY, cornerX, cornerY;
    // Positions are scaled with the real-to-virtual factor, not the millimetre factor used for
    // offsets inside an object. At a factor of 100, a position of 10 gives an origin of 1000.
    ObjPlace(const QPointF& pos, const QRectF& box, float realToVirX, float realToVirY)
    {
        originX = pos.x() * double(realToVirX);
        originY = pos.y() * double(realToVirY);
        cornerX = box.left() * double(realToVirX);
        cornerY = box.top() * double(realToVirY);
    }
    // For objects read live, as buildDataAsync does; the other overload takes the position and box
    // already stored in a JobInput.
    ObjPlace(const CObjBase* obj, float realToVirX, float realToVirY)
        : ObjPlace(obj->pos(), obj->sceneBoundingRect(), realToVirX, realToVirY)
    {
    }
    ObjPlace(const JobInput& in, float realToVirX, float realToVirY)
        : ObjPlace(in.pos, in.sceneBox, realToVirX, realToVirY)
    {
    }
};

// One point of a cloud at (x, y): a Z move first when its height differs
// by a pulse or more from the last height moved to (smaller steps add up
// until they reach one), the object's one jump before its first point, the
// dot.
void appendCloudPoint(MarkRecordList& out, const Obj3DValues& v, float z, float k, qint32 x, qint32 y, float& lastZ,
                      bool& jumped)
{
    // Heights are compared in pulses. With k = 100, heights of 0.004, 0.008 and 0.012 mm become
    // 0.4, 0.8 and 1.2: the first two write no move, the third does.
    const float zs = z * k;
    float d = zs - lastZ;
    // Each flag turns the direction round, so reverse and tray together cancel out. The size of
    // the step, which decides whether a move is written, stays the same.
    if (v.reverse)
        d = -d;
    if (v.tray)
        d = -d;
    if (std::fabs(d) >= 1.0f) {
        out.value(MarkOp::ZMoveRelative, truncToInt(double(d)));
        // Updated only when a move goes out; updating it for every point would lose the small
        // steps instead of adding them up. It keeps the unflipped height, so the sign changes
        // above never enter the next difference.
        lastZ = zs;
    }
    if (!jumped) {
        out.point(MarkOp::JumpTo, x, y);
        jumped = true;
    }
    out.point(MarkOp::Dot, x, y);
}

} // namespace

// Gives callers one byte per pixel to read. An 8-bit image passes through as it is, so the bytes
// of an indexed one are palette indices, not grey levels.
QImage JobBuilder::asByteImage(const QImage& img)
{
    return img.depth() == 8 ? img : img.convertToFormat(QImage::Format_Grayscale8);
}

// Writes n only on success. On failure the reason is already in m_errReason, which is why callers
// then refuse with an empty string.
bool JobBuilder::reliefLayerCount(const QVariantMap& props, int& n)
{
    const double pitch = props.value(ObjKey::DotPitch3D, 0.1).toDouble();
    const float depth = props.value(ObjKey::ObjZLen3D, 10.0).toFloat();
    QString& reason = m_errReason;
    const QString noPitch = JobRefusal::reliefPitch(pitch);
    if (!noPitch.isEmpty()) {
        reason = noPitch;
        return false;
    }
    const double layers = double(depth) / pitch;
    // Written as a negated comparison so that NaN is refused as well. The upper test is against
    // 256 because the fraction is cut off afterwards: 255.5 still counts as 255 layers, while 30
    // mm at 0.1 mm asks for 300 and is refused.
    if (!(layers >= 0) || layers >= double(kMaxReliefLayers + 1)) {
        // A pixel's layer travels in the opcode byte: more would wrap and
        // mark the wrong depth.
        reason = tr("浮雕层数超出范围：深度 %1 mm / 层距 %2 mm，最多 %3 层")
                     .arg(double(depth))
                     .arg(pitch)
                     .arg(kMaxReliefLayers);
        return false;
    }
    // A remainder thinner than one layer is dropped: 10 mm at 0.3 mm gives 33 layers.
    n = int(layers);
    return true;
}

// Returns the records that bring the Z axis to an object's start height, and also moves the
// builder's own Z state on through setZ. Each call therefore depends on the one before it, and
// objects must be built in the order they will be marked.
MarkDataList JobBuilder::buildObjStartZ(QMap<QString, QVariant> properties, float k, int zMarkSpeed, int zReturnSpeed)
{
    const Obj3DValues v(properties);
    // Read before setZ below replaces it; the start move is the distance from this height.
    const double zc = m_curZ;
    const double M = v.matZLen, L = v.objZLen, O = v.objZOffset, N = v.matIOR, P = v.dotPitch;
    const bool relief = isRelief(v.type);

    // The start height in mm relative to where the Z axis stands now. The
    // tray mode turns the axis round: heights count downwards.
    double startZ = 0;
    double focus = 0;
    if (relief) {
        // With a thickness of 50 mm and the axis at 0, the move is 50 mm, or -50 mm in tray mode.
        startZ = v.tray ? -zc - M : M - zc;
    } else {
        // Focus depth inside the material: half the free height above the
        // object plus its depth, less the offset, shortened by refraction.
        focus = ((M - L) * 0.5 + L - O) / N;
        qDebug() << "motorCurZAxis" << zc << -zc << M << L << O << focus;
        startZ = v.tray ? focus - M - zc : M - focus - zc;
    }
    const float pulses = float(startZ * double(k));
    qDebug() << "startZ" << startZ << pulses;

    MarkRecordList out;
    // An axis already at the right height gets neither a move nor the return speed; the marking
    // speed at the end is written in either case.
    if (pulses != 0.0f) {
        out.value(MarkOp::ZSpeed, zReturnSpeed);
        const qint32 move = truncToInt(double(pulses));
        // Reverse changes only the sign sent to the motor. The heights passed to setZ keep the
        // builder's own direction, so the next object's distance is still reckoned correctly.
        out.value(MarkOp::ZMoveRelative, v.reverse ? -move : move);
    }

    // Stores the height where the object will end, not where it starts: a relief works from M down
    // to M - L, while an inner engraving climbs by L / N, the object's height shortened by
    // refraction. In the example above that is 30.13 + 6.62 = 36.75 mm.
    if (relief)
        setZ(v.tray ? L - M : M - L, v.tray ? -M : M);
    else
        setZ(v.tray ? focus - M - L / N : M - focus + L / N, v.tray ? -M : M);

    // A relief gets no step or count here: appendReliefBlock writes its own with a different sign
    // rule, and emitReliefLayers writes explicit moves instead.
    if (!relief) {
        // The layer pitch is shortened by refraction like the focus: k = 100, P = 0.1 and N = 1.51
        // give 6.62, cut to 6 pulses. The layer count below uses the unshortened sizes, 10 / 0.1 =
        // 100.
        qint32 step = truncToInt(double(float(double(k) * P / N)));
        if (v.reverse)
            step = -step;
        if (v.tray)
            step = -step;
        out.value(MarkOp::ZStepPerLayer, step);
        out.value(MarkOp::LayerCount, truncToInt(L / P));
    }
    // Must come after the start move, which runs under the return speed set before it.
    out.value(MarkOp::ZSpeed, zMarkSpeed);
    return out.take();
}

// Deletes the walk here, where Walk is a complete type and its destructor can run.
void JobBuilder::WalkEnd::operator()(Walk* walk) const
{
    delete walk;
}

MarkDataList JobBuilder::buildData(float k, int zMarkSpeed, int zReturnSpeed)
{
    return buildData(JobInput::take(m_snap.markObjects(), JobInput::Mark), k, zMarkSpeed, zReturnSpeed);
}

// The whole job in one go. The result of appendData needs no test, because endData returns an
// empty list for a refused job and m_errReason tells why.
MarkDataList JobBuilder::buildData(const QVector<JobInput>& inputs, float k, int zMarkSpeed, int zReturnSpeed)
{
    beginData(k, zMarkSpeed, zReturnSpeed);
    appendData(inputs);
    return endData();
}

// Opens a job that appendData may then extend in several calls until endData closes it. A walk
// still open from before is dropped.
void JobBuilder::beginData(float k, int zMarkSpeed, int zReturnSpeed)
{
    m_lastMarkParam.clear();
    PathMarkWalker::Options walkOpt;
    walkOpt.minDistance = m_settings.minMarkDistance;
    m_walk.reset(new Walk(walkOpt));
    m_walk->k = k;
    m_walk->zMarkSpeed = zMarkSpeed;
    m_walk->zReturnSpeed = zReturnSpeed;
    // Kept so that a refusal can put the Z state back, since buildObjStartZ changes it while the
    // records are being made.
    m_walk->startCurZ = m_curZ;
    m_walk->startDstZ = m_dstZ;
    // Stops a job whose real size outgrows its estimate: going past the limit ends in
    // RecordLimitPassed, which appendData turns into a refusal.
    m_walk->out.setLimit(JobRecordBound::maxRecords());
}

// Counts the records made so far, without the end record that endData adds. It is 0 when no job is
// open or after a refusal, which empties the list.
int JobBuilder::dataSize() const
{
    return m_walk ? m_walk->out.size() : 0;
}

// Returns a copy of the first n records and leaves the open job as it is; if fewer exist, those
// are returned.
MarkDataList JobBuilder::dataHead(int n) const
{
    return m_walk ? m_walk->out.list().mid(0, n) : MarkDataList();
}

// Adds objects to the job opened by beginData, which must have been called, as m_walk is used
// untested. Each object becomes its parameter records, ObjectBegin, its data and ObjectEnd; one
// without data still gets this frame. A refusal ends the whole job, not just the object.
bool JobBuilder::appendData(const QVector<JobInput>& inputs)
{
    Walk& w = *m_walk;
    // reason empty: the refusing check has set it.
    const auto refuse = [&](const QString& reason) {
        if (!reason.isEmpty())
            m_errReason = reason;
        // Nothing of a refused job will be marked, so the axis still stands where it did at
        // beginData, and the next job has to start reckoning from there.
        setZ(w.startCurZ, w.startDstZ);
        w.stopped = true;
        // Nothing of a refused job is kept: its memory goes now.
        w.out.take();
        return false;
    };
    // After a refusal, later calls add nothing until beginData opens a new job; otherwise a job
    // with a gap in it could be completed.
    if (w.stopped)
        return false;
    MarkRecordList& out = w.out;
    PathMarkWalker& walker = w.walker;
    const float k = w.k;
    const int zMarkSpeed = w.zMarkSpeed;
    const int zReturnSpeed = w.zReturnSpeed;

    // Two scales: the first pair turns positions and boxes into virtual units, the second turns
    // millimetre offsets such as cloud points and pixel pitches. They agree only where the real
    // and device sizes are equal, so they must not be swapped.
    const float realToVirX = m_snap.virWidth / m_snap.realWidth;
    const float realToVirY = m_snap.virHeight / m_snap.realHeight;
    const float mmToVirX = m_snap.virWidth / m_snap.devWidth;
    const float mmToVirY = m_snap.virHeight / m_snap.devHeight;

    const QString* current = nullptr; // the object being built, for a failed allocation
    JobRecordBound::Estimate currentEstimate; // copied: the loop's own is gone when a throw arrives
    qint64 currentBefore = 0;
    try {
        for (const JobInput& in : inputs) {
            current = &in.name;
            // An input that already failed when it was taken refuses the job with its own reason,
            // before any of its records are made.
            if (!in.failure.isEmpty())
                return refuse(in.failure);
            // The estimate before the records: a job past the bound is never
            // made, not even in part.
            const qint64 before = out.size();
            const JobRecordBound::Estimate estimate = JobRecordBound::estimate(in);
            if (!JobRecordBound::fits(before, estimate))
                return refuse(JobRecordBound::tooManyRecords(in.name, estimate, before));
            currentEstimate = estimate;
            currentBefore = before;
            out.append(paramRecords(in.markProperty, in.pen));
            out.marker(MarkOp::ObjectBegin);

            const JobInput::Data& data = in.mark;
            if (!data.kind.isEmpty()) {
                const ObjPlace at(in, realToVirX, realToVirY);
                const double originX = at.originX, originY = at.originY, cornerX = at.cornerX, cornerY = at.cornerY;
                // A coordinate that cannot be placed does not stop the loop: out remembers it, and
                // the unplaceable test after ObjectEnd refuses the job.
                const auto mmPoint = [&](float u, float v, qint32& x, qint32& y) {
                    x = out.place(cornerX + double(u * mmToVirX));
                    y = out.place(cornerY + double(v * mmToVirY));
                };

                if (data.is(DataKey::TypeImage)) {
                    const QImage& img = data.image;
                    const QVariantMap& props = in.props;
                    const int type = props.value(ObjKey::Type3D, 0).toInt();
                    int layers = 0;
                    // Tested before the image: a pitch of 0 or below leaves a
                    // relief object no image at all.
                    if (isRelief(type) && !reliefLayerCount(props, layers))
                        return refuse(QString());
                    if (img.isNull()) {
                        // Nothing to mark; the frame stays.
                    } else {
                        if (isRelief(type)) {
                            if (!appendReliefBlock(out, in.box, props, img, k, zMarkSpeed, zReturnSpeed, cornerX, cornerY))
                                return refuse(QString());
                        } else if (type == k3DInnerEngraving) {
                            // The start height has to be reached before the inner block opens; the
                            // block's markers then enclose only the dots.
                            out.append(buildObjStartZ(props, k, zMarkSpeed, zReturnSpeed));
                            out.marker(MarkOp::InnerObjectBegin);
                            appendBitmap(out, img, data.imageByteScal, cornerX, cornerY);
                            out.fixedEnd(MarkOp::InnerObjectEnd);
                        } else {
                            appendBitmap(out, img, data.imageByteScal, cornerX, cornerY);
                        }
                    }
                } else if (data.is(DataKey::TypePolygonList) || data.is(DataKey::TypePainterPathList)) {
                    appendPathData(out, walker, in, originX, originY, k, zMarkSpeed, zReturnSpeed);
                } else if (data.is(DataKey::Type3DPointCloud)) {
                    const std::vector<NM_3D_POINT>* cloud = data.cloud;
                    const QVariantMap& props = in.props;
                    const Obj3DValues v(props);
                    out.append(buildObjStartZ(props, k, zMarkSpeed, zReturnSpeed));
                    // A missing cloud counts as an empty one: the start records and the object's
                    // frame are still written.
                    const size_t count = cloud ? cloud->size() : 0;
                    qDebug() << "mytest DEF_DATA_TYPE_3D_POINTCLOUD size:" << count;
                    // Cloud heights count from the start height that buildObjStartZ has just moved
                    // to, so each object begins again at 0.
                    float lastZ = 0;
                    bool jumped = false;
                    for (size_t i = 0; i < count; ++i) {
                        const NM_3D_POINT& p = (*cloud)[i];
                        // Heights do not pass through place(), so a bad one has to be caught here
                        // before it becomes a pulse count.
                        if (!std::isfinite(p.z))
                            return refuse(JobRefusal::unplaceable());
                        qint32 x, y;
                        mmPoint(p.x, p.y, x, y);
                        appendCloudPoint(out, v, p.z, k, x, y, lastZ, jumped);
                    }
                }
            }
            out.marker(MarkOp::ObjectEnd);
            if (out.unplaceable())
                return refuse(JobRefusal::unplaceable());
            // Reaching the bound is already too much: with a bound of 1000, at most 999 records
            // may stand here, so that the end record still fits.
            if (out.size() >= JobRecordBound::maxRecords()) { // the end record still to come
                // Flattened curves can make more than their points promise.
                JobRecordBound::Estimate made = estimate;
                made.records = out.size() - before;
                return refuse(JobRecordBound::tooManyRecords(in.name, made, before));
            }
        }
    } catch (const std::bad_alloc&) {
        return refuse(current ? JobRecordBound::outOfMemory(*current) : JobRecordBound::outOfMemory());
    } catch (const RecordLimitPassed&) {
        // More than its estimate (flattened curves): stopped at the bound.
        JobRecordBound::Estimate made = currentEstimate;
        // The extra 1 stands for the record that did not fit. With 400 records before the object,
        // 1000 reached and 500 estimated, the message reports 601, never less than the estimate.
        made.records = std::max<qint64>(made.records, out.size() - currentBefore + 1);
        return refuse(JobRecordBound::tooManyRecords(current ? *current : QString(), made, currentBefore));
    }
    return true;
}

// Closes the job opened by beginData and takes the walk out of the builder, so it can be called
// only once per job; afterwards dataSize gives 0.
MarkDataList JobBuilder::endData()
{
    const WalkPtr w = std::move(m_walk);
    if (w->stopped)
        return {};
    w->out.marker(MarkOp::EndOfData);
    return w->out.take();
}

// Writes polygons or painter paths and serves both appendData and buildDataAsync. Only painter
// paths can be an inner engraving here; polygons are written flat whatever their 3D type.
void JobBuilder::appendPathData(MarkRecordList& out, PathMarkWalker& walker, const JobInput& in, double originX,
                                double originY, float k, int zMarkSpeed, int zReturnSpeed)
{
    const JobInput::Data& data = in.mark;
    if (data.is(DataKey::TypePolygonList)) {
        for (const QPolygonF& polygon : data.polygons) {
            for (int i = 0; i < polygon.size(); ++i) {
                const QPointF& p = polygon.at(i);
                // Only the polygon's own points are marked: a closed outline has to repeat its
                // first point at the end.
                out.point(i == 0 ? MarkOp::JumpTo : MarkOp::MarkTo, out.place(originX + p.x()),
                          out.place(originY + p.y()));
            }
            out.marker(MarkOp::JumpTo);
        }
    } else if (data.is(DataKey::TypePainterPathList)) {
        const bool inner = in.type3D == k3DInnerEngraving;
        if (inner) {
            out.append(buildObjStartZ(in.props, k, zMarkSpeed, zReturnSpeed));
            out.marker(MarkOp::InnerObjectBegin);
        }
        // Paths made on demand take precedence over stored ones and are always joined. Stored
        // paths are joined only when the data says so, otherwise each is walked on its own.
        if (data.makePaths) {
            walker.walkJoined(data.makePaths(), originX, originY);
        } else if (data.joined) {
            walker.walkJoined(data.paths, originX, originY);
        } else {
            for (const QPainterPath& path : data.paths)
                walker.walkPath(path, originX, originY);
        }
        out.marker(MarkOp::JumpTo);
        if (inner)
            out.fixedEnd(MarkOp::InnerObjectEnd);
    }
}

// Marks every pixel whose byte is 0 and skips all others. pitch is the distance between pixels in
// millimetres: at 0.1 mm and 100 units per millimetre, row 5 lies 50 units from the corner.
void JobBuilder::appendBitmap(MarkRecordList& out, const QImage& image, float pitch, double cornerX, double cornerY)
{
    const QImage img = asByteImage(image);
    const float mmToVirX = m_snap.virWidth / m_snap.devWidth;
    const float mmToVirY = m_snap.virHeight / m_snap.devHeight;
    const int w = img.width();
    const int h = img.height();
    bool jumped = false;
    for (int r = 0; r < h; ++r) {
        const uchar* line = img.constScanLine(r);
        // Odd rows run backwards, so the beam goes on from the side where the last row ended: in a
        // picture 4 pixels wide, row 1 visits columns 3, 2, 1, 0.
        const bool leftToRight = (r % 2) == 0;
        const qint32 y = out.place(cornerY + double(float(r) * pitch * mmToVirY));
        for (int i = 0; i < w; ++i) {
            const int c = leftToRight ? i : w - 1 - i;
            if (line[c] != 0)
                continue;
            const qint32 x = out.place(cornerX + double(float(c) * pitch * mmToVirX));
            // One jump to the first dot of a left-to-right row; the rest
            // follow as dots.
            if (leftToRight && !jumped) {
                out.point(MarkOp::JumpTo, x, y);
                jumped = true;
            }
            out.point(MarkOp::Dot, x, y);
        }
    }
}

// Writes a relief as one grid with a record for every pixel, the layer number taking the place of
// the opcode. Compare emitReliefLayers, which sends the same kind of picture as separate slices.
bool JobBuilder::appendReliefBlock(MarkRecordList& out, const NM_RECT& box, const QVariantMap& props, const QImage& image,
                                 float k, int zMarkSpeed, int zReturnSpeed, double cornerX, double cornerY)
{
    const Obj3DValues v(props);
    int n = 0;
    // Comes before buildObjStartZ, so a refusal here has not yet moved the Z state.
    if (!reliefLayerCount(props, n))
        return false;

    out.append(buildObjStartZ(props, k, zMarkSpeed, zReturnSpeed));

    qint32 step = truncToInt(double(float(v.dotPitch * double(k))));
    if (v.reverse)
        step = -step;
    // The opposite of the tray rule in buildObjStartZ, as a relief works downwards: 0.1 mm at k =
    // 100 gives -10 with neither flag or with both, and +10 with just one of them.
    if (!v.tray)
        step = -step;
    out.value(MarkOp::ZStepPerLayer, step);
    out.value(MarkOp::LayerCount, n);

    const int w = image.width();
    const int h = image.height();
    // The pixel pitch comes from the object's box, so the picture is stretched to the object's
    // size: 20 mm across 200 pixels gives 0.1 mm.
    const float pitchX = float(box.fRight - box.fLeft) / float(w);
    const float pitchY = float(box.fTop - box.fBottom) / float(h);
    const float mmToVirX = m_snap.virWidth / m_snap.devWidth;
    const float mmToVirY = m_snap.virHeight / m_snap.devHeight;

    out.marker(MarkOp::GreyBlockBegin);
    const int grayMax = m_settings.grayMax;
    // The blue byte of each pixel's colour: the grey level of a grey image.
    const bool grey8 = image.format() == QImage::Format_Grayscale8;
    const QImage rgb = grey8 ? image : image.convertToFormat(QImage::Format_RGB32);
    MarkDataList& list = out.list();
    // Room for the whole grid plus a few closing records, so the list does not grow step by step
    // while the pixels are added.
    list.reserve(list.size() + w * h + 8);
    for (int r = 0; r < h; ++r) {
        const uchar* line = rgb.constScanLine(r);
        const qint32 y = out.place(cornerY + double(float(r) * pitchY * mmToVirY));
        for (int c = 0; c < w; ++c) {
            const int g = grey8 ? line[c] : int(reinterpret_cast<const QRgb*>(line)[c] & 0xFF);
            const qint32 x = out.place(cornerX + double(float(c) * pitchX * mmToVirX));
            // Multiplies before dividing, since integer division first would turn nearly every
            // level into 0. A level of 128 with 100 layers and a grayMax of 255 gives 12800 / 255
            // = 50. Pixels at level 0 are written too, which keeps the grid complete.
            out.point(grayMax != 0 ? g * n / grayMax : 0, x, y);
        }
    }
    out.fixedEnd(MarkOp::GreyBlockEnd);
    return true;
}

// Hands the job to sink in pieces: AsyncStart, the batches, then AsyncEnd. A job refused by the
// estimate returns before sink is called at all, with the reason in m_errReason. It uses its own
// record list and does not touch the walk of beginData.
void JobBuilder::buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed, const QString& sliceFolder,
                                const BatchSink& sink)
{
    m_lastMarkParam.clear();
    MarkRecordList out;
    PathMarkWalker::Options walkOpt;
    walkOpt.minDistance = m_settings.minMarkDistance;
    PathMarkWalker walker(out, walkOpt);
    // The working record stays with the builder across hand-overs: a
    // marker after an emission repeats the halves before it, as in one list.
    const auto hand = [&](int type) {
        // The swap leaves out with an empty list, so no record is handed over twice.
        MarkDataList batch;
        batch.swap(out.list());
        sink(type, batch);
    };
    const auto emitBatch = [&] { hand(AsyncBatch); };

    const float realToVirX = m_snap.virWidth / m_snap.realWidth;
    const float realToVirY = m_snap.virHeight / m_snap.realHeight;
    const float mmToVirX = m_snap.virWidth / m_snap.devWidth;
    const float mmToVirY = m_snap.virHeight / m_snap.devHeight;

    // The batches go out as they are made: a job past what the link can
    // number is refused before the first, from its pictures' rasters.
    const QList<CObjBase*> objects = m_snap.markObjects();
    // Runs as a total over all objects, because pictures that fit one by one may still pass the
    // bound together.
    qint64 estimated = 0;
    for (CObjBase* obj : objects) {
        const JobRecordBound::Estimate grid = JobRecordBound::pictureEstimate(obj);
        if (!JobRecordBound::fits(estimated, grid)) {
            m_errReason = JobRecordBound::tooManyRecords(JobRecordBound::objectName(obj), grid, estimated);
            return;
        }
        estimated += grid.records;
    }
    hand(AsyncStart);
    for (CObjBase* obj : objects) {
        out.append(getObjParamRecords(obj));
        out.marker(MarkOp::ObjectBegin);
        emitBatch();

        bool closeObject = true;
        const QVariantMap data = obj->getAllData();
        if (data.contains(DataKey::DataFillType)) {
            const QString kind = data.value(DataKey::DataFillType).toString();
            const ObjPlace at(obj, realToVirX, realToVirY);
            const double originX = at.originX, originY = at.originY, cornerX = at.cornerX, cornerY = at.cornerY;

            if (kind == QLatin1String(DataKey::TypeImage)) {
                const QImage* img = imageOf(data);
                const QVariantMap props = obj->getProperty();
                const int type = props.value(ObjKey::Type3D, 0).toInt();
                if (isRelief(type)) {
                    out.append(buildObjStartZ(props, k, zMarkSpeed, zReturnSpeed));
                    if (!img || img->isNull()) {
                        closeObject = false; // its start records go out with what follows
                    } else {
                        emitReliefLayers(out, obj, props, img, k, cornerX, cornerY, sliceFolder, emitBatch);
                    }
                } else {
                    if (img && !img->isNull()) {
                        const float pitch = data.value(DataKey::ImageByteScal).toFloat();
                        if (type == k3DInnerEngraving) {
                            out.append(buildObjStartZ(props, k, zMarkSpeed, zReturnSpeed));
                            out.marker(MarkOp::InnerObjectBegin);
                            appendBitmap(out, *img, pitch, cornerX, cornerY);
                            out.fixedEnd(MarkOp::InnerObjectEnd);
                        } else {
                            appendBitmap(out, *img, pitch, cornerX, cornerY);
                        }
                    }
                    // Also runs when there is no picture, so sink has to accept an empty batch.
                    emitBatch();
                }
            } else if (kind == QLatin1String(DataKey::TypePolygonList)
                       || kind == QLatin1String(DataKey::TypePainterPathList)) {
                // A small JobInput with just what appendPathData reads, so both modes share one
                // path routine. The properties are fetched only for an inner engraving, the one
                // case that uses them.
                JobInput in;
                in.type3D = obj->m_n3DType;
                in.mark.take(data);
                if (in.type3D == k3DInnerEngraving)
                    in.props = obj->getProperty();
                appendPathData(out, walker, in, originX, originY, k, zMarkSpeed, zReturnSpeed);
                // Polygon records are not sent here; they stay in out and leave together with
                // ObjectEnd.
                if (in.mark.is(DataKey::TypePainterPathList))
                    emitBatch();
            } else if (kind == QLatin1String(DataKey::Type3DPointCloud)) {
                const QVariantMap props = obj->getProperty();
                const Obj3DValues v(props);
                out.append(buildObjStartZ(props, k, zMarkSpeed, zReturnSpeed));
                // Both live outside the chunk loop: the cloud is one object, so a new chunk must
                // neither jump again nor restart the heights at 0.
                float lastZ = 0;
                bool jumped = false;
                // The object makes its cloud chunk by chunk; each chunk goes
                // out as it comes, so no more than one is ever held.
                for (;;) {
                    const QVariantMap chunk = obj->getAsyncData();
                    // Either the end flag or an empty map finishes the cloud; a chunk that merely
                    // lacks a point list is passed over and the next one is asked for.
                    if (chunk.value(DataKey::AsyncDataIsEnd).toBool() || chunk.isEmpty())
                        break;
                    const auto* cloud = static_cast<const std::vector<NM_3D_POINT>*>(chunk.value(DataKey::DataAll).value<void*>());
                    if (!cloud)
                        continue;
                    for (const NM_3D_POINT& p : *cloud) {
                        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                            continue; // a point with no place is left out, the rest of the cloud goes
                        const qint32 x = out.place(cornerX + double(p.x * mmToVirX));
                        const qint32 y = out.place(cornerY + double(p.y * mmToVirY));
                        appendCloudPoint(out, v, p.z, k, x, y, lastZ, jumped);
                    }
                    emitBatch();
                }
            }
        }
        if (closeObject) {
            out.marker(MarkOp::ObjectEnd);
            emitBatch();
        }
    }
    out.marker(MarkOp::EndOfData);
    emitBatch();
    hand(AsyncEnd);
}

// Splits a grey picture into black-and-white slices, one batch per layer, each made of the layer's
// dots and then the Z move to the next. A brighter pixel is marked in more layers and so burns
// deeper.
void JobBuilder::emitReliefLayers(MarkRecordList& out, CObjBase* obj, const QVariantMap& props, const QImage* image,
                                  float k, double cornerX, double cornerY, const QString& sliceFolder,
                                  const std::function<void()>& emitBatch)
{
    const Obj3DValues v(props);
    const double pitch = v.dotPitch;
    const float depth = props.value(ObjKey::ObjZLen3D, 10.0).toFloat();
    float s = float(pitch * double(k));
    if (v.reverse)
        s = -s;
    if (v.tray)
        s = -s;
    // A pitch of 0 or below gives no layers instead of a division by zero. The layer number is not
    // carried in the opcode here, only dots are.
    const int n = pitch > 0 ? int(double(depth) / pitch) : 0;
    NM_RECT box;
    obj->GetBoundingBox(box);
    const int w = image->width();
    const int h = image->height();
    const float pitchX = float(box.fRight - box.fLeft) / float(w);
    const float pitchY = float(box.fTop - box.fBottom) / float(h);
    const float mmToVirX = m_snap.virWidth / m_snap.devWidth;
    const float mmToVirY = m_snap.virHeight / m_snap.devHeight;
    // The grey level: the low byte of each pixel's colour.
    const bool grey8 = image->format() == QImage::Format_Grayscale8;
    const QImage src = grey8 ? *image : image->convertToFormat(QImage::Format_RGB32);
    const int grayMax = m_settings.grayMax;
    for (int j = 0; j < n; ++j) {
        // The threshold rises with each layer: with a grayMax of 255 and 100 layers it is 0, 127
        // and 252 for layers 0, 50 and 99. A pixel of level 128 is marked in layers 0 to 50, one
        // of level 0 in none.
        const int t = grayMax * j / n;
        QImage slice(w, h, QImage::Format_Mono);
        slice.setColor(0, qRgb(0, 0, 0));
        slice.setColor(1, qRgb(255, 255, 255));
        slice.fill(0);
        for (int r = 0; r < h; ++r) {
            const uchar* line = src.constScanLine(r);
            const qint32 y = out.place(cornerY + double(float(r) * pitchY * mmToVirY));
            for (int c = 0; c < w; ++c) {
                const int g = grey8 ? line[c] : int(reinterpret_cast<const QRgb*>(line)[c] & 0xFF);
                if (g <= t)
                    continue;
                // White in the saved slice means marked. The slice serves only the picture file;
                // the records come from the line below.
                slice.setPixel(c, r, 1);
                out.point(MarkOp::Dot, out.place(cornerX + double(float(c) * pitchX * mmToVirX)), y);
            }
        }
        // Kept for a look at what each layer burns; a file that cannot be
        // written costs nothing but the picture.
        if (!sliceFolder.isEmpty())
            slice.save(sliceFolder + QStringLiteral("BW%1.png").arg(j), "PNG");
        // The minus sign makes the layers go downwards when neither flag is set, as in
        // appendReliefBlock. A step of less than one pulse writes no move.
        if (std::fabs(s) >= 1.0f)
            out.value(MarkOp::ZMoveRelative, truncToInt(double(-s)));
        emitBatch();
    }
}
