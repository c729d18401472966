/*
 * Turns the bytes of a document file into a BwfContent, or refuses them with a reason and a byte
 * position. The skip functions walk ahead on a local position to find where a value ends, building
 * nothing; the read functions then take the value and advance m_nPos, the shared read position.
 * Plain maps and well-formed paths are built by quick routines, and what these decline goes to
 * QDataStream, which must stop exactly where the walk did. read() follows the file order, since
 * each part starts where the last one ended, and the first failure ends the parse.
 */
#include "document/model/bwfreader.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaType>
#include <QMultiMap>
#include <QRectF>
#include <QSizeF>
#include <QtEndian>

#include <cstring>

namespace {

// Fixed sizes of the plain types as QDataStream writes them (doubles, so a
// float takes 8 bytes).
constexpr qint64 kIntSize = 4;
constexpr qint64 kDoubleSize = 8;
constexpr qint64 kPointSize = 2 * kDoubleSize;
constexpr qint64 kTransformSize = 9 * kDoubleSize;
// A path element: int type, double x, double y.
constexpr qint64 kPathElementSize = kIntSize + 2 * kDoubleSize;
// Stored in place of a length to mark a null string or byte array, which is distinct from length
// 0, an empty one. No data follows it.
constexpr quint32 kNullLength = 0xFFFFFFFFu;
// Strings shared between records: short ones, and not too many of them.
constexpr int kMaxInternedLength = 64;
constexpr int kMaxInterned = 4096;

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The bytes may lie at any alignment, so the bits are copied into the double rather than read
// through a cast pointer. The caller makes sure that 8 bytes are there.
double doubleAt(const char* bytes)
{
    const quint64 bits = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(bytes));
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool finiteTransform(const QTransform& t)
{
    const double m[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (double v : m) {
        if (!qIsFinite(v))
            return false;
    }
    return true;
}

// Numbers of a property value, also inside lists and maps.
bool finiteVariant(const QVariant& v, int depth = 0)
{
    // Ends the recursion. A map from readMap() does not get here, since skipVariant() refuses
    // nesting beyond the same limit, counted the same way: the values of the outer map are at
    // depth 1.
    if (depth > BwfFormat::MaxVariantDepth)
        return true;
    switch (v.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qIsFinite(v.toDouble());
    case QMetaType::QPointF: {
        const QPointF p = v.toPointF();
        return qIsFinite(p.x()) && qIsFinite(p.y());
    }
    case QMetaType::QSizeF: {
        const QSizeF z = v.toSizeF();
        return qIsFinite(z.width()) && qIsFinite(z.height());
    }
    case QMetaType::QRectF: {
        const QRectF r = v.toRectF();
        return qIsFinite(r.x()) && qIsFinite(r.y()) && qIsFinite(r.width()) && qIsFinite(r.height());
    }
    case QMetaType::QTransform:
        return finiteTransform(v.value<QTransform>());
    case QMetaType::QVariantList:
        for (const QVariant& e : v.toList()) {
            if (!finiteVariant(e, depth + 1))
                return false;
        }
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!finiteVariant(it.value(), depth + 1))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// A record that would put an object at a position no job can place:
// centre, transforms and property numbers (outlines are checked as read).
bool finiteRecord(const BwfObjectRecord& rec)
{
    return qIsFinite(rec.ptCenter.x()) && qIsFinite(rec.ptCenter.y()) && finiteTransform(rec.transformObj)
           && finiteTransform(rec.transformImage) && finiteVariant(QVariant(rec.mapProperty));
}

} // namespace

// m_pBytes points into m_data, so m_data has to be declared before it in the class and must not be
// modified while the reader lives. The buffer under the stream holds the same bytes, which lets
// quick parsing and QDataStream take turns on one file.
BwfReader::BwfReader(const QByteArray& data)
    : m_data(data)
    , m_pBytes(m_data.constData())
    , m_nSize(m_data.size())
{
    m_buffer.setData(m_data);
    m_buffer.open(QIODevice::ReadOnly);
    m_stream.setDevice(&m_buffer);
    m_stream.setVersion(BwfFormat::StreamVersion);
}

// Lets QDataStream read one value that a skip function has already measured. The buffer is moved
// to m_nPos first, because the quick routines advance m_nPos without it, and an old error status
// is cleared, because it would make the next read fail. A value that stops anywhere but at end is
// refused, so walk and stream cannot drift apart; m_nPos then stays where it was.
template <typename T>
bool BwfReader::streamTo(qint64 end, T& value)
{
    if (m_buffer.pos() != m_nPos && !m_buffer.seek(m_nPos))
        return false;
    m_stream.resetStatus();
    m_stream >> value;
    if (m_stream.status() != QDataStream::Ok || m_buffer.pos() != end)
        return false;
    m_nPos = end;
    return true;
}

// Keeps the first reason, which is closest to the cause, and ignores later ones. The position
// given is m_nPos, usually the start of the value that failed, since it moves on only after
// success. Returning false lets a caller write "return fail(...)".
bool BwfReader::fail(const QString& reason)
{
    if (m_strError.isEmpty())
        m_strError = QCoreApplication::translate("BwfReader", "%1（在第 %2 字节处）").arg(reason).arg(m_nPos);
    return false;
}

// The separators are taken out but the folder names stay: "C:/m/a.stl" becomes "Cma.stl".
QString BwfReader::modelFileName(const QString& path)
{
    QString name = path;
    name.remove(QLatin1Char(':'));
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    // A file name is limited in bytes (UTF-8 on disk), not characters: keep
    // whole characters from the end, where the suffix is.
    int start = name.size();
    int bytes = 0;
    while (start > 0) {
        int from = start - 1;
        // A surrogate pair is one character of 4 bytes in UTF-8. Both halves are taken together,
        // as half a pair cannot be encoded.
        if (from > 0 && name.at(from).isLowSurrogate() && name.at(from - 1).isHighSurrogate())
            --from;
        const int n = name.midRef(from, start - from).toUtf8().size();
        // 100 characters of 3 bytes make 300 bytes; the last 85 are kept, exactly 255 bytes.
        if (bytes + n > BwfFormat::ModelNameMax)
            break;
        bytes += n;
        start = from;
    }
    return name.mid(start);
}

// ---- walking without building ---------------------------------------------

bool BwfReader::peekUInt(qint64 pos, quint32& v) const
{
    if (pos < 0 || pos + 4 > m_nSize)
        return false;
    v = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(m_pBytes + pos));
    return true;
}

bool BwfReader::peekByte(qint64 pos, quint8& v) const
{
    if (pos < 0 || pos + 1 > m_nSize)
        return false;
    v = quint8(m_pBytes[pos]);
    return true;
}

// Positions and sizes are 64 bit, so a 32-bit count times an element size cannot overflow before
// it is compared with the file size.
bool BwfReader::skipBytes(qint64& pos, qint64 n) const
{
    if (n < 0 || pos + n > m_nSize)
        return false;
    pos += n;
    return true;
}

// The length counts bytes, not characters: "ab" is the number 4 followed by 4 bytes. As in the
// other skip functions, pos may already have moved when the result is false, so callers pass a
// local copy and drop it on failure.
bool BwfReader::skipString(qint64& pos) const
{
    quint32 len = 0;
    if (!peekUInt(pos, len))
        return false;
    pos += 4;
    if (len == kNullLength)
        return true;
    if (len & 1u) // UTF-16: an even number of bytes
        return false;
    return skipBytes(pos, len);
}

bool BwfReader::skipByteArray(qint64& pos) const
{
    quint32 len = 0;
    if (!peekUInt(pos, len))
        return false;
    pos += 4;
    if (len == kNullLength)
        return true;
    return skipBytes(pos, len);
}

// Nothing is allocated for the count, so a damaged one costs no memory. The 9 bytes of the
// smallest pair are a 4-byte key length, a 4-byte type id and the null flag.
bool BwfReader::skipMapBody(qint64& pos, int depth) const
{
    quint32 n = 0;
    if (!peekUInt(pos, n))
        return false;
    pos += 4;
    // Every pair takes at least 9 bytes, so the loop ends with the data.
    for (quint32 i = 0; i < n; ++i) {
        if (!skipString(pos) || !skipVariant(pos, depth + 1))
            return false;
    }
    return true;
}

// Moves pos past one variant by its type id alone. The depth limit bounds the recursion, so nested
// lists in a damaged file cannot exhaust the stack. The sizes must match what QDataStream reads in
// this stream version, or streamTo() will refuse the value.
bool BwfReader::skipVariant(qint64& pos, int depth) const
{
    if (depth > BwfFormat::MaxVariantDepth)
        return false;
    quint32 type = 0;
    if (!peekUInt(pos, type) || !skipBytes(pos, 5)) // type id, null flag
        return false;
    quint32 n = 0;
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return skipBytes(pos, 1);
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QChar:
        return skipBytes(pos, 2);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::QTime:
        return skipBytes(pos, 4);
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return skipBytes(pos, 8);
    case QMetaType::QColor: // colour model, alpha, red, green, blue, pad
        return skipBytes(pos, 11);
    case QMetaType::QRect:
    case QMetaType::QLine:
    case QMetaType::QSizeF:
    case QMetaType::QPointF:
    case QMetaType::QUuid:
        return skipBytes(pos, 16);
    case QMetaType::QRectF:
    case QMetaType::QLineF:
        return skipBytes(pos, 32);
    case QMetaType::QTransform:
        return skipBytes(pos, kTransformSize);
    case QMetaType::QDateTime: {
        // 8 bytes of date and 4 of time come before the time spec byte. An offset from UTC adds 4
        // bytes, 17 in all instead of 13; a spec other than local time, UTC or offset is refused.
        quint8 timeSpec = 0;
        if (!skipBytes(pos, 12) || !peekByte(pos, timeSpec) || !skipBytes(pos, 1))
            return false;
        if (timeSpec == Qt::OffsetFromUTC)
            return skipBytes(pos, 4);
        return timeSpec == Qt::LocalTime || timeSpec == Qt::UTC;
    }
    case QMetaType::QString:
        return skipString(pos);
    case QMetaType::QByteArray:
    case QMetaType::QUrl:
        return skipByteArray(pos);
    case QMetaType::QBitArray:
        if (!peekUInt(pos, n))
            return false;
        pos += 4;
        // Bits are rounded up to whole bytes: 10 bits take 2.
        return skipBytes(pos, (qint64(n) + 7) / 8);
    case QMetaType::QStringList:
        if (!peekUInt(pos, n))
            return false;
        pos += 4;
        for (quint32 i = 0; i < n; ++i) {
            if (!skipString(pos))
                return false;
        }
        return true;
    case QMetaType::QVariantList:
        if (!peekUInt(pos, n))
            return false;
        pos += 4;
        for (quint32 i = 0; i < n; ++i) {
            if (!skipVariant(pos, depth + 1))
                return false;
        }
        return true;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return skipMapBody(pos, depth);
    case QMetaType::QPolygon:
        if (!peekUInt(pos, n))
            return false;
        pos += 4;
        return skipBytes(pos, qint64(n) * 8);
    case QMetaType::QPolygonF:
        if (!peekUInt(pos, n))
            return false;
        pos += 4;
        return skipBytes(pos, qint64(n) * kPointSize);
    default:
        // Fonts, images, user types...: nothing a document stores in a map.
        return false;
    }
}

