#include "messagebox.h"
#include "ui_messagebox.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPushButton>

#include "app/services/coreresources.h"

MessageBox::MessageBox(QWidget* parent, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
    : QDialog(parent)
    , ui(new Ui::MessageBox)
{
    initCoreResources();
    ui->setupUi(this);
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
