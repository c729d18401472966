#include "onesucaiwnd.h"
#include "ui_onesucaiwnd.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/services/appproperties.h"
#include "app/services/regularfile.h"
#include "document/facade/editobjectview.h"
#include "import/hpgl/hpglscanner.h"
#include "objects/cobjimage.h"
#include "ui/main/qwmainwindow.h"

namespace {

constexpr int kColumns = 4;
constexpr int kSmallRows = 2;
constexpr int kThumbButton = 64;  // px
// Drawings are fitted into kThumbFit px and drawn with kThumbMargin px of
// room on each side.
constexpr int kThumbFit = 64;
constexpr int kThumbMargin = 15;
constexpr int kThumbImage = kThumbFit + 2 * kThumbMargin;

const char kPropFilePath[] = "filePath";
const char kPropVector[] = "bVectorFile";

bool isDrawing(const QFileInfo& info)
{
    return info.suffix().toLower() == QLatin1String("plt");
}

QString applicationFolder()
{
    // Start-up publishes the application folder as the settings folder; a
    // test points it at a temporary one.
    const QString published = qApp ? qApp->property(AppProperty::ClientParamPath).toString() : QString();
    return published.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : published;
}

QFileInfoList groupEntries(const QString& dir, const QString& filter)
{
    return QDir(dir).entryInfoList({filter}, QDir::Files | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::IgnoreCase | QDir::Reversed);
}

// The library's pictures are decoded one at a time, off the window's
// thread: one picture decoded whole at a time at most (a format without a
// scaled decode), not one per group. Lives as long as the application.
QThreadPool* thumbnailPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(qApp);
        pool->setMaxThreadCount(1);
    }
    return pool;
}

// The picture at path fitted into side x side pixels; null with the reason.
// decoded: the size the reader gave, before any scaling after it.
QImage decodeThumbnail(const QString& path, int side, QString& reason, QSize* decoded)
{
    reason = RegularFile::problem(path);
    if (!reason.isEmpty())
        return QImage();
    QImageReader reader(path);
    // The size from the file's header; an insert refuses a larger one too.
    const QSize size = reader.size();
    if (size.isValid() && !CObjImage::imageSizeAllowed(size, &reason))
        return QImage();
    // The decoder scales as it reads where it can (a PNG of 8 bits a sample
    // row by row, JPEG by its DCT): such a picture never stands whole in
    // memory for a button. Others (a 1-bit or palette PNG) are decoded
    // whole and scaled, on the helper, one at a time.
    if (size.isValid() && (size.width() > side || size.height() > side)) {
        const QSize fit = size.scaled(side, side, Qt::KeepAspectRatio);
        reader.setScaledSize(QSize(std::max(1, fit.width()), std::max(1, fit.height())));
    }
    QImage thumb = reader.read();
    if (decoded)
        *decoded = thumb.size();
    if (thumb.isNull()) {
        reason = reader.errorString();
        return thumb;
    }
    // A header without a size: scaled after the decode.
    if (thumb.width() > side || thumb.height() > side)
        thumb = thumb.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return thumb;
}

// Shows a picture's thumbnail on its button, or its name when the file gave
// none. On the window's thread.
void showThumbnail(QPushButton* button, const QImage& thumb, qreal pixelRatio, const QString& name,
                   const QString& why)
{
    if (thumb.isNull()) {
        qWarning().noquote() << "sucai picture without thumbnail:" << name << why;
        button->setText(QFontMetrics(button->font()).elidedText(name, Qt::ElideMiddle, kThumbButton));
        button->setToolTip(name);
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(thumb);
    pixmap.setDevicePixelRatio(pixelRatio);
    button->setIconSize(QSize(kThumbButton, kThumbButton));
    button->setIcon(QIcon(pixmap));
}

} // namespace

onesucaiWnd::onesucaiWnd(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::onesucaiWnd)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground, true);
    connect(ui->btnIn, &QPushButton::clicked, this, [this] {
        qDebug() << "onesucaiWnd in";
        emit bntInSignal();
    });
    connect(ui->btnOut, &QPushButton::clicked, this, &onesucaiWnd::bntOutSignal);
}

onesucaiWnd::~onesucaiWnd()
{
    // Thumbnails not yet decoded are not wanted any more.
    m_pGone->store(true);
    delete ui;
}

QString onesucaiWnd::getSucaiRootDir()
{
    return applicationFolder() + QStringLiteral("sucai/");
}

QString onesucaiWnd::getSucaiConvRootDir()
{
    return applicationFolder() + QStringLiteral("sucaiConv/");
}

QString onesucaiWnd::thumbnailPath(const QString& folder, const QString& fileName)
{
    return getSucaiConvRootDir() + folder + QLatin1Char('/') + fileName + QStringLiteral(".png");
}

QImage onesucaiWnd::pictureThumbnail(const QString& path, int side, QString* why, QSize* decoded)
{
    QString reason;
    const QImage thumb = decodeThumbnail(path, side, reason, decoded);
    if (why)
        *why = reason;
    return thumb;
}