// ---- reading ----------------------------------------------------------------

bool BwfReader::readUInt(quint32& v)
{
    if (!peekUInt(m_nPos, v))
        return fail(QCoreApplication::translate("BwfReader", "文件在一个数值中间结束"));
    m_nPos += 4;
    return true;
}

// The stored bits are taken as signed, so a damaged count can come out negative. Callers test for
// that before they reserve or loop.
bool BwfReader::readInt(qint32& v)
{
    quint32 u = 0;
    if (!readUInt(u))
        return false;
    v = qint32(u);
    return true;
}

bool BwfReader::readBool(bool& v)
{
    quint8 b = 0;
    if (!peekByte(m_nPos, b))
        return fail(QCoreApplication::translate("BwfReader", "文件在一个标志中间结束"));
    m_nPos += 1;
    v = b != 0;
    return true;
}

// Takes non-finite values as they come; read() checks a whole record with finiteRecord().
bool BwfReader::readDouble(double& v)
{
    if (!need(kDoubleSize))
        return fail(QCoreApplication::translate("BwfReader", "文件在一个数值中间结束"));
    const quint64 bits = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(m_pBytes + m_nPos));
    std::memcpy(&v, &bits, sizeof v);
    m_nPos += kDoubleSize;
    return true;
}

bool BwfReader::readPoint(QPointF& p)
{
    double x = 0, y = 0;
    if (!readDouble(x) || !readDouble(y))
        return false;
    p = QPointF(x, y);
    return true;
}

