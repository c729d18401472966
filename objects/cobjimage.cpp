/*
 * Keeps a picture as two sources, the grey image and the raw image, and derives from them the
 * picture shown and the picture for marking. Sources come from a file through readSources or
 * directly through setImage. createImage scales them to the object's size, applies the chosen
 * effect and replaces m_imgShow; createVirData goes its own way from m_imgGray to m_imgMark. The
 * sources must be in place first, since createImage does nothing without a grey image. With alpha,
 * grey and raw pixels are combined one by one, so their sizes have to agree.
 */
#include "cobjimage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImageReader>
#include <QPainter>

#include <cstdlib>
#include <exception>

#include "app/services/globalcfg.h"
#include "app/services/regularfile.h"
#include "import/image/cbinarization.h"
#include "import/image/qimageapi.h"
#include "objects/itempaintcache.h"
#include "objects/kindkeys.h"
#include "objects/longstep.h"
#include "objects/objkeys.h"

namespace {

// Pictures above this many pixels are converted and scaled as long steps.
constexpr qint64 kRenderAsideAbovePixels = 4000000;

// An ARGB image of alpha's size: colour from the grey image, alpha from the
// raw source.
QImage withAlphaOf(const QImage& grey, const QImage& alpha)
{
    // Both pictures are brought to ARGB32 so that their lines can be read as QRgb, and the colour
    // is stretched to alpha's size so that one x and y serve both.
    QImage colour = grey.convertToFormat(QImage::Format_ARGB32);
    if (colour.size() != alpha.size())
        colour = colour.scaled(alpha.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage a = alpha.convertToFormat(QImage::Format_ARGB32);
    QImage out(a.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        const QRgb* s = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The format is not premultiplied, so the colour goes in unchanged: grey 90 with alpha 128
        // gives (90, 90, 90, 128).
        for (int x = 0; x < out.width(); ++x)
            d[x] = qRgba(qRed(c[x]), qGreen(c[x]), qBlue(c[x]), qAlpha(s[x]));
    }
    return out;
}

// Work over a picture this large takes the window's thread for a while:
// it runs as a long step, and this thread waits for it.
void runForPicture(const QImage& picture, const std::function<void()>& step)
{
    // The product is taken in 64 bits, as 50000 x 50000 would overflow an int. The limit itself
    // still runs directly: 2000 x 2000 does, 2001 x 2000 becomes a long step.
    if (qint64(picture.width()) * picture.height() > kRenderAsideAbovePixels)
        LongStep::run(step);
    else
        step();
}

QString unreadable(const QString& why)
{
    return QCoreApplication::translate("CObjImage", "无法读取图片:%1").arg(why);
}

// Why a regular file gave no picture: Qt's words when it has any (they are
// not translated), then the user's. A file Qt decodes but OpenCV does not
// is damaged too: OpenCV stops where the data ends.
QString decodeFailure(QImageReader::ImageReaderError error, const QString& qtText)
{
    QString why;
    switch (error) {
    case QImageReader::UnsupportedFormatError:
        why = QCoreApplication::translate("CObjImage", "不是能读取的图片格式");
        break;
    case QImageReader::DeviceError:
    case QImageReader::FileNotFoundError:
        why = QCoreApplication::translate("CObjImage", "无法读取文件");
        break;
    default:
        why = QCoreApplication::translate("CObjImage", "图片数据已损坏或不完整");
        break;
    }
    // readSources passes UnknownError when Qt did decode the picture, and then only the user's
    // words are given. The two-argument arg fills both places in one pass, so a percent sign in
    // Qt's text is not taken for a place marker.
    if (error != QImageReader::UnknownError && !qtText.isEmpty())
        return QStringLiteral("%1 (%2)").arg(qtText, why);
    return why;
}

// A picture whose channels stay within 15 of each other is taken as a
// height image.
bool looksGrey(const QImage& image)
{
    // A null picture counts as grey, and an 8-bit grey one needs no scan.
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return true;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // Red is compared with green and green with blue. One pixel decides: (100, 115, 115)
            // passes, (100, 116, 116) ends the scan with false.
            if (std::abs(r - g) > 15 || std::abs(g - b) > 15)
                return false;
        }
    }
    return true;
}

} // namespace

