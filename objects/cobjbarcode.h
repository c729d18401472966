#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "objects/cobjbase.h"
#include "objects/itempaintcache.h"

class ZintSymbol;

// Type 9: a linear bar code or a 2D code, encoded by libzint, written as SVG,
// read back as painter paths and stretched to the object's width and height
// (virtual units, item-relative). With "reverse" a frame rectangle is added
// so that, filled even-odd, the bars become gaps in a solid frame. Drawn on
// the canvas through the item paint cache.
class CObjBarCode : public CObjBase, public ItemPaintCache::Owner
{
    Q_OBJECT
public:
    explicit CObjBarCode(CObjBase* parent = nullptr);

    // Linear and 2D symbologies offered, by libzint number.
    static const QMap<int, QString> oneBarcodeTypes;
    static const QMap<int, QString> barcodeTypes;

    // A text, symbology or option the encoder refuses is kept as given (so
    // that it is stored and saved unchanged), but the code has no outline
    // until its settings can be encoded: isRefused() is then true and
    // getLastError() tells why.
    void setProperty(QMap<QString, QVariant>& map, bool rebuild) override;
    QVariantMap getProperty() override;
    QVariantMap getAllData() override;
    CObjBase* cloneObj(CObjBase* target) override;
    bool Scale(float sx, float sy, float cx, float cy, bool flag) override;
    bool Offset(float dx, float dy, bool flag) override;
    bool Rotate(float degrees, float cx, float cy, bool flag) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;
    // The screen paths in the pen colour, the fill mode and the use type.
    ItemPaintCache::SourceRef paintSource(bool selected) const override;
    void paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const override;

    // Replaces the text and regenerates; false when refused (the text is
    // kept, the outline empty, as with setProperty).
    bool setText(QString text);
    QString getText() const { return m_strBarCodeText; }
    bool isOneBarcode() const;
    // Regenerates the outline; false when the symbol could not be made, in
    // which case the previous outline stays.
    bool createSVGPath();
    // A document file keeps a bar code's angle ("ObjectRotate") but not its
    // edit transform: turns a symbol rebuilt from its keys by that angle
    // about its own centre (the file's centre then places it). Does nothing
    // to a symbol that already carries a transform.
    void turnByStoredAngle();
    // Works out, on worker threads, the outlines of the bar codes that these
    // property maps (records of a file being opened) will make; see
    // ZintSymbol::prepareOutlines. ZintSymbol::dropPrepared ends it.
    static void prepareOutlines(const QList<const QVariantMap*>& maps);
    void createImage();
    QImage getImage() const { return m_imgBarCode; }
    // Why the last regeneration failed, or what it had to change in the text
    // (Code 39 encodes lower case as upper case); empty after a plain success.
    QString getLastError() const { return m_strLastError; }
    // The settings held could not be encoded at the last regeneration: the
    // code has no outline and marks nothing.
    bool isRefused() const { return m_bRefused; }

private:
    struct Settings
    {
        QString text;
        int type;
        int option1, option2, option3;
    };
    Settings settings() const;
    // The encoder set up for these settings, as every regeneration uses it.
    static ZintSymbol symbolFor(const Settings& s);
    // Regenerates; when the settings cannot be encoded, drops the outline
    // and records the refusal. False then.
    bool regenerate();
    void ensureRect();
    // The symbol through a temporary vector file and the SVG reader, for
    // symbols the direct outline does not cover.
    bool outlineThroughFile(ZintSymbol& zint, QList<QPainterPath>& paths, float& svgWidth, float& svgHeight);

    QRectF m_rectBarCode;
    // The scene paths as the canvas draws them: the bars' sides are stored
    // as straight cubic segments (as the vector file gives them), which the
    // painter would flatten curve by curve; drawn as lines they look the
    // same. Rebuilt when the scene paths change.
    const QList<QPainterPath>& screenPaths() const;
    mutable QList<QPainterPath> m_screenPathsOf;
    mutable QList<QPainterPath> m_screenPaths;
    QList<QPainterPath> m_listSvgPath;
    float m_fSvgWidth = 0;
    float m_fSvgHeight = 0;
    QImage m_imgBarCode;
    QString m_strBarCodeText = QStringLiteral("Empty");
    int m_nBarCodeType = 58;
    int m_nBarCodeOption1 = 1;
    int m_nBarCodeOption2 = 0;
    int m_nBarCodeOption3 = 0;
    bool m_bBarCodeReverse = false;
    float m_fBarCodeBorderL = 1.0f;
    float m_fBarCodeBorderR = 1.0f;
    float m_fBarCodeBorderT = 1.0f;
    float m_fBarCodeBorderB = 1.0f;
    QString m_strLastError;
    bool m_bRefused = false;
    ItemPaintCache m_paintCache{this, this, itemPrivateData()};
};
