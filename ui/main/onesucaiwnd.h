#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class QPushButton;

namespace Ui {
class onesucaiWnd;
}

// One group of the material library: a folder of drawings (".plt") and
// pictures, shown as a grid of thumbnail buttons. The small view lists the
// first two rows in the panel's column and expands into the large view,
// which lists every item and covers the panel.
class onesucaiWnd : public QWidget
{
    Q_OBJECT
public:
    explicit onesucaiWnd(QWidget* parent = nullptr);
    ~onesucaiWnd() override;

    // folder is the group's folder name below the library root; caption is
    // already translated. Without lazy the grid is built at once.
    void init(QString folder, QString caption, bool small, bool lazy);
    // Builds the grid once; later calls do nothing.
    void lazyInit();

    QString folder() const { return m_strFolder; }
    bool isSmall() const { return m_bSmall; }

    // The library below the application folder, with the closing "/".
    static QString getSucaiRootDir();
    // Where the drawings' thumbnails are rendered, with the closing "/".
    static QString getSucaiConvRootDir();
    // A drawing's thumbnail: the whole file name with ".png" added, so that
    // "a.b.plt" and "a.c.plt" get one each.
    static QString thumbnailPath(const QString& folder, const QString& fileName);
    // Renders a PNG thumbnail of every ".plt" drawing of the group,
    // overwriting earlier ones.
    static void convSucai(QString folder);
    // A picture decoded to fit side x side pixels (never enlarged), for its
    // button; null, with the reason, for a file that is no regular file, no
    // picture, or one larger than an insert takes. decoded gets the size the
    // image reader gave, before any scaling after it. Runs on any thread.
    static QImage pictureThumbnail(const QString& path, int side, QString* why = nullptr, QSize* decoded = nullptr);

signals:
    void bntInSignal();
    void bntOutSignal();
    // 0: the view took the keyboard focus, 1: it lost it.
    void focusSignal(int focus);

public slots:
    void btnClickedSlot(bool checked);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Decodes the picture at path for button on the library's helper and
    // shows it there when done.
    void loadThumbnail(QPushButton* button, const QString& path);

    Ui::onesucaiWnd* ui;
    // Set when the view goes: its pending thumbnails are skipped.
    std::shared_ptr<std::atomic<bool>> m_pGone = std::make_shared<std::atomic<bool>>(false);
    QString m_strFolder;
    bool m_bSmall = true;
    bool m_bGridBuilt = false;
};
