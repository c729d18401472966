#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>

#include "objects/cobjbase.h"

// Type 8: a bitmap shown after one of six effect modes and marked as an
// 8-bit grey raster. Two pipelines run over the grey source: the display
// image at scene resolution (one pixel per scene unit) and the marking image
// at the image's own DPI. For a relief job ("3DType" 4) the marking data is a
// height image of one pixel per 3D dot pitch.
class CObjImage : public CObjBase
{
    Q_OBJECT
public:
    explicit CObjImage(CObjBase* parent = nullptr);

    void setProperty(QVariantMap& map, bool rebuild) override;
    QVariantMap getProperty() override;
    QVariantMap getAllData() override;
    QVariantMap getAllOutLineData() override;
    QVariantMap getAllSizeData() override;
    CObjBase* cloneObj(CObjBase* target) override;
    bool Scale(float sx, float sy, float cx, float cy, bool flag) override;
    bool Offset(float dx, float dy, bool flag) override;
    bool Rotate(float degrees, float cx, float cy, bool flag) override;
    bool GetBoundingBox(NM_RECT& rect) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    // Pictures a file may bring, in pixels: beyond these one costs
    // gigabytes and a long wait on every change of its effect.
    static constexpr int kMaxImageSide = 16384;
    static constexpr qint64 kMaxImagePixels = qint64(64) * 1000 * 1000;
    // Whether a picture of this size is taken; the reason when not.
    static bool imageSizeAllowed(const QSize& size, QString* why = nullptr);

    // The marking resolution a picture may have, dots per inch: what the
    // image page offers. A new picture from the Image command has 254.
    static constexpr int kMinUserDpi = 50;
    static constexpr int kMaxUserDpi = 2000;
    static constexpr int kNewPictureDpi = 254;
    // A stored "ImageUserDpiX"/"ImageUserDpiY" as the picture takes it: a
    // number (also written as text) to the nearest whole one, outside the
    // range the nearest bound; anything else kNewPictureDpi. `why` says
    // what was given and why it was replaced; empty when it was taken.
    struct UserDpi
    {
        int dotsPerInch = kNewPictureDpi;
        QString why;
    };
    static UserDpi userDpiOf(const QVariant& value);

    // What a picture file gives an image object, read once.
    struct Sources
    {
        QImage grey;              // the grey base; null when the file gives none
        QImage raw;               // as decoded, colour and alpha (cut to content when cropped)
        bool hasAlpha = false;
        bool heightImage = false; // channels within 15 of each other (uncropped reads only)
        QString reason;           // why grey is null, in the user's language
        bool ok() const { return !grey.isNull(); }
    };
    // Reads the file at path: only a regular file, its size from the header
    // checked against the limits above before any pixel is decoded, every
    // decoder failure a reason. Touches no object: runs on any thread.
    static Sources readSources(const QString& path, bool crop);
    // The sources of an uncropped read, and path as "ImageFilePath"; false
    // when they hold no grey base.
    bool takeSources(const QString& path, Sources sources);

    // Reading a file and rendering a large picture run as long steps
    // (objects/longstep.h).

    // False, with the reason as the last error reason, when the file is no
    // picture or one larger than the limits above.
    bool LoadImageFile(const char* path, int);
    // Why the last cropped reload from "ImageFilePath" kept the sources the
    // object had (from the document, say); empty when the file was taken.
    QString sourceProblem() const { return m_strSourceProblem; }
    void setImage(QImage image, bool convert);
    QImage getImage() const { return m_imgRaw; }
    QImage getShowImage() const { return m_imgShow; }
    // Pixels of the raster getAllData makes for the job (the picture at its
    // DPI, or a relief's dots), worked out without making it.
    QSize markPixelGrid();
    QTransform getShowTransform() const { return m_transformShow; }
    void setShowTransform(const QTransform& t);
    void createImage();
    void mirrored(bool horizontal, bool vertical);
    void forRotateTest();
    static void syncRawImageTransparentToGrayImage(QImage& raw, QImage& grey);
    void makeOrgRawSameSizeAsOrg(QImage& grey, QImage& raw, bool onlyWithAlpha);
    QRectF imgBoundingRect() const { return boundingRect(); }
    void createVirData();

    bool OpenAppend();
    bool CloseAppend(bool);
    bool AppendLine(float x1, float y1, float x2, float y2);
    bool AppendCircle(float x, float y, float r);
    bool AppendRectangle(float w, float h, float x, float y);

private:
    // The effect of the current mode on a grey image; null for a mode
    // outside 1..6.
    QImage applyEffect(const QImage& grey, bool dither) const;
    bool reloadCropped();
    QImage reliefImage() const;
    void outlineRect(bool fromBox);

    QPainterPath m_pathAppend;
    bool m_bAppendOpen = false;
    QImage m_imgGray;
    QImage m_imgRaw;
    bool m_bHasAlpha = false;
    QImage m_imgMark;
    QImage m_imgMarkAlpha;
    QImage m_imgShow;
    QString m_strImageFilePath;
    QRectF m_rectVir;
    QTransform m_transformShow;
    int m_nImageFinalMode = 1;
    int m_nImageThreshold = -1;
    int m_nImageLight = 100;
    int m_nImageContrast = 200;
    bool m_bImageInverse = false;
    bool m_bImageUserDpi = false;
    int m_nImageUserDpiX = 0;
    int m_nImageUserDpiY = 0;
    bool m_bImageMinRect = false;
    bool m_b3DIsHeightImg = false;
    bool m_b3DAntiMark = true;
    QString m_strSourceProblem;
};
