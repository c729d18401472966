#include "cobj3d.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/regularfile.h"
#include "import/image/qimageapi.h"
#include "objects/itempaintcache.h"
#include "objects/meshslicer.h"
#include "objects/meshtopview.h"
#include "objects/kindkeys.h"
#include "objects/longstep.h"
#include "objects/objkeys.h"

namespace {

// Longer side of the canvas picture, in pixels.
constexpr int kPreviewSide = 512;
// Pixel steps the canvas picture may take (about half a second on one
// core); a model that would take more is drawn smaller.
constexpr double kPreviewMaxSteps = 60e6;
// Stretches that differ by less than this share one picture.
constexpr float kSameStretch = 1e-5f;
// Longer side of the relief raster at most; a finer pitch is coarsened.
constexpr int kMaxDataSide = 16384;
// Digits of the point count in the point-cloud file's header, written
// before the count is known and filled in at the end.
constexpr int kPcdCountDigits = 12;

std::atomic<int> s_liveCount{0};

} // namespace

CObj3D::CObj3D(int, CObjBase* parent)
    : CObjBase(parent)
{
    m_nType = TYPE_3D;
    m_n3DType = KindValue::Obj3DTypePointCloud;
    m_d3DDotPitch = 0.04;
    const QString appFolder = qApp ? qApp->property(AppProperty::ClientParamPath).toString() : QString();
    m_strTempImagePath = appFolder + QStringLiteral("3dtemp.png");
    ++s_liveCount;
}

CObj3D::~CObj3D()
{
    closePcd();
    --s_liveCount;
}

int CObj3D::liveCount()
{
    return s_liveCount;
}

bool CObj3D::LoadFile(QString path, int)
{
    MeshModel mesh;
    QString error;
    if (!readModel(path, mesh, &error)) {
        GlobalCfg::setErrReason(error);
        return false;
    }
    takeModel(path, std::move(mesh));
    return true;
}

bool CObj3D::readModel(const QString& path, MeshModel& mesh, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("stl") && suffix != QLatin1String("obj") && suffix != QLatin1String("glb"))
        return fail(QCoreApplication::translate("CObj3D", "不支持的文件类型"));
    // Only a regular file reaches the model reader: a pipe would hold it
    // until a writer came. The system's reason, with the file named.
    const QString notFile = RegularFile::refusal(path);
    if (!notFile.isEmpty())
        return fail(notFile);
    return mesh.read(path, error);
}

void CObj3D::takeModel(const QString& path, MeshModel mesh)
{
    // Turning works out every face's normal again, a second for a large
    // model: on the worker too. Direction 0 keeps the model as read.
    if (m_n3DObjDirection != 0)
        LongStep::run([&] { mesh.turn(m_n3DObjDirection); });
    m_slicer.reset();
    m_mesh = std::move(mesh);
    static std::atomic<quint64> s_models{0};
    m_nModelSerial = ++s_models;
    const QVector3D extent = m_mesh.maxCorner() - m_mesh.minCorner();
    m_d3DModelXLen = double(extent.x());
    m_d3DModelYLen = double(extent.y());
    m_d3DModelZLen = double(extent.z());
    m_b3DHasTexture = m_mesh.hasTexture();
    m_imgData = QImage();
    m_strFilePath = path;
    // A model stands on the canvas at once: without an outline the import
    // would centre an empty box, and the rectangle a later length brings
    // would land off the field's centre.
    if (m_listPath.isEmpty())
        AppendRectangle(float(m_d3DObjXLen), float(m_d3DObjYLen), 0, 0);
    updatePreview();
}

MeshFit CObj3D::fit() const
{
    return MeshFit(m_mesh, m_d3DObjXLen, m_d3DObjYLen, m_d3DObjZLen);
}

bool CObj3D::PreviewInputs::operator==(const PreviewInputs& o) const
{
    const auto near = [](float a, float b) { return std::fabs(a - b) <= kSameStretch; };
    return model == o.model && width == o.width && height == o.height && near(sx, o.sx) && near(sy, o.sy)
        && near(sz, o.sz) && texture == o.texture && (!texture || (light == o.light && contrast == o.contrast
                                                                   && inverse == o.inverse));
}

