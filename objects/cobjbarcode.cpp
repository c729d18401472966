/*
 * Turns a text, a symbology number and three options into the painter path of a bar code.
 * setProperty and setText store the settings and go through regenerate to createSVGPath, which has
 * the symbol encoded, stretches it to the object's size, adds the frame of a reversed code and
 * applies the edit transform. The result is m_listPath, which getAllData turns into marking data.
 * The canvas draws from the scene paths instead, so each change of m_listPath is followed by
 * createPathForScene and update.
 */
#include "cobjbarcode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cmath>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "import/image/cbinarization.h"
#include "import/svg/svg2qpainterpath.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/zintsymbol.h"

// The keys go unchanged from m_nBarCodeType to the encoder, so they must be libzint numbers.
// isOneBarcode decides by this table alone: a linear type missing here counts as not linear.
const QMap<int, QString> CObjBarCode::oneBarcodeTypes = {
    {20, QStringLiteral("Code 128")}, {8, QStringLiteral("Code 39")}, {25, QStringLiteral("Code 93")},
    {34, QStringLiteral("UPC-A")},    {37, QStringLiteral("UPC-E")},
};

namespace {

constexpr int kCode39 = 8;
constexpr int kDataMatrix = 71;

// Code 39 has no lower-case letters; the encoder takes a to z as A to Z
// without a word. Only ASCII letters change, as in the encoder.
QString code39Text(const QString& text)
{
    // Each letter is replaced by one letter, so the length and the place of the other characters
    // stay the same: "ab-1" becomes "AB-1".
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

} // namespace

const QMap<int, QString> CObjBarCode::barcodeTypes = {
    {71, QStringLiteral("DATAMATRIX")},
    {97, QStringLiteral("MicroQRCode")},
    {55, QStringLiteral("PDF417")},
    {58, QStringLiteral("QRCode")},
};

CObjBarCode::CObjBarCode(CObjBase* parent)
    : CObjBase(parent)
{
    m_nType = TYPE_BARCODE;
    m_fObjectWidth = 20.0f;
    m_fObjectHeight = 20.0f;
}

// The values are matched by position with the fields of Settings, so both must keep the same
// order; the three options are all int and could be swapped without a compile error.
CObjBarCode::Settings CObjBarCode::settings() const
{
    return {m_strBarCodeText, m_nBarCodeType, m_nBarCodeOption1, m_nBarCodeOption2, m_nBarCodeOption3};
}

bool CObjBarCode::regenerate()
{
    if (createSVGPath()) {
        m_bRefused = false;
        return true;
    }
    // What is marked agrees with what is stored: nothing, while the stored
    // settings cannot be encoded. They stay as given, so that a file or an
    // edit keeps them and a later change can make them valid.
    m_bRefused = true;
    // createSVGPath leaves the earlier outline in place when it fails, so it has to be emptied
    // here, and the scene paths with it.
    m_listPath.clear();
    m_listSvgPath.clear();
    createPathForScene();
    update();
    GlobalCfg::getInstance()->m_strErrReason = m_strLastError;
    return false;
}

// A bar-code key absent from the map leaves its member as it is, so a map with one key changes one
// setting. Without rebuild the settings change but the outline remains that of the earlier ones
// until the next regeneration.
void CObjBarCode::setProperty(QMap<QString, QVariant>& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);

    if (const QVariant* v = findKey(map, KindKey::BarCodeType))
        m_nBarCodeType = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::BarCodeText))
        m_strBarCodeText = v->toString();
    if (const QVariant* v = findKey(map, KindKey::BarCodeOption1))
        m_nBarCodeOption1 = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::BarCodeOption2))
        m_nBarCodeOption2 = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::BarCodeOption3))
        m_nBarCodeOption3 = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::BarCodeReverse))
        m_bBarCodeReverse = v->toBool();
    if (const QVariant* v = findKey(map, KindKey::BarCodeBorderL))
        m_fBarCodeBorderL = v->toFloat();
    if (const QVariant* v = findKey(map, KindKey::BarCodeBorderR))
        m_fBarCodeBorderR = v->toFloat();
    if (const QVariant* v = findKey(map, KindKey::BarCodeBorderT))
        m_fBarCodeBorderT = v->toFloat();
    if (const QVariant* v = findKey(map, KindKey::BarCodeBorderB))
        m_fBarCodeBorderB = v->toFloat();

    // Follows the object's size even when nothing is rebuilt. A width of 0 is let through here and
    // replaced by ensureRect at the next regeneration.
    m_rectBarCode.setWidth(m_fObjectWidth * GetDev2ScreenVirRatioX());
    m_rectBarCode.setHeight(m_fObjectHeight * GetDev2ScreenVirRatioY());

    if (rebuild)
        regenerate();
}