CObjImage::CObjImage(CObjBase* parent)
    : CObjBase(parent)
{
    m_nType = TYPE_IMAGE;
    // A width of 0 means that no size has been given yet: createImage then fits the picture to the
    // field and stores the size it got.
    m_fObjectWidth = 0;
    m_fObjectHeight = 0;
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    m_nImageUserDpiX = int(cfg->m_fDevDpiX) / 2;
    m_nImageUserDpiY = int(cfg->m_fDevDpiY) / 2;
}

bool CObjImage::imageSizeAllowed(const QSize& size, QString* why)
{
    // The limits are inclusive, and the pixel count is taken in 64 bits so that it cannot
    // overflow. The reason is written only on refusal, and only when the caller passed a place for
    // it.
    if (size.width() <= kMaxImageSide && size.height() <= kMaxImageSide
        && qint64(size.width()) * size.height() <= kMaxImagePixels)
        return true;
    if (why)
        *why = QCoreApplication::translate("CObjImage", "图片过大（%1 x %2 像素），最大每边 %3 像素、共 %4 百万像素")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(kMaxImageSide)
                   .arg(kMaxImagePixels / 1000000);
    return false;
}

CObjImage::UserDpi CObjImage::userDpiOf(const QVariant& value)
{
    UserDpi out;
    bool ok = false;
    double v = 0;
    // Only number and text types are read. A bool, which QVariant would turn into 0 or 1, falls to
    // the default, leaves ok false and is refused like other types.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        v = value.toDouble(&ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // Spaces around the number are dropped, so " 300 " reads as 300.
        v = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        break;
    }
    const QString shown = value.canConvert<QString>() ? value.toString() : QString::fromLatin1(value.typeName());
    // Qt converts the texts "inf" and "nan" with ok set to true, so the finite check is needed as
    // well.
    if (!ok || !qIsFinite(v)) {
        out.why = QCoreApplication::translate("CObjImage", "%1 不是数值，已改用 %2").arg(shown).arg(kNewPictureDpi);
        return out;
    }
    // Whole dots per inch, rounded as the object's own reading rounds, then
    // kept inside the range.
    const qint64 whole = qRound64(qBound(-1e12, v, 1e12));
    // The bound of 1e12 keeps a value such as 1e300 within what qRound64 can turn into an integer.
    // The comparison below uses the rounded value: 299.6 becomes 300 without a note, while a value
    // outside the range is moved to its nearer end and explained in why.
    out.dotsPerInch = int(qBound<qint64>(kMinUserDpi, whole, kMaxUserDpi));
    if (out.dotsPerInch != whole)
        out.why = QCoreApplication::translate("CObjImage", "%1 超出范围（%2 至 %3），已改用 %4")
                      .arg(shown)
                      .arg(kMinUserDpi)
                      .arg(kMaxUserDpi)
                      .arg(out.dotsPerInch);
    return out;
}