CObj3D::PreviewInputs CObj3D::previewInputs() const
{
    PreviewInputs in;
    in.model = m_nModelSerial;
    const double xLen = std::max(m_d3DObjXLen, 1e-3), yLen = std::max(m_d3DObjYLen, 1e-3);
    const double scale = kPreviewSide / std::max(xLen, yLen);
    in.width = std::max(1, int(std::lround(xLen * scale)));
    in.height = std::max(1, int(std::lround(yLen * scale)));
    // Shading sees only the stretch's proportions.
    const MeshFit f = fit();
    const float largest = std::max({f.sx, f.sy, f.sz});
    if (largest > 0) {
        in.sx = f.sx / largest;
        in.sy = f.sy / largest;
        in.sz = f.sz / largest;
    }
    in.texture = m_b3DTextureEnable && m_mesh.hasTexture();
    in.light = m_nImageLight;
    in.contrast = m_nImageContrast;
    in.inverse = m_bImageInverse;
    return in;
}

void CObj3D::updatePreview()
{
    if (m_mesh.isEmpty()) {
        m_imgPreview = QImage();
        m_previewOf = PreviewInputs();
        return;
    }
    const PreviewInputs in = previewInputs();
    if (!m_imgPreview.isNull() && in == m_previewOf)
        return;
    // A long step: the window keeps answering while a large model is drawn.
    // The facade's wait dialog is window-modal, so nothing edits the object
    // meanwhile.
    const MeshModel& mesh = m_mesh;
    const MeshFit f = fit();
    QImage picture;
    LongStep::run([&] {
        QImage texture;
        if (in.texture)
            texture = QImageAPI::grayFor3D(mesh.texture(), in.light, in.contrast, in.inverse)
                          .convertToFormat(QImage::Format_RGB32);
        const MeshTopView view = MeshTopView::preview(mesh, f, in.width, in.height, kPreviewMaxSteps);
        picture = view.shaded(texture.isNull() ? nullptr : &texture);
    });
    m_imgPreview = picture;
    m_previewOf = in;
}

bool CObj3D::AppendRectangle(float width, float height, float cx, float cy)
{
    float vx, vy;
    GetVirPosFromDevPos(cx - width / 2, cy + height / 2, vx, vy);
    QPainterPath path;
    path.addRect(QRectF(vx, vy, width * GetDev2ScreenVirRatioX(), height * GetDev2ScreenVirRatioY()));
    m_listPath.clear();
    m_listPath.append(path);
    createPathForScene();
    update();
    return true;
}

void CObj3D::genGlassData()
{
    m_vecPointCloud.clear();
    closePcd();
    m_slicer.reset();
    if (m_mesh.isEmpty())
        return;
    m_slicer = std::make_unique<MeshSlicer>(m_mesh, fit(), m_d3DObjZLen, m_d3DDotPitch, m_d3DDensity);
    if (m_bSavePCD) {
        m_pcd.setFileName(pcdPath());
        m_pcdPoints = 0;
        if (m_pcd.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            const QByteArray zeros(kPcdCountDigits, '0');
            m_pcd.write("# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z\nSIZE 4 4 4\n"
                        "TYPE F F F\nCOUNT 1 1 1\nWIDTH " + zeros + "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS "
                        + zeros + "\nDATA ascii\n");
        }
    }
}

void CObj3D::closePcd()
{
    if (!m_pcd.isOpen())
        return;
    // The counts are written over the zeros of the header.
    const QByteArray count = QByteArray::number(m_pcdPoints).rightJustified(kPcdCountDigits, '0');
    m_pcd.flush();
    QFile& f = m_pcd;
    f.seek(0);
    QByteArray head = f.read(512);
    for (const char* field : {"\nWIDTH ", "\nPOINTS "}) {
        const int at = head.indexOf(field);
        if (at >= 0) {
            f.seek(at + int(qstrlen(field)));
            f.write(count);
        }
    }
    f.close();
}

QString CObj3D::pcdPath() const
{
    return QFileInfo(m_strTempImagePath).path() + QLatin1Char('/') + QFileInfo(m_strFilePath).completeBaseName()
           + QStringLiteral(".pcd");
}

void CObj3D::genRilievoData()
{
    m_imgData = QImage();
    if (m_mesh.isEmpty())
        return;
    double pitch = m_d3DDotPitch > 0 ? m_d3DDotPitch : 0.1;
    const double longer = std::max(m_d3DObjXLen, m_d3DObjYLen);
    if (longer / pitch > kMaxDataSide)
        pitch = longer / kMaxDataSide;
    const int w = std::max(1, int(std::lround(m_d3DObjXLen / pitch)));
    const int h = std::max(1, int(std::lround(m_d3DObjYLen / pitch)));
    const MeshTopView view(m_mesh, fit(), w, h, false);
    m_imgData = view.heightMap(m_d3DObjZLen, GlobalCfg::getInstance()->m_b3DReverse);
}