bool BwfReader::readTransform(QTransform& t)
{
    double m[9];
    for (double& v : m) {
        if (!readDouble(v))
            return false;
    }
    t.setMatrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    return true;
}

// Measuring first means that QDataStream never sees a length that runs past the file.
bool BwfReader::readString(QString& s)
{
    qint64 end = m_nPos;
    if (!skipString(end))
        return fail(QCoreApplication::translate("BwfReader", "文本比文件还长"));
    if (!streamTo(end, s))
        return fail(QCoreApplication::translate("BwfReader", "无法读取的文本"));
    return true;
}

bool BwfReader::readByteArray(QByteArray& b)
{
    qint64 end = m_nPos;
    if (!skipByteArray(end))
        return fail(QCoreApplication::translate("BwfReader", "数据块比文件还长"));
    // skipByteArray() has already checked the length field and the data, so both are read here
    // without another bounds test.
    const quint32 len = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(m_pBytes + m_nPos));
    b = len == kNullLength ? QByteArray() : m_data.mid(int(m_nPos + 4), int(len));
    m_nPos = end;
    return true;
}

// A path is a count, 20 bytes per element and, unless it is empty, 8 closing bytes: 3 elements
// take 4 + 60 + 8 = 72 bytes, an empty path takes 4. The quick build is tried first; the checks
// after it find the reason for a refusal, or let QDataStream read an unusual but sound path.
bool BwfReader::readPath(QPainterPath& path)
{
    quint32 raw = 0;
    if (!peekUInt(m_nPos, raw))
        return fail(QCoreApplication::translate("BwfReader", "文件在一条路径中间结束"));
    const qint32 n = qint32(raw);
    qint64 size = 4;
    if (n < 0)
        return fail(QCoreApplication::translate("BwfReader", "路径长度为负"));
    // A non-empty path ends with its current start index and fill rule.
    if (n > 0)
        size += qint64(n) * kPathElementSize + 2 * kIntSize;
    // Must come before buildPath() and brokenPath(), which read the elements without bounds tests.
    if (!need(size))
        return fail(QCoreApplication::translate("BwfReader", "路径比文件还长"));
    if (n > 0 && buildPath(m_pBytes + m_nPos + 4, n, path)) {
        m_nPos += size;
        return true;
    }
    // The quick build refuses non-finite points, and QDataStream would drop
    // them without a word, changing the outline: the file is refused.
    for (qint32 i = 0; i < n; ++i) {
        const qint64 off = m_nPos + 4 + qint64(i) * kPathElementSize + kIntSize;
        if (!qIsFinite(doubleAt(m_pBytes + off)) || !qIsFinite(doubleAt(m_pBytes + off + kDoubleSize)))
            return fail(QCoreApplication::translate("BwfReader", "路径中有非有限数值的点"));
    }
    // QDataStream takes any element kinds and start index as they come;
    // every walk of a path (bounds, joining paths, the job) trusts them.
    if (n > 0) {
        const QString broken = brokenPath(m_pBytes + m_nPos + 4, n);
        if (!broken.isEmpty())
            return fail(broken);
    }
    if (!streamTo(m_nPos + size, path))
        return fail(QCoreApplication::translate("BwfReader", "无法读取的路径"));
    return true;
}