QVariantMap CObjBarCode::getProperty()
{
    QVariantMap map = CObjBase::getProperty();
    map.insert(KindKey::BarCodeType, m_nBarCodeType);
    map.insert(KindKey::BarCodeText, m_strBarCodeText);
    map.insert(KindKey::BarCodeOption1, m_nBarCodeOption1);
    map.insert(KindKey::BarCodeOption2, m_nBarCodeOption2);
    map.insert(KindKey::BarCodeOption3, m_nBarCodeOption3);
    map.insert(KindKey::BarCodeReverse, m_bBarCodeReverse);
    map.insert(KindKey::BarCodeBorderL, m_fBarCodeBorderL);
    map.insert(KindKey::BarCodeBorderR, m_fBarCodeBorderR);
    map.insert(KindKey::BarCodeBorderT, m_fBarCodeBorderT);
    map.insert(KindKey::BarCodeBorderB, m_fBarCodeBorderB);
    return map;
}

// True also when Code 39 text was changed to upper case: the code is then valid, and getLastError
// tells of the change.
bool CObjBarCode::setText(QString text)
{
    m_strBarCodeText = text;
    return regenerate();
}

bool CObjBarCode::isOneBarcode() const
{
    return oneBarcodeTypes.contains(m_nBarCodeType);
}

void CObjBarCode::ensureRect()
{
    // A code whose size was never set is made 40 mm square.
    if (m_rectBarCode.width() == 0)
        m_rectBarCode = QRectF(0, 0, 40 * GetDev2ScreenVirRatioX(), 40 * GetDev2ScreenVirRatioY());
}

// Tries the folders in turn until the encoder has written a file, then reads that file back into
// paths. A folder that cannot be used leads to the next one; refused input or a drawing that
// cannot be read ends the search. On false, m_strLastError holds the reason.
bool CObjBarCode::outlineThroughFile(ZintSymbol& zint, QList<QPainterPath>& paths, float& svgWidth,
                                     float& svgHeight)
{
    // A private temporary file per regeneration, in the first writable place.
    QStringList folders;
    folders << QDir::tempPath()
            << QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString appFolder = qApp ? qApp->property(AppProperty::ClientParamPath).toString() : QString();
    if (!appFolder.isEmpty())
        folders << appFolder;

    for (const QString& folder : qAsConst(folders)) {
        if (folder.isEmpty())
            continue;
        QDir().mkpath(folder);
        // QTemporaryFile replaces the XXXXXX with characters that make the name unique and deletes
        // the file when it goes out of scope, so the drawing must be read before this turn of the
        // loop ends.
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("barcode-XXXXXX.svg")));
        if (!file.open())
            continue;
        // Closing does not delete the file or forget its name; the encoder writes to it by that
        // name.
        file.close();
        if (!zint.save_to_file(file.fileName())) {
            qDebug() << "save temp svg file false:" << file.fileName() << zint.error();
            if (zint.hasErrors() && zint.error() < 10) // refused input: the same everywhere
                break;
            continue;
        }
        if (!svg2QPainterPath(file.fileName(), GlobalCfg::getInstance()->m_fDpi, paths, svgWidth, svgHeight)) {
            m_strLastError = QStringLiteral("unreadable bar-code drawing");
            return false;
        }
        return true;
    }
    // The encoder has no error to report when no folder let a file be opened; the general reason
    // stands in for it.
    m_strLastError = zint.lastError().isEmpty() ? QStringLiteral("no writable folder for the bar code")
                                                : zint.lastError();
    return false;
}

ZintSymbol CObjBarCode::symbolFor(const Settings& s)
{
    ZintSymbol zint;
    // The upper-case text is made before encoding, so that zint.text() gives createSVGPath the
    // text really encoded, to compare with the stored one.
    zint.setText(s.type == kCode39 ? code39Text(s.text) : s.text);
    zint.setSymbol(s.type);
    // Data Matrix (ECC 200) sets its error correction by the symbol size and
    // has no level to choose: libzint takes an option 1 above 1 as a request
    // for the withdrawn ECC 000 to 140 and refuses it. The level the object
    // keeps stays what the page chose; the symbol is the same for each.
    zint.setOption1(s.type == kDataMatrix ? -1 : s.option1);
    zint.setOption2(s.option2);
    zint.setOption3(s.option3);
    zint.setShowText(false);
    zint.setBgColor(QColor(255, 255, 255, 0));
    return zint;
}

