#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include "document/model/openresult.h"
#include "objects/onegroup.h"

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
    int getObjType();
    int getSelCount();

    // Loads the drawing on the calling thread. False, with the document as it
    // was (not cleared) and the reason in GlobalCfg::m_strErrReason, when the
    // file cannot be read.
    bool importVectorFile(QString path, bool clearFirst);
    void createPolygon(QString name);
    // An image at 400 dpi trimmed to its content; nothing is made when the
    // file cannot be loaded.
    void createHandImage(QString path);

    // Freehand path; points in scene units, kept in device mm.
    void clearPath();
    void pathMoveTo(float x, float y);
    void pathLineTo(float x, float y);
    QVariantMap getPathBoxRect();
    void createPath();
    QString getSelObjText();
    void setSelObjText(QString text);

    int getObjCount();
    float getAllObjectWidth();
    float getAllObjectHeight();
    float getDevWidth();
    float getDevHeight();
    void setLensSize(int);

    // Documents. openFile: Opened when the whole file was read (also when it
    // holds no object); Kept, with the document and the current path as they
    // were, when it cannot be read; Incomplete when it replaced the document
    // but part of it was lost. The reason is in GlobalCfg::m_strErrReason.
    OpenResult openFile(QString path);
    bool newJobFile(QString path);
    QString getCurFile() const { return m_strCurFile; }
    bool delFile(QString path);
    bool delFont(QString family);
    void clear();
    QList<CObjBase*> getObjList();
    void selectAll();
    QVariantMap getPenParam(int pen);
    void setPenParam(int pen, QVariantMap map);

signals:
    void showUpdate();

public slots:
    void scale(float f);
    void createText(QString strText);
    void createBarcode(QString strText);
    void createOneBarcode(QString strText);
    // False, and no object, when the file cannot be loaded.
    bool createImage(QString strPath);
    void createSourceImage(QString strPath);
    void createLine();
    void createRect();
    void createRound();
    void createPolygon5();
    void createPolygon6();
    void changed(QList<QRectF> region);
    QVariantMap getTextPropery();
    void setTextPropery(QVariantMap value);
    QVariantMap getBarcodePropery();
    // The first selected object, when a bar code, takes the edit under the
    // facade's width rule (EditObjectView::applyBarcodeEdit).
    void setBarcodePropery(QVariantMap value);
    QVariantMap getImagePropery();
    void setImagePropery(QVariantMap value);
    QVariantMap getFillPropery();
    void setFillPropery(QVariantMap value);
    void delObjects();
    void viewToSelObject();
    void viewToFile();
    void viewToAllObject();

private:
    void addVector(const QPolygonF& poly);
    void createBarcodeOf(const QString& text, int type);
    // The first selected object when its type is type (with exclude: is not).
    CObjBase* firstSelected(int type, bool exclude) const;
    void applyKeepingCentre(CObjBase* obj, QVariantMap value);
    // Takes the groups of the document's objects out of the group manager
    // (they die with the objects) and hands them back for a restore.
    QList<OneGroup> releaseGroups();
    static void restoreGroups(const QList<OneGroup>& groups);
    void clearDocument();

    Document* m_pDocument = nullptr;
    QPainterPath m_path; // freehand path, device mm
    QString m_strCurFile;
    QMap<QString, QString> m_mapFontFile;
};
