#include "messagebox.h"
#include "ui_messagebox.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "app/services/coreresources.h"

namespace {

// The form's size: the least a box takes.
constexpr int kFormWidth = 420;
constexpr int kFormHeight = 230;

} // namespace

MessageBox::MessageBox(QWidget* parent, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
    : QDialog(parent)
    , ui(new Ui::MessageBox)
{
    initCoreResources();
    ui->setupUi(this);
    // The text lies on the box's own background; a scroll area fills its
    // contents with the window colour.
    ui->scrollText->viewport()->setAutoFillBackground(false);
    ui->scrollTextContents->setAutoFillBackground(false);
    // Without a window type a box given a parent would turn into a child
    // widget of it; a parentless box is a window either way.
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (parent)
        flags |= Qt::Dialog;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);

    ui->buttonBox->setStandardButtons(QDialogButtonBox::StandardButtons(int(buttons)));
    setDefaultButton(defaultButton);
    setTitle(title);
    setText(text);
    translateUI();

    const QList<QAbstractButton*> rowButtons = ui->buttonBox->buttons();
    for (QAbstractButton* button : rowButtons)
        button->setStyleSheet(QStringLiteral("width:100px;height:30px"));

    connect(ui->buttonBox, &QDialogButtonBox::clicked, this, &MessageBox::onButtonClicked);
}

MessageBox::~MessageBox()
{
    delete ui;
}

void MessageBox::setVisible(bool visible)
{
    // Before the dialog places itself: it centres the size it has then.
    if (visible && !isVisible())
        fitToText();
    QDialog::setVisible(visible);
}

void MessageBox::fitToText()
{
    // The style sheet may give the text another font: measure it as shown.
    ensurePolished();
    ui->lblText->ensurePolished();
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize form = minimumSizeHint().expandedTo(QSize(kFormWidth, kFormHeight));

    // As wide as the longest run the text cannot break (a path), as high as
    // the text wrapped at that width, with the title bar and the buttons.
    QWidget* label = ui->lblText;
    const int chrome = layout()->minimumSize().height() - ui->scrollText->minimumSizeHint().height();
    int width = qMin(room.width(), qMax(form.width(), label->minimumSizeHint().width()));
    const int wanted = chrome + label->heightForWidth(width);
    // Beyond the screen the text scrolls, beside a bar of its own. A text
    // that fits shows no bar: once shown for a smaller size, the bar would
    // keep itself, narrowing the text to more lines than the box was sized for.
    const bool scrolls = wanted > room.height();
    ui->scrollText->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (scrolls)
        width = qMin(room.width(), width + ui->scrollText->verticalScrollBar()->sizeHint().width());
    resize(width, qBound(form.height(), wanted, room.height()));
}

void MessageBox::setTitle(const QString& title)
{
    ui->lblTitle->setText(title);
}

void MessageBox::setText(const QString& text)
{
    ui->lblText->setText(text);
}

void MessageBox::setIcon(const QString& path)
{
    // A missing picture gives a null pixmap, which leaves the label empty.
    ui->lblIcon->setPixmap(QPixmap(path));
}

void MessageBox::setDefaultButton(QMessageBox::StandardButton button)
{
    setDefaultButton(ui->buttonBox->button(QDialogButtonBox::StandardButton(int(button))));
}

void MessageBox::setDefaultButton(QPushButton* button)
{
    if (!button || !ui->buttonBox->buttons().contains(button))
        return;
    m_pDefaultButton = button;
    button->setDefault(true);
    button->setFocus();
}

QMessageBox::StandardButton MessageBox::standardButton(QAbstractButton* button) const
{
    return QMessageBox::StandardButton(int(ui->buttonBox->standardButton(button)));
}

int MessageBox::execReturnCode(QAbstractButton* button) const
{
    return int(standardButton(button));
}

void MessageBox::translateUI()
{
    struct Caption {
        QDialogButtonBox::StandardButton which;
        const char* text;
    };
    static const Caption captions[] = {
        {QDialogButtonBox::Yes, QT_TRANSLATE_NOOP("MessageBox", "是")},
        {QDialogButtonBox::No, QT_TRANSLATE_NOOP("MessageBox", "否")},
        {QDialogButtonBox::Ok, QT_TRANSLATE_NOOP("MessageBox", "确定")},
        {QDialogButtonBox::Cancel, QT_TRANSLATE_NOOP("MessageBox", "取消")},
    };
    for (const Caption& caption : captions) {
        QPushButton* button = ui->buttonBox->button(caption.which);
        if (!button)
            continue;
        button->setText(tr(caption.text));
        button->setFont(ui->lblText->font());
    }
}

void MessageBox::onButtonClicked(QAbstractButton* button)
{
    m_pClickedButton = button;
    done(execReturnCode(button));
}

namespace {

QMessageBox::StandardButton runMessageBox(const QString& icon, QWidget* parent, const QString& title,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton)
{
    MessageBox box(parent, title, text, buttons, defaultButton);
    box.setIcon(icon);
    box.exec();
    // Escape rejects without a click: no button.
    return box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
}

} // namespace

QMessageBox::StandardButton showInformation(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    return runMessageBox(QStringLiteral(":/images/common/information.png"), parent, title, text, buttons,
                         defaultButton);
}

QMessageBox::StandardButton showError(QWidget* parent, const QString& title, const QString& text,
                                      QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return runMessageBox(QStringLiteral(":/images/common/error.png"), parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton showSuccess(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    return runMessageBox(QStringLiteral(":/images/common/success.png"), parent, title, text, buttons,
                         defaultButton);
}

QMessageBox::StandardButton showQuestion(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    return runMessageBox(QStringLiteral(":/images/common/question.png"), parent, title, text, buttons,
                         defaultButton);
}

QMessageBox::StandardButton showWarning(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    return runMessageBox(QStringLiteral(":/images/common/warning.png"), parent, title, text, buttons,
                         defaultButton);
}

QMessageBox::StandardButton showCritical(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    return runMessageBox(QStringLiteral(":/images/common/warning.png"), parent, title, text, buttons,
                         defaultButton);
}
