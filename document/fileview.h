#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVariantMap>

class CObjBase;
class Document;

// A light facade over a document: fixed default sizes (those of a 100 mm
// field), no undo maps, no machine link, no settings store. Lengths are
// device mm (origin at the field centre, Y up).
class FileView : public QObject
{
    Q_OBJECT
public:
    explicit FileView(Document* doc);

    void updateShow();
    void mirror(int flag);
    void rotate(float angle);
    void center();
    // Bounded move: refused whole when less than 5 mm would stay inside.
    void offset(float dx, float dy);
    void setOffset(float dx, float dy);
    void setObjectsWidth(float width, bool keepRatio);
    void setObjectsHeight(float height, bool keepRatio);
    float getObjectsWidth();
    float getObjectsHeight();
    void getObjectsPosSize(float& x, float& y, float& w, float& h);
    void importVectorFile(QString path, bool clearFirst);
    void createPolygon(QString name);
    int getObjCount();
    float getAllObjectWidth();
    float getAllObjectHeight();
    float getDevWidth();
    float getDevHeight();
    void setLensSize(int);
    bool newJobFile(QString path);
    void setPenParam(int pen, QVariantMap map);
    QList<CObjBase*> getObjList();
    int getSelCount();
    void clear();
    void selectAll();
    bool delFont(QString family);
    QString getCurFile() const { return m_strCurFile; }

signals:
    void showUpdate();

public slots:
    void scale(float f);
    void createText(QString strText);
    void createBarcode(QString strText);
    void createOneBarcode(QString strText);
    void createImage(QString strPath);
    void createSourceImage(QString strPath);
    void createLine();
    void createRect();
    void createRound();
    void createPolygon5();
    void createPolygon6();
    void changed(QList<QRectF> region);
    void delObjects();
    void viewToSelObject();
    void viewToFile();
    void viewToAllObject();

private:
    void addVector(const QPolygonF& poly, bool closedShape);
    void createBarcodeOf(const QString& text, int type);

    Document* m_pDocument = nullptr;
    QPainterPath m_path;
    QString m_strCurFile;
    QMap<QString, QString> m_mapFontFile;
};