// The symbols must equal those createSVGPath will ask for, so they are built by the same symbolFor
// from the same five keys setProperty reads. Reverse and borders are left out because they are
// added after encoding. A record holding only a text gets type 58 and the options 1, 0 and 0.
void CObjBarCode::prepareOutlines(const QList<const QVariantMap*>& maps)
{
    // The settings setProperty would leave on a new object: its defaults
    // where a key is missing.
    static const Settings defaults = CObjBarCode().settings();
    QList<ZintSymbol> symbols;
    symbols.reserve(maps.size());
    for (const QVariantMap* map : maps) {
        Settings s = defaults;
        if (const QVariant* v = findKey(*map, KindKey::BarCodeType))
            s.type = v->toInt();
        if (const QVariant* v = findKey(*map, KindKey::BarCodeText))
            s.text = v->toString();
        if (const QVariant* v = findKey(*map, KindKey::BarCodeOption1))
            s.option1 = v->toInt();
        if (const QVariant* v = findKey(*map, KindKey::BarCodeOption2))
            s.option2 = v->toInt();
        if (const QVariant* v = findKey(*map, KindKey::BarCodeOption3))
            s.option3 = v->toInt();
        symbols.append(symbolFor(s));
    }
    ZintSymbol::prepareOutlines(symbols);
}

// Nothing of the old outline is touched until the new symbol is complete, so each early return
// leaves it whole. m_bRefused is not set here: that is left to regenerate.
bool CObjBarCode::createSVGPath()
{
    ensureRect();

    ZintSymbol zint = symbolFor(settings());
    // What the symbol really holds; the object shows that text.
    const QString encoded = zint.text();

    QList<QPainterPath> paths;
    // They start as the wanted size, so if the symbol's maker leaves them alone the stretch below
    // is 1.
    float svgWidth = m_rectBarCode.width();
    float svgHeight = m_rectBarCode.height();
    switch (zint.outlinePaths(paths, svgWidth, svgHeight)) {
    case ZintSymbol::OutlineDone:
        break;
    case ZintSymbol::OutlineRefused:
        m_strLastError = zint.lastError();
        return false;
    case ZintSymbol::OutlineUnsupported:
        if (!outlineThroughFile(zint, paths, svgWidth, svgHeight))
            return false;
        break;
    }

    m_listSvgPath = paths;
    m_fSvgWidth = svgWidth;
    m_fSvgHeight = svgHeight;

    QTransform stretch;
    // Each axis has its own factor, so the proportions of the symbol are not kept: a drawing 50 by
    // 50 in a rectangle of 200 by 100 is stretched by 4 and 2. A drawing size of 0 gives the
    // factor 1 instead of a division by zero.
    stretch.scale(m_fSvgWidth != 0 ? m_rectBarCode.width() / m_fSvgWidth : 1.0,
                  m_fSvgHeight != 0 ? m_rectBarCode.height() / m_fSvgHeight : 1.0);
    m_listPath.clear();
    // Added up first and then stretched as one: the same elements as adding
    // each stretched path, with one allocation instead of two per module.
    int elements = 0;
    for (const QPainterPath& p : qAsConst(m_listSvgPath)) {
        if (!p.isEmpty())
            elements += p.elementCount();
    }
    QPainterPath drawn;
    if (elements > 0)
        drawn.reserve(elements);
    for (const QPainterPath& p : qAsConst(m_listSvgPath))
        drawn.addPath(p);
    // QPainterPath shares its data between copies. Emptying drawn leaves combined as the only
    // holder, so mapping it in place need not copy the elements first.
    QPainterPath combined = drawn;
    drawn = QPainterPath();
    // Nothing reads the shapes again before the next regeneration fills the
    // list anew: only their sum is kept (some 10 KB less per bar code).
    m_listSvgPath.clear();
    mapInPlace(combined, stretch);
    if (m_bBarCodeReverse) {
        const float rX = GetDev2ScreenVirRatioX();
        const float rY = GetDev2ScreenVirRatioY();
        // The frame is measured from the drawn symbol and grows outwards: with a box from 0 to
        // 100, borders of 1 and a ratio of 10 it runs from -10 to 110. It is added after the
        // stretch, so the borders keep their lengths, and before the edit transform, so it turns
        // with the code.
        QRectF frame = combined.boundingRect();
        frame.adjust(-m_fBarCodeBorderL * rX, -m_fBarCodeBorderT * rY, m_fBarCodeBorderR * rX,
                     m_fBarCodeBorderB * rY);
        combined.addRect(frame);
    }
    // The encoder delivers an unturned symbol each time. Without this step a change of text would
    // undo the angle set by turnByStoredAngle.
    if (m_bTransform)
        mapInPlace(combined, m_transform);
    m_listPath.append(combined);
    m_strLastError.clear();
    // Not a failure: the result is still true, with the note in m_strLastError. Storing the
    // encoded text makes the next regeneration find both equal, so the note then disappears.
    if (encoded != m_strBarCodeText) {
        m_strLastError = tr("Code 39 不含小写字母，已按大写编码：%1").arg(encoded);
        GlobalCfg::getInstance()->m_strErrReason = m_strLastError;
        m_strBarCodeText = encoded;
    }
    createPathForScene();
    update();
    return true;
}