// Returns the reason why the elements do not form a path, or a null string when they do. It is
// more tolerant than buildPath(): two moves in a row or a line as first element pass here and are
// left to QDataStream.
QString BwfReader::brokenPath(const char* bytes, qint32 n)
{
    const auto intAt = [bytes](qint64 off) {
        return qint32(qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes + off)));
    };
    for (qint32 i = 0; i < n; ++i) {
        const qint32 type = intAt(qint64(i) * kPathElementSize);
        switch (type) {
        case QPainterPath::MoveToElement:
        case QPainterPath::LineToElement:
            break;
        case QPainterPath::CurveToElement:
            // Its start is the element before, its control and end points
            // the two after.
            if (i == 0 || i + 2 >= n || intAt(qint64(i + 1) * kPathElementSize) != QPainterPath::CurveToDataElement
                || intAt(qint64(i + 2) * kPathElementSize) != QPainterPath::CurveToDataElement)
                return QCoreApplication::translate("BwfReader", "路径元素 %1：曲线缺少其控制点").arg(i);
            // With the loop's own step this passes the curve and its two data elements, so data
            // elements met by the switch have no curve.
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            return QCoreApplication::translate("BwfReader", "路径元素 %1：控制点没有所属的曲线").arg(i);
        default:
            return QCoreApplication::translate("BwfReader", "路径元素 %1 的类型 %2 未知").arg(i).arg(type);
        }
    }
    // The element the current subpath starts at.
    const qint32 cStart = intAt(qint64(n) * kPathElementSize);
    if (cStart < 0 || cStart >= n)
        return QCoreApplication::translate("BwfReader", "路径起点索引 %1 超出其 %2 个元素").arg(cStart).arg(n);
    const qint32 fillRule = intAt(qint64(n) * kPathElementSize + kIntSize);
    if (fillRule != Qt::OddEvenFill && fillRule != Qt::WindingFill)
        return QCoreApplication::translate("BwfReader", "路径填充规则 %1 既不是奇偶 (0) 也不是非零环绕 (1)").arg(fillRule);
    return QString();
}

