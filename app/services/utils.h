#pragma once

#include <QFont>
#include <QList>
#include <QMap>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

class QComboBox;
class QPainterPath;
class QTextEdit;
class QWidget;

// Small stateless helpers shared by the objects, the editing facade and the
// windows: modal input dialogs, font measurement, property-map merging and
// comparison, and widget conveniences.
class Utils
{
public:
    // The input dialogs return the trimmed text; *ok is true only when the
    // dialog was accepted and that text is not empty.
    static QString inputDlgGetMultiLineText(QWidget* parent, const QString& title, const QString& label,
                                            const QString& text = QString(), bool* ok = nullptr,
                                            Qt::WindowFlags flags = Qt::WindowFlags(),
                                            Qt::InputMethodHints hints = Qt::ImhNone);
    static QString inputDlgGetSingleLineText(QWidget* parent, const QString& title, const QString& label,
                                             const QString& text = QString(), bool* ok = nullptr,
                                             int maxLength = 32767, bool inputMethodEnabled = true,
                                             QRegExp regExp = QRegExp());
    static QString inputDlgSelectItem(QWidget* parent, const QString& title, const QString& label,
                                      const QStringList& items, bool* ok = nullptr,
                                      Qt::WindowFlags flags = Qt::WindowFlags(),
                                      Qt::InputMethodHints hints = Qt::ImhNone);

    // Pixels of the font's bounding rectangle for the text.
    static int getContentWidth(QFont font, QString text);
    static int getContentHeight(QFont font, QString text);

    static QMap<QString, QVariant> mergeQMap(QMap<QString, QVariant> base, QMap<QString, QVariant> changes);
    // True when every key of b is in a with an equal value (doubles within 1e-6).
    static bool compareQMapSame(const QMap<QString, QVariant>& a, const QMap<QString, QVariant>& b);
    static bool compareListQMapSame(QList<QVariant>& a, QList<QVariant>& b);

    static void qTextEditSetText(QTextEdit* edit, QString text);
    static void cmbSetCurrentIndexByData(QComboBox* box, const QVariant& data);
    // Bytes in the locale's 8-bit encoding, for library calls that take char paths.
    static std::string chineseQStringToStdString(QString text);
    static void qDebugQPainterPath(QPainterPath& path, QString name, bool detail = false);

    // Permission requests of a mobile build; everything is granted here.
    static bool AndroidRequestReadPermissions();
    static bool AndroidRequestWritePermissions();
    static bool AndroidRequestCameraPermissions();
    static bool AndroidRequestWIFIPermissions();
    static bool AndroidRequestFineLocationPermissions();
    static bool AndroidRequestCoarseLocationPermissions();
    static bool AndroidRequestPermissions(QString permission, QString name);
};