// Fills a Sources value and writes no member, so the caller decides what a failed read does to the
// object: LoadImageFile takes the result regardless, reloadCropped keeps what it has.
CObjImage::Sources CObjImage::readSources(const QString& path, bool crop)
{
    Sources s;
    // A pipe under the picture's name would hold every reader below until
    // a writer came; a device would never end.
    const QString notFile = RegularFile::problem(path);
    if (!notFile.isEmpty()) {
        s.reason = unreadable(notFile);
        return s;
    }
    QImageReader reader(path);
    qDebug() << "LoadImageFile format" << reader.format();
    // The size from the file's header, before any pixel is decoded.
    if (reader.size().isValid() && !imageSizeAllowed(reader.size(), &s.reason))
        return s;
    const QImage image = reader.read();
    // The reader's error counts only when Qt gave no picture. Otherwise UnknownError leads
    // decodeFailure to its default words, damaged data, should the grey image fail below.
    const QImageReader::ImageReaderError readError = image.isNull() ? reader.error() : QImageReader::UnknownError;
    const QString readText = reader.errorString();
    // Qt's picture answers the alpha question as pngHasAlpha would (a PNG
    // of colour type 6 always decodes with alpha) without decoding it again.
    s.hasAlpha = image.isNull() ? QImageAPI::pngHasAlpha(path) : image.hasAlphaChannel();
    // The grey image is made from the file by path, not from the picture Qt has just decoded, so
    // the two can differ in size or in success.
    s.grey = QImageAPI::gray(path, crop, s.hasAlpha);
    if (!s.ok()) {
        s.reason = unreadable(decodeFailure(readError, readText));
        s.raw = image;
        return s;
    }
    if (crop) {
        // The cropped read does not judge whether this is a height image; reloadCropped leaves the
        // object's flag alone accordingly.
        s.raw = QImageAPI::handImage(image, false);
    } else {
        s.raw = image;
        s.heightImage = looksGrey(image);
    }
    // The alpha of raw is later laid over the grey pixels one by one, so raw is brought to grey's
    // size here.
    if (s.hasAlpha && s.raw.size() != s.grey.size())
        s.raw = s.raw.scaled(s.grey.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return s;
}

bool CObjImage::takeSources(const QString& path, Sources sources)
{
    // Everything is taken even after a failed read: the object then has the new path and a null
    // grey image, the result is false, and createImage keeps the picture shown before.
    m_strImageFilePath = path;
    m_b3DIsHeightImg = sources.heightImage;
    m_imgGray = std::move(sources.grey);
    m_bHasAlpha = sources.hasAlpha;
    m_imgRaw = std::move(sources.raw);
    return !m_imgGray.isNull();
}

bool CObjImage::LoadImageFile(const char* path, int)
{
    // The name is read as UTF-8; a null pointer counts as an empty name.
    const QString file = QString::fromUtf8(path ? path : "");
    Sources s;
    // The step fills only the local s, and the members change afterwards on this thread, so
    // nothing that uses the object meanwhile sees half-replaced sources.
    LongStep::run([&] { s = readSources(file, false); });
    if (!s.ok())
        GlobalCfg::setErrReason(s.reason);
    return takeSources(file, std::move(s));
}

void CObjImage::setImage(QImage image, bool convert)
{
    // Shared, not copied: a QImage detaches when written, and a deep copy
    // of a large stored picture would cost its size again on this thread.
    if (!convert) {
        // Without conversion one picture serves as both sources and is treated as opaque, even if
        // its format has an alpha channel.
        m_imgRaw = image;
        m_imgGray = std::move(image);
        m_bHasAlpha = false;
        return;
    }
    // runForPicture measures the same image that the step moves from. This works because it takes
    // the size before it starts the step.
    runForPicture(image, [&] {
        m_imgRaw = std::move(image);
        m_imgGray = QImageAPI::gray(m_imgRaw, false);
        // The conversion may return another size; raw follows the grey image so that the two still
        // match pixel by pixel.
        if (!m_imgGray.isNull() && m_imgRaw.size() != m_imgGray.size())
            m_imgRaw = m_imgRaw.scaled(m_imgGray.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    });
}

bool CObjImage::reloadCropped()
{
    Sources s;
    LongStep::run([&] { s = readSources(m_strImageFilePath, true); });
    if (!s.ok()) {
        // The sources the object has stay: a picture the file no longer
        // gives is not taken from the user.
        m_strSourceProblem = s.reason;
        qWarning().noquote() << "cropped picture not reloaded:" << m_strImageFilePath << s.reason;
        return false;
    }
    // A successful reload clears the problem left by an earlier failed one.
    m_strSourceProblem.clear();
    m_imgGray = std::move(s.grey);
    m_bHasAlpha = s.hasAlpha;
    m_imgRaw = std::move(s.raw);
    return true;
}

void CObjImage::setProperty(QVariantMap& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
    // The path is only stored here. It has to come before the crop flag below, whose reload reads
    // the file named by m_strImageFilePath.
    if (const QVariant* v = findKey(map, KindKey::ImageFilePath))
        m_strImageFilePath = v->toString();
    if (const QVariant* v = findKey(map, KindKey::ImageFinalMode))
        m_nImageFinalMode = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::ImageThreshold))
        m_nImageThreshold = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::ImageLight))
        m_nImageLight = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::ImageContrast))
        m_nImageContrast = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::ImageInverse))
        m_bImageInverse = v->toBool();
    // Without a path there is no file to crop, and the flag stays as it was. Setting it to true
    // reads the file again each time, even when it was already true.
    if (map.contains(keyString(KindKey::ImageMinRect)) && !m_strImageFilePath.isEmpty()) {
        m_bImageMinRect = map.value(keyString(KindKey::ImageMinRect)).toBool();
        if (m_bImageMinRect)
            reloadCropped();
    }
    if (const QVariant* v = findKey(map, KindKey::ImageUserDpi))
        m_bImageUserDpi = v->toBool();
    if (const QVariant* v = findKey(map, KindKey::ImageUserDpiX))
        m_nImageUserDpiX = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::ImageUserDpiY))
        m_nImageUserDpiY = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::Image3DIsHeightImg))
        m_b3DIsHeightImg = v->toBool();
    if (const QVariant* v = findKey(map, KindKey::Image3DAntiMark))
        m_b3DAntiMark = v->toBool();
    // The picture is rendered once, after all values of the map are in place.
    if (rebuild)
        createImage();
}

