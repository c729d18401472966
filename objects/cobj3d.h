#pragma once

#include <QImage>
#include <QString>

#include <vector>

#include "objects/cobjbase.h"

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
// types a raster through getAllData. The model processing that fills the
// point cloud and the images is not part of this class yet: a batch request
// ends at once with "AsyncDataIsEnd".
class CObj3D : public CObjBase
{
    Q_OBJECT
public:
    explicit CObj3D(int = 0, CObjBase* parent = nullptr);

    // Takes the model file when its suffix is ".stl", ".obj" or ".glb" in any
    // letter case and it can be read; the path is kept exactly as given.
    // False, with the reason in GlobalCfg::m_strErrReason, otherwise.
    bool LoadFile(QString path, int = 0);
    QString getFilePath() const { return m_strFilePath; }
    void setSavePCD(bool on) { m_bSavePCD = on; }
    bool getSavePCD() const { return m_bSavePCD; }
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

    const std::vector<NM_3D_POINT>& pointCloud() const { return m_vecPointCloud; }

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
    // Next batch to hand out of m_vecPointCloud.
    size_t m_nNextPoint = 0;
    // The batch the last getAsyncData handed out.
    std::vector<NM_3D_POINT> m_vecBatch;
};