void CObj3D::setProperty(QVariantMap& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
    if (const QVariant* v = findKey(map, KindKey::Obj3DDensity))
        m_d3DDensity = v->toDouble();
    const bool directionGiven = map.contains(keyString(KindKey::Obj3DObjDirection));
    if (directionGiven)
        m_n3DObjDirection = map.value(keyString(KindKey::Obj3DObjDirection)).toInt();
    if (const QVariant* v = findKey(map, KindKey::Obj3DTextureEnable))
        m_b3DTextureEnable = v->toBool();
    if (const QVariant* v = findKey(map, KindKey::ImageLight))
        m_nImageLight = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::ImageContrast))
        m_nImageContrast = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::ImageInverse))
        m_bImageInverse = v->toBool();

    // Lengths; with the lock on the model's proportions are kept, and
    // "3DType" 3 keeps its Z length.
    const bool keepZ = m_n3DType == KindValue::Obj3DTypeKeepZ;
    const bool xGiven = map.contains(keyString(ObjKey::ObjXLen3D));
    const bool yGiven = map.contains(keyString(ObjKey::ObjYLen3D));
    const bool zGiven = map.contains(keyString(ObjKey::ObjZLen3D));
    // A map with all three lengths is a whole state (undo, paste, file): it
    // is taken as it stands. The lock rescales only an edit of one length.
    const bool wholeState = xGiven && yGiven && zGiven;
    if (wholeState) {
        m_d3DObjXLen = map.value(keyString(ObjKey::ObjXLen3D)).toDouble();
        m_d3DObjYLen = map.value(keyString(ObjKey::ObjYLen3D)).toDouble();
        m_d3DObjZLen = map.value(keyString(ObjKey::ObjZLen3D)).toDouble();
    } else if (xGiven) {
        const double x = map.value(keyString(ObjKey::ObjXLen3D)).toDouble();
        m_d3DObjXLen = x;
        if (m_b3DObjLockXYZ && m_d3DModelXLen != 0) {
            m_d3DObjYLen = x * m_d3DModelYLen / m_d3DModelXLen;
            if (!keepZ)
                m_d3DObjZLen = x * m_d3DModelZLen / m_d3DModelXLen;
        }
    }
    if (yGiven && !wholeState) {
        const double y = map.value(keyString(ObjKey::ObjYLen3D)).toDouble();
        m_d3DObjYLen = y;
        if (m_b3DObjLockXYZ && m_d3DModelYLen != 0) {
            m_d3DObjXLen = y * m_d3DModelXLen / m_d3DModelYLen;
            if (!keepZ)
                m_d3DObjZLen = y * m_d3DModelZLen / m_d3DModelYLen;
        }
    }
    if (zGiven && !wholeState) {
        const double z = map.value(keyString(ObjKey::ObjZLen3D)).toDouble();
        m_d3DObjZLen = z;
        if (m_b3DObjLockXYZ && !keepZ && m_d3DModelZLen != 0) {
            m_d3DObjXLen = z * m_d3DModelXLen / m_d3DModelZLen;
            m_d3DObjYLen = z * m_d3DModelYLen / m_d3DModelZLen;
        }
    }

    if (map.contains(keyString(KindKey::Obj3DTest))) {
        // Until the end is reported; a type without batches answers an empty
        // map, which ends the run as well.
        preGenData();
        for (;;) {
            const QVariantMap batch = getAsyncData();
            if (batch.isEmpty() || batch.value(DataKey::AsyncDataIsEnd).toBool())
                break;
        }
        return;
    }
    if (directionGiven && !m_strFilePath.isEmpty())
        LoadFile(m_strFilePath);
    const bool reopen = map.contains(keyString(KindKey::ReOpenAllObject));
    if (reopen) {
        m_d3DObjXLen = map.value(keyString(ObjKey::ObjXLen3D)).toDouble();
        m_d3DObjYLen = map.value(keyString(ObjKey::ObjYLen3D)).toDouble();
        m_d3DObjZLen = map.value(keyString(ObjKey::ObjZLen3D)).toDouble();
    }
    if (reopen || xGiven || yGiven || zGiven)
        AppendRectangle(float(m_d3DObjXLen), float(m_d3DObjYLen), 0, 0);
    // The picture follows the lengths, the direction and the texture keys.
    updatePreview();
    m_imgData = QImage();
    update();
}