QVariantMap CObjImage::getProperty()
{
    QVariantMap map = CObjBase::getProperty();
    map.insert(KindKey::ImageFilePath, m_strImageFilePath);
    map.insert(KindKey::ImageFinalMode, m_nImageFinalMode);
    map.insert(KindKey::ImageThreshold, m_nImageThreshold);
    map.insert(KindKey::ImageLight, m_nImageLight);
    map.insert(KindKey::ImageContrast, m_nImageContrast);
    map.insert(KindKey::ImageInverse, m_bImageInverse);
    map.insert(KindKey::ImageMinRect, m_bImageMinRect);
    map.insert(KindKey::ImageUserDpi, m_bImageUserDpi);
    map.insert(KindKey::ImageUserDpiX, m_nImageUserDpiX);
    map.insert(KindKey::ImageUserDpiY, m_nImageUserDpiY);
    map.insert(KindKey::Image3DIsHeightImg, m_b3DIsHeightImg);
    map.insert(KindKey::Image3DAntiMark, m_b3DAntiMark);
    return map;
}

QImage CObjImage::applyEffect(const QImage& grey, bool dither) const
{
    // Dithering is passed on only to the grey, sketch and the two manhua effects; black and
    // woodcut do not take it.
    switch (m_nImageFinalMode) {
    case KindValue::ImageGray:
        return QImageAPI::gray(grey, m_nImageLight, m_nImageContrast, m_bImageInverse, dither);
    case KindValue::ImageBlack:
        return QImageAPI::black(grey, m_bImageInverse);
    case KindValue::ImageSketch:
        return QImageAPI::sketch(grey, m_bImageInverse, dither);
    case KindValue::ImageWoodcut:
        return QImageAPI::woodcut(grey, m_nImageLight, m_nImageContrast, m_bImageInverse);
    case KindValue::ImageManhua:
        return QImageAPI::manhua(grey, m_bImageInverse, dither);
    case KindValue::ImageManhua2:
        return QImageAPI::manhua2(grey, m_bImageInverse, dither);
    // An unknown mode gives a null image, which createImage takes as a reason to keep the picture
    // shown.
    default:
        return QImage();
    }
}