void CObjBarCode::createImage()
{
    ensureRect();
    ZintSymbol zint;
    zint.setText(m_strBarCodeText);
    zint.setSymbol(m_nBarCodeType);
    QImage image(int(m_rectBarCode.width()), int(m_rectBarCode.height()), QImage::Format_ARGB32_Premultiplied);
    // A side below 1 becomes 0 in the cast to int and gives a null image; the earlier m_imgBarCode
    // is then kept.
    if (image.isNull())
        return;
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is passed on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        zint.render(painter, m_rectBarCode, true);
    }
    m_imgBarCode = CBinarization::process(image, -1);
    update();
}

// The mark paths are kept in a member because dataPtr is given its address, which must outlast
// this call. A refused code has an empty m_listPath and so adds no outline.
QVariantMap CObjBarCode::getAllData()
{
    createFill(m_listPath, nullptr);
    m_listMarkPath = makeMarkPathList();
    QVariantMap map = baseDataMap();
    map.insert(DataKey::DataFill, dataPtr(&m_pathCombine));
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}

// The argument is ignored; the copy is new and has no parent. A member added to the class must be
// added here too. The screen paths are left out because screenPaths builds them when first needed,
// and m_paintCache because it is tied to its own object.
CObjBase* CObjBarCode::cloneObj(CObjBase*)
{
    CObjBarCode* copy = new CObjBarCode(nullptr);
    CObjBase::cloneObj(copy);
    copy->m_rectBarCode = m_rectBarCode;
    copy->m_listSvgPath = m_listSvgPath;
    copy->m_fSvgWidth = m_fSvgWidth;
    copy->m_fSvgHeight = m_fSvgHeight;
    copy->m_strBarCodeText = m_strBarCodeText;
    copy->m_nBarCodeType = m_nBarCodeType;
    copy->m_nBarCodeOption1 = m_nBarCodeOption1;
    copy->m_nBarCodeOption2 = m_nBarCodeOption2;
    copy->m_nBarCodeOption3 = m_nBarCodeOption3;
    copy->m_bBarCodeReverse = m_bBarCodeReverse;
    copy->m_fBarCodeBorderL = m_fBarCodeBorderL;
    copy->m_fBarCodeBorderR = m_fBarCodeBorderR;
    copy->m_fBarCodeBorderT = m_fBarCodeBorderT;
    copy->m_fBarCodeBorderB = m_fBarCodeBorderB;
    copy->m_strLastError = m_strLastError;
    copy->m_bRefused = m_bRefused;
    return copy;
}

bool CObjBarCode::Scale(float sx, float sy, float cx, float cy, bool)
{
    applyEditTransform(scaleAboutDev(sx, sy, cx, cy));
    return true;
}

bool CObjBarCode::Offset(float dx, float dy, bool)
{
    return offsetByDev(dx, dy);
}

bool CObjBarCode::Rotate(float degrees, float cx, float cy, bool)
{
    const QPointF real(GetRealPosXFromDevPosX(cx), GetRealPosYFromDevPosY(cy));
    // The paths are relative to the item, in virtual units, so the item's position is taken off
    // before scaling: a real x of 30 with the item at 10 and a ratio of 2 gives 40.
    const QPointF c((real.x() - pos().x()) * GetScreenReal2ScreenVirRatioX(),
                    (real.y() - pos().y()) * GetScreenReal2ScreenVirRatioY());
    qDebug() << "fRefX fRefY:" << cx << cy;
    qDebug() << "realX realY:" << real.x() << real.y();
    qDebug() << "x() y()" << x() << y();
    qDebug() << "virRefPoint:" << c;
    m_transform.translate(c.x(), c.y());
    m_transform.rotate(degrees);
    m_transform.translate(-c.x(), -c.y());
    m_bTransform = true;
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(degrees);
    t.translate(-c.x(), -c.y());
    for (QPainterPath& path : m_listPath)
        path = t.map(path);
    m_fRotate += degrees;
    createPathForScene();
    update();
    return true;
}

