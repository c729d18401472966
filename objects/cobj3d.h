#pragma once

#include <QImage>
#include <QString>

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

#include "objects/cobjbase.h"
#include "objects/meshmodel.h"

class MeshSlicer;

// One point of a 3D point cloud: x and y in millimetres, z the height.
struct NM_3D_POINT
{
    float x = 0;
    float y = 0;
    float z = 0;
};

// Type 13: a 3D model file (".stl", ".obj", ".glb") standing on the canvas
// as a rectangle of its X and Y lengths. For "3DType" 1 its marking data is a
// point cloud handed over in batches through getAsyncData; for the other 3D
// types a raster through getAllData. The point cloud is the model's surface
// cut in layers "3DDotPitch" apart, "3DDensity" points per mm along each
// cut, one layer a batch (from the bottom up); the raster is the model's
// height map seen from above, one pixel per "3DDotPitch".
class CObj3D : public CObjBase
{
    Q_OBJECT
public:
    explicit CObj3D(int = 0, CObjBase* parent = nullptr);
    ~CObj3D() override;

    // Models alive now, in a scene or not (undo steps, copies): while there
    // are none, no selection holds one.
    static int liveCount();

    // Takes the model file when its suffix is ".stl", ".obj" or ".glb" in any
    // letter case and it reads as a model; the path is kept exactly as given.
    // The model is turned by "3DObjDirection" and its extents become the
    // reference lengths the size lock keeps. False, with the reason in
    // GlobalCfg::m_strErrReason and the object unchanged, otherwise.
    bool LoadFile(QString path, int = 0);
    // Turning a model and drawing its canvas picture run as long steps
    // (objects/longstep.h).
    // The two halves of LoadFile, for a caller that must know the file reads
    // before it makes an object: readModel checks the suffix and reads the
    // file (false with a reason naming the file), takeModel gives the object
    // the model so read.
    static bool readModel(const QString& path, MeshModel& mesh, QString* error);
    void takeModel(const QString& path, MeshModel mesh);
    QString getFilePath() const { return m_strFilePath; }
    void setSavePCD(bool on) { m_bSavePCD = on; }
    bool getSavePCD() const { return m_bSavePCD; }
    // Opens a rotatable view of the model over parent (defined with the
    // view, in ui/pages/meshviewdialog.cpp: the engine opens no window).
    void view3DMesh(int x, int y, int width, int height, QWidget* parent);
    bool AppendRectangle(float width, float height, float cx, float cy);
    void genGlassData();
    void genRilievoData();

    void setProperty(QVariantMap& map, bool rebuild) override;
    QVariantMap getProperty() override;
    bool preGenData() override;
    QVariantMap getAllData() override;
    QVariantMap getAsyncData() override;
    CObjBase* cloneObj(CObjBase* target) override;
    bool Scale(float sx, float sy, float cx, float cy, bool flag) override;
    bool Offset(float dx, float dy, bool flag) override;
    bool Rotate(float degrees, float cx, float cy, bool flag) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    // The points of the batch getAsyncData handed out last.
    const std::vector<NM_3D_POINT>& pointCloud() const { return m_vecPointCloud; }
    const MeshModel& mesh() const { return m_mesh; }
    const QImage& previewImage() const { return m_imgPreview; }
    const QImage& dataImage() const { return m_imgData; }
    // Where the point-cloud file goes when setSavePCD asked for one.
    QString pcdPath() const;

private:
    QString m_strTempImagePath;
    QImage m_imgPreview;
    QImage m_imgData;
    int m_n3DObjDirection = 0;
    double m_d3DDensity = 25.0;
    bool m_b3DHasTexture = false;
    bool m_b3DTextureEnable = false;
    int m_nImageLight = 100;
    int m_nImageContrast = 200;
    bool m_bImageInverse = true;
    QString m_strFilePath;
    std::vector<NM_3D_POINT> m_vecPointCloud;
    bool m_bSavePCD = false;

    // The canvas picture, drawn again only when what it shows changed: the
    // model, the proportions of the lengths, or the texture settings.
    void updatePreview();
    struct PreviewInputs
    {
        quint64 model = 0; // m_nModelSerial of the model drawn; 0 for none
        int width = 0, height = 0;
        float sx = 0, sy = 0, sz = 0; // the fit's stretch, divided by the largest
        bool texture = false;
        int light = 0, contrast = 0;
        bool inverse = false;
        bool operator==(const PreviewInputs& o) const;
    };
    PreviewInputs previewInputs() const;
    MeshFit fit() const;
    void closePcd();

    // The model as read, turned by "3DObjDirection".
    MeshModel m_mesh;
    // Tells the models an object has held apart (each takeModel counts one).
    quint64 m_nModelSerial = 0;
    PreviewInputs m_previewOf;
    // The generation under way (point cloud): layers still to come.
    std::unique_ptr<MeshSlicer> m_slicer;
    QFile m_pcd;
    qint64 m_pcdPoints = 0;
};