void CObjImage::createImage()
{
    if (m_imgGray.isNull())
        return;
    const float rRX = GetDev2ScreenRealRatioX();
    const float rRY = GetDev2ScreenRealRatioY();
    // A new image fits 0.4 of the field with its proportions kept; else the
    // object's size, in scene units.
    const bool fresh = m_fObjectWidth == 0;
    // For a field of 1000 x 800 a new picture gets a box of 400 x 320, and a square one becomes
    // 320 x 320 in it. With a stored width of 100 and a ratio of 2.5, the target is 250 pixels
    // wide.
    const QSize target = fresh ? QSize(int(0.4f * m_fRealWidth), int(0.4f * m_fRealHeight))
                               : QSize(int(m_fObjectWidth * rRX), int(m_fObjectHeight * rRY));
    QImage grey;
    QImage shown;
    const auto render = [&] {
        QImage raw = m_imgRaw;
        if (fresh) {
            grey = m_imgGray.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Raw takes the size grey really got, which can be smaller than the box on one side
            // because the proportions are kept.
            if (m_bHasAlpha)
                raw = m_imgRaw.scaled(grey.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            grey = m_imgGray.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (m_bHasAlpha)
                raw = m_imgRaw.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        grey = QImageAPI::gray(grey, false);
        if (m_bHasAlpha) {
            // The sync below returns without doing anything when the sizes differ.
            if (raw.size() != grey.size())
                raw = raw.scaled(grey.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // Pixels that are fully transparent turn white before the effect, so colour hidden
            // under them does not reach it; withAlphaOf puts the transparency back afterwards.
            syncRawImageTransparentToGrayImage(raw, grey);
        }
        shown = applyEffect(grey, m_nUseType == 1);
        if (!shown.isNull() && m_bHasAlpha)
            shown = withAlphaOf(shown, raw);
    };
    // The step reads the sources only. OpenCV's effects check their inputs;
    // what they can still throw is a failed allocation, which keeps the
    // picture shown as it was.
    try {
        // The size of the source decides whether this is a long step, not the size of the target.
        runForPicture(m_imgGray, render);
    } catch (const std::exception& e) {
        qWarning().noquote() << "picture effect not applied:" << e.what();
        return;
    }
    // Only a new picture is measured and centred; after this the width is no longer 0, and later
    // calls keep the size and position.
    if (fresh) {
        m_fObjectWidth = grey.width() / rRX;
        m_fObjectHeight = grey.height() / rRY;
        // cx and cy are the picture's centre measured from the middle of the field, so moving by
        // their negatives centres it. With a field 300 wide, a ratio of 2 and a picture of 400
        // pixels at x 0, cx is 200 / 2 - 150 = -50; the offset of 50 moves it 100 pixels, and its
        // centre lands at pixel 300, which is 150 in the field.
        const float cx = float((pos().x() + grey.width() / 2.0) / rRX - m_fDevWidth / 2.0);
        const float cy = float(m_fDevHeight / 2.0 - (pos().y() + grey.height() / 2.0) / rRY);
        Offset(-cx, -cy, true);
    }
    if (!shown.isNull()) {
        // boundingRect is the size of m_imgShow, so the scene must be told before the picture is
        // replaced.
        prepareGeometryChange();
        m_imgShow = shown;
    }
    update();
}

void CObjImage::syncRawImageTransparentToGrayImage(QImage& raw, QImage& grey)
{
    // The loop uses the same x and y for both pictures, so different sizes would read past the end
    // of a line.
    if (raw.size() != grey.size() || !raw.hasAlphaChannel())
        return;
    const QImage a = raw.convertToFormat(QImage::Format_ARGB32);
    // The loop writes one byte per pixel, which needs the 8-bit grey format.
    if (grey.format() != QImage::Format_Grayscale8)
        grey = grey.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        uchar* d = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Only alpha 0 is whitened; a pixel of alpha 1 keeps its grey value.
            if (qAlpha(s[x]) == 0)
                d[x] = 255;
        }
    }
}

void CObjImage::makeOrgRawSameSizeAsOrg(QImage& grey, QImage& raw, bool onlyWithAlpha)
{
    if (onlyWithAlpha && !m_bHasAlpha)
        return;
    if (raw.size() != grey.size())
        raw = raw.scaled(grey.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool CObjImage::GetBoundingBox(NM_RECT& rect)
{
    // An unrotated picture is measured from its position and pixel size; a rotated one needs the
    // scene rectangle that encloses the turned corners.
    const QRectF r = m_fRotate != 0 ? sceneBoundingRect() : QRectF(pos(), QSizeF(m_imgShow.size()));
    const float rX = GetDev2ScreenRealRatioX();
    const float rY = GetDev2ScreenRealRatioY();
    // Pixels from the top left become field units from the centre, with y pointing up. In a field
    // 300 wide and high at a ratio of 2, x 100 gives 50 - 150 = -100 and y 100 gives 150 - 50 =
    // 100, so fTop is larger than fBottom.
    rect.fLeft = float(r.x() / rX - m_fDevWidth / 2.0);
    rect.fRight = float((r.x() + r.width()) / rX - m_fDevWidth / 2.0);
    rect.fTop = float(m_fDevHeight / 2.0 - r.y() / rY);
    rect.fBottom = float(m_fDevHeight / 2.0 - (r.y() + r.height()) / rY);
    return true;
}

void CObjImage::mirrored(bool horizontal, bool vertical)
{
    // The grey source is flipped along with the picture shown, so the next createImage keeps the
    // mirroring without an effect being run now. Raw is read there only for its alpha, so it is
    // flipped only when there is some.
    m_imgShow = m_imgShow.mirrored(horizontal, vertical);
    m_imgGray = m_imgGray.mirrored(horizontal, vertical);
    if (m_bHasAlpha)
        m_imgRaw = m_imgRaw.mirrored(horizontal, vertical);
    update();
}

bool CObjImage::Scale(float sx, float sy, float cx, float cy, bool)
{
    // A factor of exactly -1 flips the pixels and leaves the stored size and the position alone.
    if (sx == -1.0f) {
        mirrored(true, false);
        return true;
    }
    if (sy == -1.0f) {
        mirrored(false, true);
        return true;
    }
    const QPointF c(GetItemRealPosXFromDevPosX(cx), GetItemRealPosYFromDevPosY(cy));
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(sx, sy);
    t.translate(-c.x(), -c.y());
    // Shows where the top left corner goes when the picture is scaled about c. With c at x 50 and
    // sx 2 the left edge maps from 0 to -50, so the item moves 50 to the left and the point c
    // stays in place.
    const QRectF mapped = t.mapRect(QRectF(QPointF(0, 0), QSizeF(m_imgShow.size())));
    setPos(pos() + mapped.topLeft());
    m_fObjectWidth *= sx;
    m_fObjectHeight *= sy;
    // Rendered again from the sources at the new size, not from the picture shown, so repeated
    // scaling does not add up losses.
    createImage();
    return true;
}

bool CObjImage::Offset(float dx, float dy, bool)
{
    // The distances come in field units and y points up there, but down in the scene: at a ratio
    // of 2, (10, 10) moves the item 20 pixels right and 20 up.
    setPos(pos().x() + dx * GetDev2ScreenRealRatioX(), pos().y() - dy * GetDev2ScreenRealRatioY());
    return true;
}

bool CObjImage::Rotate(float degrees, float cx, float cy, bool)
{
    const QPointF cs(GetItemRealPosXFromDevPosX(cx), GetItemRealPosYFromDevPosY(cy));
    const QPointF cv(cs.x() * GetScreenReal2ScreenVirRatioX(), cs.y() * GetScreenReal2ScreenVirRatioY());
    // QTransform puts each new call before the earlier ones, so a point is first moved by -cv,
    // then turned, then moved back. The turn therefore goes around the centre.
    m_transform.translate(cv.x(), cv.y());
    m_transform.rotate(degrees);
    m_transform.translate(-cv.x(), -cv.y());
    m_bTransform = true;
    // The same turn in the item's pixels, for the display, while m_transform holds it in virtual
    // units. Both gather turns and must be changed together.
    m_transformShow.translate(cs.x(), cs.y());
    m_transformShow.rotate(degrees);
    m_transformShow.translate(-cs.x(), -cs.y());
    setTransform(m_transformShow);
    // The sum is not wrapped: two turns of 200 give 400. GetBoundingBox asks only whether it
    // differs from 0.
    m_fRotate += degrees;
    return true;
}

void CObjImage::setShowTransform(const QTransform& t)
{
    // The member and the item's own transform are set together, because Rotate continues from the
    // member.
    m_transformShow = t;
    setTransform(t);
}

void CObjImage::forRotateTest()
{
    prepareGeometryChange();
    m_imgShow = m_imgShow.transformed(m_transformShow, Qt::FastTransformation);
    update();
}

CObjBase* CObjImage::cloneObj(CObjBase*)
{
    CObjImage* copy = new CObjImage(nullptr);
    CObjBase::cloneObj(copy);
    copy->m_pathAppend = m_pathAppend;
    copy->m_bAppendOpen = m_bAppendOpen;
    // QImage copies share their pixels until one is written, so this costs little even for a large
    // picture. The picture shown is copied as well, so the clone needs no rendering.
    copy->m_imgGray = m_imgGray;
    copy->m_imgRaw = m_imgRaw;
    copy->m_bHasAlpha = m_bHasAlpha;
    copy->m_imgMark = m_imgMark;
    copy->m_imgShow = m_imgShow;
    copy->m_strImageFilePath = m_strImageFilePath;
    copy->m_rectVir = m_rectVir;
    copy->m_nImageFinalMode = m_nImageFinalMode;
    copy->m_nImageThreshold = m_nImageThreshold;
    copy->m_nImageLight = m_nImageLight;
    copy->m_nImageContrast = m_nImageContrast;
    copy->m_bImageInverse = m_bImageInverse;
    copy->m_bImageUserDpi = m_bImageUserDpi;
    copy->m_nImageUserDpiX = m_nImageUserDpiX;
    copy->m_nImageUserDpiY = m_nImageUserDpiY;
    copy->m_bImageMinRect = m_bImageMinRect;
    copy->m_b3DIsHeightImg = m_b3DIsHeightImg;
    copy->m_b3DAntiMark = m_b3DAntiMark;
    // The copy shows the same rotation as its source: its bounding box and
    // marking data follow the copied "ObjectRotate" and edit transform.
    copy->setShowTransform(m_transformShow);
    return copy;
}

void CObjImage::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    ItemPaintCache::notePainted(this, option);
    if (m_imgShow.isNull())
        return;
    // The canvas paints its items without saving the painter around each:
    // the hints go back as they were for the items after this one.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    // A picture with alpha already says what is see-through, so its white pixels are drawn as
    // white.
    if (m_bHasAlpha) {
        painter->drawImage(QPointF(0, 0), m_imgShow);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
        return;
    }
    // Paper white shows the canvas through.
    QImage img = m_imgShow.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The mask leaves out alpha, and only pure white matches: 0xFFFFFFFF becomes fully
            // transparent, 0xFFFEFEFE stays. The change is made to the local copy, so m_imgShow
            // keeps its white.
            if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                line[x] = 0;
        }
    }
    painter->drawImage(QPointF(0, 0), img);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

QRectF CObjImage::boundingRect() const
{
    return QRectF(QPointF(0, 0), QSizeF(m_imgShow.size()));
}

void CObjImage::createVirData()
{
    // Without a size yet, the marking picture gets a box of 40 by 40 device units.
    if (m_rectVir.width() == 0)
        m_rectVir = QRectF(0, 0, 40 * GetDev2ScreenVirRatioX(), 40 * GetDev2ScreenVirRatioY());
    // Starts from the grey source, not from the picture shown. The order matters: the threshold
    // below sees values that are already adjusted and, if asked, inverted.
    QImage img = QImageAPI::lightContrastImage(m_imgGray, m_nImageLight, m_nImageContrast);
    if (m_bImageInverse)
        img = QImageAPI::InverseColorImage(img);
    if (m_nImageFinalMode == KindValue::ImageBlack)
        img = CBinarization::process(img, m_nImageThreshold);
    else if (m_nImageFinalMode == KindValue::ImageGray)
        img = img.convertToFormat(QImage::Format_Grayscale8);
    if (m_bKeepAspectRatio) {
        if (img.height() >= img.width())
            img = img.scaledToHeight(int(m_rectVir.height()));
    } else {
        img = img.scaled(m_rectVir.size().toSize(), Qt::IgnoreAspectRatio);
    }
    // Comes last, so that it works on the picture in its final scaled size.
    if (m_bImageUserDpi) {
        const GlobalCfg* cfg = GlobalCfg::getInstance();
        img = QImageAPI::SetBlankImgByDpi(img, int(cfg->m_fDevDpiX), int(cfg->m_fDevDpiY), m_nImageUserDpiX,
                                          m_nImageUserDpiY);
    }
    m_imgMark = img;
}

bool CObjImage::OpenAppend()
{
    // Opening does not empty m_pathAppend: shapes added now join those from before. While it is
    // closed, the Append calls below return false and leave the path as it is.
    m_bAppendOpen = true;
    return true;
}

bool CObjImage::CloseAppend(bool)
{
    m_bAppendOpen = false;
    return true;
}

bool CObjImage::AppendLine(float x1, float y1, float x2, float y2)
{
    if (!m_bAppendOpen)
        return false;
    // moveTo begins a new subpath, so the line is not joined to the shape before it.
    m_pathAppend.moveTo(x1, y1);
    m_pathAppend.lineTo(x2, y2);
    return true;
}

bool CObjImage::AppendCircle(float x, float y, float r)
{
    if (!m_bAppendOpen)
        return false;
    m_pathAppend.addRoundedRect(QRectF(x, y, r, r), r, r);
    return true;
}

bool CObjImage::AppendRectangle(float w, float h, float x, float y)
{
    if (!m_bAppendOpen)
        return false;
    // The size comes first in the arguments and the corner second: (30, 20, 5, 5) adds a rectangle
    // 30 wide and 20 high at (5, 5).
    m_pathAppend.addRect(QRectF(x, y, w, h));
    return true;
}