// Needs an outline, so it comes after the regeneration. It sets m_bTransform itself, which makes a
// second call do nothing. m_fRotate already holds the angle and is not added to; an infinite or
// NaN angle is ignored.
void CObjBarCode::turnByStoredAngle()
{
    if (m_bTransform || m_fRotate == 0.0f || !std::isfinite(m_fRotate) || m_listPath.isEmpty())
        return;
    QRectF box;
    for (const QPainterPath& path : qAsConst(m_listPath))
        box = box.united(path.boundingRect());
    const QPointF c = box.center();
    QTransform t;
    // QTransform applies the last call first: move by -c, turn, move back. With c at (10, 0) and
    // 90 degrees, (12, 0) goes to (2, 0), then (0, 2), then (10, 2).
    t.translate(c.x(), c.y());
    t.rotate(m_fRotate);
    t.translate(-c.x(), -c.y());
    m_transform = t;
    m_bTransform = true;
    for (QPainterPath& path : m_listPath)
        path = t.map(path);
    createPathForScene();
    update();
}

void CObjBarCode::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    ItemPaintCache::notePainted(this, option);
    // A code looks the same selected or not: the canvas draws the frame.
    const ItemPaintCache::SourceRef s = paintSource(false);
    // When the cache does not draw the code, it is painted directly from the same source.
    if (!m_paintCache.paint(painter, s))
        paintSourceTo(painter, ItemPaintCache::Source(s));
}

ItemPaintCache::SourceRef CObjBarCode::paintSource(bool) const
{
    ItemPaintCache::SourceRef s;
    // Points into m_screenPaths, not at a temporary, so it holds until the scene paths change and
    // the list is refilled.
    s.paths = &screenPaths();
    s.colour = getColorFormPen(m_nPenNumber);
    s.useType = m_nUseType;
    s.fillMode = m_nFillMode;
    return s;
}

void CObjBarCode::paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const
{
    ItemPaintCache::drawPaths(painter, source, true);
}

namespace {

// A cubic segment whose control points lie on its chord is that chord.
bool straight(const QPointF& a, const QPointF& c1, const QPointF& c2, const QPointF& b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    auto off = [&](const QPointF& c) {
        const QPointF v = c - a;
        const double cross = d.x() * v.y() - d.y() * v.x();
        // Squared distance from the chord's line, against a tiny part of the chord.
        return len2 > 0 ? cross * cross / len2 : v.x() * v.x() + v.y() * v.y();
    };
    // The limit is a thousandth of the chord's length, squared. For a chord of 10 it is 0.0001: a
    // control point 0.005 off the line gives 0.000025 and counts as straight, one 0.02 off gives
    // 0.0004 and keeps the curve. For a chord of no length, the distance from its start is
    // measured instead.
    const double tol = 1e-6 * (len2 > 0 ? len2 : 1.0);
    return off(c1) <= tol && off(c2) <= tol;
}

QPainterPath withStraightSides(const QPainterPath& path)
{
    QPainterPath out;
    // A new path fills odd-even; without this a path with winding fill would be filled differently
    // on the canvas.
    out.setFillRule(path.fillRule());
    out.reserve(path.elementCount());
    QPointF at;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(e);
        } else if (e.isLineTo()) {
            out.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF c1 = e;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            if (straight(at, c1, c2, end))
                out.lineTo(end);
            else
                out.cubicTo(c1, c2, end);
            // A cubic takes three elements, the first control point and two data elements. Two are
            // skipped here and the third by the loop; at moves to the curve's end, where the next
            // chord starts.
            i += 2;
            at = end;
            continue;
        }
        at = e;
    }
    return out;
}

} // namespace

const QList<QPainterPath>& CObjBarCode::screenPaths() const
{
    const QList<QPainterPath>& paths = scenePaths();
    // Shared copies: a pointer compare while the geometry is unchanged.
    if (m_screenPathsOf != paths || m_screenPaths.size() != paths.size()) {
        // This copy shares its data with the scene paths and still holds the old ones after they
        // change, which is how the next call notices the change.
        m_screenPathsOf = paths;
        m_screenPaths.clear();
        for (const QPainterPath& p : paths)
            m_screenPaths.append(withStraightSides(p));
    }
    return m_screenPaths;
}

QRectF CObjBarCode::boundingRect() const
{
    return m_rectScene;
}