// Needs n above 0 and all n elements plus the 8 closing bytes in memory. False means "not by this
// way", not "damaged", and path is then left as it was.
bool BwfReader::buildPath(const char* bytes, qint32 n, QPainterPath& path)
{
    // Reading element by element through QDataStream dominates opening a
    // large document. A well-formed path is rebuilt here through the public
    // API: the elements are laid down with stand-in points (so none is
    // merged away) and then moved to their stored places. Anything this
    // cannot reproduce exactly (a move after a move, a broken curve, a
    // subpath start that is not the last move, a non-finite or odd value)
    // is left to QDataStream, whose result is the reference.
    const auto intAt = [bytes](qint64 off) {
        return qint32(qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes + off)));
    };
    const auto doubleAt = [bytes](qint64 off) {
        const quint64 bits = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(bytes + off));
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    const qint32 cStart = intAt(qint64(n) * kPathElementSize);
    const qint32 fillRule = intAt(qint64(n) * kPathElementSize + kIntSize);
    if (fillRule != Qt::OddEvenFill && fillRule != Qt::WindingFill)
        return false;

    QPainterPath out;
    // One allocation for the elements instead of a regrowth every few.
    out.reserve(n);
    int lastMove = -1;
    for (qint32 i = 0; i < n;) {
        const qint64 off = qint64(i) * kPathElementSize;
        const qint32 type = intAt(off);
        const double x = doubleAt(off + kIntSize);
        const double y = doubleAt(off + kIntSize + kDoubleSize);
        if (!qIsFinite(x) || !qIsFinite(y))
            return false;
        // Stand-in points: distinct from each other and from the last.
        const QPointF stand(i + 1, -(i + 1));
        switch (type) {
        case QPainterPath::MoveToElement:
            // QPainterPath replaces a move that directly follows another, which would lose an
            // element. The second condition lets the very first move through: at i = 0 lastMove is
            // -1, so the first condition alone would refuse it.
            if (i == lastMove + 1 && lastMove >= 0)
                return false;
            out.moveTo(stand);
            lastMove = i;
            ++i;
            break;
        case QPainterPath::LineToElement:
            // On an empty path lineTo() first adds a move to the origin, giving one element too
            // many.
            if (i == 0)
                return false;
            out.lineTo(stand);
            ++i;
            break;
        case QPainterPath::CurveToElement: {
            if (i == 0 || i + 2 >= n || intAt(off + kPathElementSize) != QPainterPath::CurveToDataElement
                || intAt(off + 2 * kPathElementSize) != QPainterPath::CurveToDataElement)
                return false;
            // The curve's own point was tested above; its two data elements are tested here
            // because i jumps over them.
            for (int k = 1; k <= 2; ++k) {
                const qint64 o = off + k * kPathElementSize;
                if (!qIsFinite(doubleAt(o + kIntSize)) || !qIsFinite(doubleAt(o + kIntSize + kDoubleSize)))
                    return false;
            }
            out.cubicTo(stand, QPointF(i + 2, -(i + 2)), QPointF(i + 3, -(i + 3)));
            i += 3;
            break;
        }
        default:
            return false;
        }
    }
    // Confirms that no element was merged or added, and that the stored subpath start is the last
    // move. With moves at 0 and 5 the file has to say 5; a different start cannot be set through
    // the public API.
    if (out.elementCount() != n || cStart != qMax(lastMove, 0))
        return false;
    // The real points go in only now. Setting a position compares nothing, so a line of zero
    // length survives, which lineTo() would have dropped.
    for (qint32 i = 0; i < n; ++i) {
        const qint64 off = qint64(i) * kPathElementSize;
        out.setElementPositionAt(i, doubleAt(off + kIntSize), doubleAt(off + kIntSize + kDoubleSize));
    }
    out.setFillRule(Qt::FillRule(fillRule));
    path = out;
    return true;
}

// Each path takes at least its 4-byte count, so 100 remaining bytes allow at most 25 paths. The
// test comes before reserve(), so a false count cannot claim a huge allocation.
bool BwfReader::readPathList(QList<QPainterPath>& list)
{
    qint32 n = 0;
    if (!readInt(n))
        return false;
    if (n < 0 || qint64(n) * kIntSize > remaining())
        return fail(QCoreApplication::translate("BwfReader", "路径数量超出文件"));
    list.clear();
    list.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        QPainterPath path;
        if (!readPath(path))
            return false;
        list.append(path);
    }
    return true;
}