QVariantMap CObj3D::getProperty()
{
    QVariantMap map = CObjBase::getProperty();
    map.insert(KindKey::Obj3DDensity, m_d3DDensity);
    map.insert(KindKey::Obj3DObjDirection, m_n3DObjDirection);
    map.insert(KindKey::Obj3DHasTexture, m_b3DHasTexture);
    map.insert(KindKey::Obj3DTextureEnable, m_b3DTextureEnable);
    map.insert(KindKey::ImageLight, m_nImageLight);
    map.insert(KindKey::ImageContrast, m_nImageContrast);
    map.insert(KindKey::ImageInverse, m_bImageInverse);
    return map;
}

bool CObj3D::preGenData()
{
    if (m_n3DType == KindValue::Obj3DTypePointCloud)
        genGlassData();
    else
        genRilievoData();
    return false;
}

QVariantMap CObj3D::getAllData()
{
    QVariantMap map = baseDataMap();
    if (m_n3DType == KindValue::Obj3DTypePointCloud) {
        map.insert(DataKey::DataFillType, QString(DataKey::Type3DPointCloud));
        map.insert(DataKey::DataAll, dataPtr(nullptr));
    } else {
        if (m_imgData.isNull())
            genRilievoData();
        map.insert(DataKey::DataFill, dataPtr(&m_imgData));
        map.insert(DataKey::DataFillType, QString(DataKey::TypeImage));
    }
    return map;
}

QVariantMap CObj3D::getAsyncData()
{
    if (m_n3DType != KindValue::Obj3DTypePointCloud)
        return QVariantMap();
    QVariantMap map = baseDataMap();
    // One layer a batch; layers the cut misses are passed over. The call
    // after the last layer (or the first, with nothing generated) reports
    // the end and closes the point-cloud file.
    while (m_slicer && m_slicer->nextLayer(m_vecPointCloud)) {
        if (m_vecPointCloud.empty())
            continue;
        if (m_pcd.isOpen()) {
            QByteArray text;
            text.reserve(int(m_vecPointCloud.size()) * 24);
            for (const NM_3D_POINT& p : m_vecPointCloud)
                text += QByteArray::number(p.x, 'f', 4) + ' ' + QByteArray::number(p.y, 'f', 4) + ' '
                        + QByteArray::number(p.z, 'f', 4) + '\n';
            m_pcd.write(text);
            m_pcdPoints += qint64(m_vecPointCloud.size());
        }
        map.insert(DataKey::DataAll, dataPtr(&m_vecPointCloud));
        map.insert(DataKey::AsyncDataIsEnd, false);
        return map;
    }
    m_vecPointCloud.clear();
    m_slicer.reset();
    closePcd();
    map.insert(DataKey::AsyncDataIsEnd, true);
    return map;
}

CObjBase* CObj3D::cloneObj(CObjBase*)
{
    CObj3D* copy = new CObj3D(0, nullptr);
    CObjBase::cloneObj(copy);
    copy->m_strTempImagePath = m_strTempImagePath;
    copy->m_imgPreview = m_imgPreview;
    copy->m_n3DObjDirection = m_n3DObjDirection;
    copy->m_d3DDensity = m_d3DDensity;
    copy->m_b3DHasTexture = m_b3DHasTexture;
    copy->m_b3DTextureEnable = m_b3DTextureEnable;
    copy->m_nImageLight = m_nImageLight;
    copy->m_nImageContrast = m_nImageContrast;
    copy->m_bImageInverse = m_bImageInverse;
    copy->m_strFilePath = m_strFilePath;
    copy->m_vecPointCloud = m_vecPointCloud;
    copy->m_bSavePCD = m_bSavePCD;
    copy->m_mesh = m_mesh;
    copy->m_nModelSerial = m_nModelSerial;
    copy->m_previewOf = m_previewOf;
    return copy;
}

bool CObj3D::Scale(float sx, float sy, float cx, float cy, bool)
{
    applyEditTransform(scaleAboutDev(sx, sy, cx, cy));
    return true;
}

bool CObj3D::Offset(float dx, float dy, bool)
{
    return offsetByDev(dx, dy);
}

bool CObj3D::Rotate(float degrees, float cx, float cy, bool)
{
    applyEditTransform(rotateAboutDev(degrees, cx, cy));
    return true;
}

void CObj3D::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    ItemPaintCache::notePainted(this, option);
    if (!m_imgPreview.isNull())
        painter->drawImage(m_rectScene, m_imgPreview);
}

QRectF CObj3D::boundingRect() const
{
    return m_rectScene;
}