void onesucaiWnd::loadThumbnail(QPushButton* button, const QString& path)
{
    // Device pixels of a high-density screen; on any other, the button's own.
    const qreal ratio = std::max<qreal>(1, button->devicePixelRatioF());
    const int side = int(std::ceil(kThumbButton * ratio));
    QThreadPool* pool = thumbnailPool();
    // The result goes back through the pool, which lives in the window's
    // thread until every job has ended; the button is looked at only there.
    QRunnable* job = QRunnable::create([pool, gone = m_pGone, target = QPointer<QPushButton>(button), path, side,
                                        ratio] {
        if (gone->load())
            return;
        QString why;
        const QImage thumb = pictureThumbnail(path, side, &why);
        QMetaObject::invokeMethod(
            pool,
            [target, thumb, ratio, why, name = QFileInfo(path).fileName()] {
                if (target)
                    showThumbnail(target, thumb, ratio, name, why);
            },
            Qt::QueuedConnection);
    });
    pool->start(job);
}

void onesucaiWnd::convSucai(QString folder)
{
    const QString dir = getSucaiRootDir() + folder + QLatin1Char('/');
    if (!QDir(dir).exists())
        return;
    const QString convDir = getSucaiConvRootDir() + folder + QLatin1Char('/');
    const QFileInfoList entries = groupEntries(dir, QStringLiteral("*.plt"));
    for (const QFileInfo& info : entries) {
        if (!info.isFile() || !isDrawing(info))
            continue;
        // Runs at every start: a drawing that cannot be read, is too large
        // or throws while it is drawn costs its own thumbnail, never the start.
        const QString thumb = thumbnailPath(folder, info.fileName());
        QString why;
        try {
            QByteArray data;
            if (!readHpglFile(info.absoluteFilePath(), data, &why)) {
                qWarning().noquote() << "sucai thumbnail skipped:" << info.absoluteFilePath() << why;
                continue;
            }
            const QPainterPath drawing =
                hpglDrawing(std::move(data), kThumbFit, kThumbFit).translated(kThumbMargin, kThumbMargin);

            QDir().mkpath(convDir);
            QImage image(kThumbImage, kThumbImage, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.drawPath(drawing);
            }
            image.save(thumb, "PNG");
        } catch (const std::exception& e) {
            qWarning().noquote() << "sucai thumbnail skipped:" << info.absoluteFilePath() << e.what();
        }
    }
}

void onesucaiWnd::init(QString folder, QString caption, bool small, bool lazy)
{
    m_strFolder = folder;
    m_bSmall = small;
    m_bGridBuilt = false;
    if (small) {
        ui->btnOut->hide();
        ui->labelTitleBig->hide();
        ui->horizontalSpacerBig->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui->verticalSpacerBottom->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui->labelTitleSmall->setText(caption);
    } else {
        ui->btnIn->hide();
        ui->labelTitleSmall->hide();
        ui->horizontalSpacerSmall->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui->labelTitleBig->setText(caption);
    }
    layout()->invalidate();
    if (!lazy)
        lazyInit();
}

void onesucaiWnd::lazyInit()
{
    if (m_bGridBuilt)
        return;
    m_bGridBuilt = true;

    const QString dir = getSucaiRootDir() + m_strFolder + QLatin1Char('/');
    if (!QDir(dir).exists())
        return;
    const QFileInfoList items = groupEntries(dir, QStringLiteral("*"));
    const int rows = m_bSmall ? kSmallRows : items.size() / kColumns + 1;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int index = row * kColumns + col;
            if (index >= items.size())
                return;
            const QFileInfo& info = items[index];
            const bool vector = isDrawing(info);
            const QString thumb = vector ? thumbnailPath(m_strFolder, info.fileName()) : info.absoluteFilePath();

            auto* button = new QPushButton(this);
            button->setFixedSize(kThumbButton, kThumbButton);
            // A drawing's thumbnail is our own small PNG. A picture is its
            // own thumbnail, but the style sheet would decode it whole on
            // the window's thread and keep it: it is decoded at the
            // button's size on a helper and shown as the button's icon (its
            // name when the file gives none, a picture beyond what an insert
            // takes among them; a click says why).
            if (vector) {
                button->setStyleSheet(QStringLiteral("QPushButton{image: url(%1);border:0px;}").arg(thumb));
            } else {
                button->setStyleSheet(QStringLiteral("QPushButton{border:0px;}"));
                loadThumbnail(button, thumb);
            }
            button->setProperty(kPropFilePath, dir + info.fileName());
            button->setProperty(kPropVector, vector);
            connect(button, &QPushButton::clicked, this, &onesucaiWnd::btnClickedSlot);
            ui->gridLayout->addWidget(button, row, col);
        }
    }
}

void onesucaiWnd::btnClickedSlot(bool checked)
{
    Q_UNUSED(checked);
    auto* facade = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    QObject* button = sender();
    if (!facade || !button)
        return;
    const QString path = button->property(kPropFilePath).toString();
    if (path.isEmpty())
        return;
    const bool vector = button->property(kPropVector).toBool();
    const auto add = [facade, path, vector] {
        if (vector)
            facade->importVectorFile(path, false);
        else
            facade->createImage(path);
    };
    if (auto* window = AppProperty::objectOf<QWMainWindow>(AppProperty::MainWindowPtr))
        window->addInSight(add);
    else
        add();
}

void onesucaiWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    emit focusSignal(0);
}

void onesucaiWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    emit focusSignal(1);
}