// Tag 0 stands for a null image and nothing follows it. Otherwise a PNG follows with no length of
// its own, so its end must be found by walking the chunks. m_nPos moves past the picture only once
// it has been decoded.
bool BwfReader::readImage(QImage& image)
{
    qint32 tag = 0;
    if (!readInt(tag))
        return false;
    image = QImage();
    if (tag == 0)
        return true;
    // Qt writes a PNG here; walk its chunks to find where it ends and check
    // the size it claims before decoding anything.
    const qint64 start = m_nPos;
    if (!need(8) || std::memcmp(m_pBytes + start, kPngSignature, 8) != 0)
        return fail(QCoreApplication::translate("BwfReader", "图片不是 PNG"));
    qint64 pos = start + 8;
    bool sawHeader = false;
    for (;;) {
        quint32 len = 0;
        // A chunk is length, type, data and checksum, 12 bytes plus the data: a header chunk with
        // 13 data bytes takes 25. This test covers the whole chunk, so type and data can be read
        // below, and each pass moves on by at least 12 bytes, so the loop ends.
        if (!peekUInt(pos, len) || pos + 12 + qint64(len) > m_nSize)
            return fail(QCoreApplication::translate("BwfReader", "图片比文件还长"));
        const char* type = m_pBytes + pos + 4;
        if (!sawHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0 || len < 8)
                return fail(QCoreApplication::translate("BwfReader", "图片缺少文件头"));
            const auto* d = reinterpret_cast<const uchar*>(m_pBytes + pos + 8);
            const quint32 w = qFromBigEndian<quint32>(d);
            const quint32 h = qFromBigEndian<quint32>(d + 4);
            // Both limits count: 8192 x 8192 is exactly 2^26 pixels and passes, 10000 x 10000 has
            // sides in range but too many pixels. The sides are tested first.
            if (w == 0 || h == 0 || w > quint32(BwfFormat::MaxImageSide) || h > quint32(BwfFormat::MaxImageSide)
                || qint64(w) * qint64(h) > BwfFormat::MaxImagePixels)
                return fail(QCoreApplication::translate("BwfReader", "拒绝 %1 x %2 像素的图片").arg(w).arg(h));
            sawHeader = true;
        }
        // type still points at the chunk just passed, so pos already lies behind the end chunk
        // when the loop stops.
        pos += 12 + qint64(len);
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    image = QImage::fromData(reinterpret_cast<const uchar*>(m_pBytes + start), int(pos - start), "PNG");
    if (image.isNull())
        return fail(QCoreApplication::translate("BwfReader", "无法解码的图片"));
    m_nPos = pos;
    return true;
}

// ---- plain maps without QDataStream -----------------------------------------
// Property maps hold a few plain types. Read here they come out exactly as
// QDataStream makes them (repeated keys kept as a multi-map, the last one
// read answering); anything else (another type, a null flag) is left to
// QDataStream.

bool BwfReader::parseString(qint64& pos, QString& s) const
{
    quint32 len = 0;
    if (!peekUInt(pos, len))
        return false;
    // Null and empty strings are kept apart, as QDataStream does.
    if (len == kNullLength) {
        s = QString();
        pos += 4;
        return true;
    }
    if ((len & 1u) || pos + 4 + qint64(len) > m_nSize)
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(m_pBytes + pos + 4);
    const int n = int(len / 2);
    // Keys and many values repeat in every record: one shared copy each
    // instead of an allocation per occurrence.
    const bool intern = n > 0 && n <= kMaxInternedLength;
    uint hash = 0;
    if (intern) {
        // The cache is keyed by the hash of the stored bytes alone. Two strings may share a hash,
        // so a hit counts only after length and characters have been compared.
        hash = qHashBits(p, len);
        const auto it = m_interned.constFind(hash);
        if (it != m_interned.constEnd() && it->size() == n) {
            const QChar* c = it->constData();
            int i = 0;
            // Characters are stored high byte first: the bytes 00 41 give 0x0041, the letter A.
            while (i < n && c[i].unicode() == ushort((p[2 * i] << 8) | p[2 * i + 1]))
                ++i;
            if (i == n) {
                s = *it;
                pos += 4 + len;
                return true;
            }
        }
    }
    if (n == 0) {
        s = QString(QLatin1String(""));
    } else {
        s.resize(n);
        QChar* out = s.data();
        for (int i = 0; i < n; ++i)
            out[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
        // On a hash collision the string already cached stays and the new one is returned
        // unshared. A full cache changes only memory use, not the result.
        if (intern && m_interned.size() < kMaxInterned && !m_interned.contains(hash))
            m_interned.insert(hash, s);
    }
    pos += 4 + len;
    return true;
}

// Works on the local position p and moves pos only on success, so a refusal leaves the caller's
// position alone. False may mean a type or null flag this routine does not handle as well as bad
// data; readMap() then lets QDataStream decide.
bool BwfReader::parseVariant(qint64& pos, QVariant& v, int depth) const
{
    quint32 type = 0;
    quint8 isNull = 0;
    if (!peekUInt(pos, type) || !peekByte(pos + 4, isNull) || isNull != 0)
        return false;
    qint64 p = pos + 5;
    quint32 u = 0;
    switch (type) {
    case QMetaType::Bool: {
        quint8 b = 0;
        if (!peekByte(p, b))
            return false;
        v = QVariant(b != 0);
        p += 1;
        break;
    }
    case QMetaType::Int:
        if (!peekUInt(p, u))
            return false;
        v = QVariant(qint32(u));
        p += 4;
        break;
    case QMetaType::UInt:
        if (!peekUInt(p, u))
            return false;
        v = QVariant(u);
        p += 4;
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        if (p + 8 > m_nSize)
            return false;
        const quint64 bits = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(m_pBytes + p));
        v = type == QMetaType::LongLong ? QVariant(qint64(bits)) : QVariant(qulonglong(bits));
        p += 8;
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        if (p + kDoubleSize > m_nSize)
            return false;
        const quint64 bits = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(m_pBytes + p));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // A float is stored as a double; narrowing it here restores the original type of the
        // variant.
        v = type == QMetaType::Float ? QVariant(float(d)) : QVariant(d);
        p += kDoubleSize;
        break;
    }
    case QMetaType::QString: {
        QString s;
        if (!parseString(p, s))
            return false;
        v = QVariant(s);
        break;
    }
    case QMetaType::QVariantMap: {
        QVariantMap m;
        if (depth >= BwfFormat::MaxVariantDepth || !parseMap(p, m, depth + 1))
            return false;
        v = QVariant(m);
        break;
    }
    case QMetaType::QVariantList: {
        // The smallest item is a type id and a null flag, 5 bytes. This bounds the count before
        // reserve() allocates for it.
        if (depth >= BwfFormat::MaxVariantDepth || !peekUInt(p, u) || qint64(u) * 5 > m_nSize - p)
            return false;
        p += 4;
        QVariantList list;
        list.reserve(int(u));
        for (quint32 i = 0; i < u; ++i) {
            QVariant item;
            if (!parseVariant(p, item, depth + 1))
                return false;
            list.append(item);
        }
        v = QVariant(list);
        break;
    }
    default:
        return false;
    }
    pos = p;
    return true;
}

bool BwfReader::parseMap(qint64& pos, QVariantMap& map, int depth) const
{
    quint32 n = 0;
    // 9 bytes is the smallest pair, so a count that the rest of the file cannot hold is refused at
    // once.
    if (!peekUInt(pos, n) || qint64(n) * 9 > m_nSize - pos - 4)
        return false;
    qint64 p = pos + 4;
    // A stored map may repeat a key (the header does); every entry is kept.
    QMultiMap<QString, QVariant> out;
    // An equal key fails the strict comparison below and takes the plain insert, which puts the
    // newer entry in front. For the keys a, a, b, value("a") therefore gives the second one.
    for (quint32 i = 0; i < n; ++i) {
        QString key;
        QVariant value;
        if (!parseString(p, key) || !parseVariant(p, value, depth))
            return false;
        // Stored maps come in key order: then the end is the place, found
        // without a search.
        if (!out.isEmpty() && (out.constEnd() - 1).key() < key)
            out.insert(out.constEnd(), key, value);
        else
            out.insert(key, value);
    }
    map = out;
    pos = p;
    return true;
}

// The walk checks the structure and fixes the end; the quick parse counts only if it stops at that
// same byte. Otherwise its result is dropped and QDataStream reads the map again from the start,
// which m_nPos still marks.
bool BwfReader::readMap(QVariantMap& map)
{
    qint64 end = m_nPos;
    if (!skipMapBody(end, 0))
        return fail(QCoreApplication::translate("BwfReader", "属性表格式错误"));
    qint64 pos = m_nPos;
    QVariantMap quick;
    if (parseMap(pos, quick, 0) && pos == end) {
        map = quick;
        m_nPos = end;
        return true;
    }
    if (!streamTo(end, map))
        return fail(QCoreApplication::translate("BwfReader", "无法读取的属性表"));
    return true;
}

// ---- the file ---------------------------------------------------------------

bool BwfReader::readStart(BwfContent& out)
{
    if (!readMap(out.header))
        return false;
    // The presence of this key counts, not its value. It decides whether each record carries a
    // name and whether group records follow the objects, so a wrong answer would shift the reading
    // of what follows. The other flags go by value and are false when missing.
    out.bNames = out.header.contains(BwfFormat::KeyGroup);
    out.bSaveTextPath = out.header.value(BwfFormat::KeySaveTextPath).toBool();
    out.bRawImage = out.header.value(BwfFormat::KeyRawImage).toBool();
    out.bVarRules = out.header.value(BwfFormat::KeyVarRules).toBool();
    // Precedes the pens and is not the number of records, which read() takes after them.
    if (!readInt(out.nObjCount))
        return false;
    for (QVariantMap& pen : out.pens) {
        if (!readMap(pen))
            return false;
    }
    return true;
}

// Reads one record; readStart() must have set the flags in out, since they decide which optional
// fields are in the file. The fields must be read in exactly this order, which differs between
// kinds: types 0 and 1 start with their paths, type 4 with its map. The && chains stop at the
// first failure, before a later field is read from a wrong place.
bool BwfReader::readRecord(BwfContent& out, BwfObjectRecord& rec)
{
    if (!readInt(rec.nType))
        return false;
    if (out.bNames && !readString(rec.strName))
        return false;
    switch (rec.nType) {
    case 0:
    case 1:
        return readPathList(rec.listPath) && readPoint(rec.ptCenter) && readMap(rec.mapProperty);
    case 4:
        if (!readMap(rec.mapProperty) || !readPoint(rec.ptCenter))
            return false;
        return !out.bSaveTextPath || readPathList(rec.listPath);
    case 8:
        if (!readMap(rec.mapProperty) || !readImage(rec.image) || !readTransform(rec.transformObj)
            || !readTransform(rec.transformImage) || !readPoint(rec.ptCenter))
            return false;
        return !out.bRawImage || readBool(rec.bAlpha);
    case 9:
        return readMap(rec.mapProperty) && readPoint(rec.ptCenter);
    case 13:
        return readMap(rec.mapProperty) && readString(rec.strModelName) && readByteArray(rec.model)
               && readPoint(rec.ptCenter);
    default:
        return true; // a kind without a payload
    }
}

// Records, groups and rules are appended, so out has to be a fresh BwfContent. On failure it keeps
// what was read up to then, so callers must go by the result. error may be null; it is emptied on
// success.
bool BwfReader::read(const QByteArray& data, BwfContent& out, QString* error)
{
    BwfReader r(data);
    const auto done = [&](bool ok) {
        if (error)
            *error = ok ? QString() : r.m_strError;
        return ok;
    };
    if (!r.readStart(out))
        return done(false);

    qint32 n = 0;
    if (!r.readInt(n))
        return done(false);
    // Every record takes at least its 4-byte type.
    if (n < 0 || n > BwfFormat::MaxObjects || qint64(n) * kIntSize > r.remaining())
        return done(r.fail(QCoreApplication::translate("BwfReader", "对象数量 %1 超出文件").arg(n)));
    out.objects.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        BwfObjectRecord rec;
        if (!r.readRecord(out, rec))
            return done(false);
        // Checked after the whole record is read, so the position in the message is the end of the
        // record.
        if (!finiteRecord(rec))
            return done(r.fail(QCoreApplication::translate("BwfReader", "对象 %1 含有非有限数值").arg(i)));
        out.objects.append(std::move(rec));
    }

    if (out.bNames) {
        qint32 groups = 0;
        if (!r.readInt(groups))
            return done(false);
        // A group takes at least its 4-byte member count and a member at least its 4-byte name
        // length, so both counts are tested against the remaining bytes at 4 each.
        if (groups < 0 || qint64(groups) * kIntSize > r.remaining())
            return done(r.fail(QCoreApplication::translate("BwfReader", "组数量 %1 超出文件").arg(groups)));
        for (qint32 g = 0; g < groups; ++g) {
            qint32 members = 0;
            if (!r.readInt(members))
                return done(false);
            if (members < 0 || qint64(members) * kIntSize > r.remaining())
                return done(r.fail(QCoreApplication::translate("BwfReader", "成员数量 %1 超出文件").arg(members)));
            QStringList names;
            names.reserve(members);
            for (qint32 m = 0; m < members; ++m) {
                QString name;
                if (!r.readString(name))
                    return done(false);
                names.append(name);
            }
            out.groups.append(names);
        }
    }

    // A file that claims rules but ends here holds none.
    if (out.bVarRules && r.remaining() > 0) {
        qint32 rules = 0;
        if (!r.readInt(rules))
            return done(false);
        // The smallest rule is a 4-byte name length and a 4-byte map count.
        if (rules < 0 || qint64(rules) * 8 > r.remaining())
            return done(r.fail(QCoreApplication::translate("BwfReader", "规则数量 %1 超出文件").arg(rules)));
        for (qint32 i = 0; i < rules; ++i) {
            QPair<QString, QVariantMap> rule;
            if (!r.readString(rule.first) || !r.readMap(rule.second))
                return done(false);
            out.varRules.append(rule);
        }
    }
    // Bytes left after a document that holds nothing at all: a file of
    // zeros or of something else, not an empty document.
    if (r.remaining() > 0 && out.header.isEmpty() && out.objects.isEmpty())
        return done(r.fail(QCoreApplication::translate("BwfReader", "不是文档：其中没有内容，结尾之后还有 %1 字节").arg(r.remaining())));
    // Bytes after a document that has a header or an object are accepted and ignored.
    return done(true);
}

// Stops before the first record, so it is quick for large files, but it does not tell whether the
// objects can be read. The count is handed back as stored, without the bounds read() applies, and
// is meaningful only when the result is true.
bool BwfReader::readObjCount(const QByteArray& data, qint32& count, QString* error)
{
    BwfReader r(data);
    BwfContent content;
    const bool ok = r.readStart(content) && r.readInt(count);
    if (error)
        *error = ok ? QString() : r.m_strError;
    return ok;
}
