#pragma once

// The camera tests' answer to a message box. Header only.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/widgets/messagebox.h"

// Answers the next message box (the panel is modal too: the box itself is
// waited for) and keeps its text.
struct NextBox
{
    explicit NextBox(QDialogButtonBox::StandardButton answer = QDialogButtonBox::NoButton)
    {
        auto t = text;
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [t, poll, answer] {
            auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            *t = box->findChild<QLabel*>(QStringLiteral("lblText"))->text();
            QAbstractButton* button = answer == QDialogButtonBox::NoButton
                                          ? nullptr
                                          : box->findChild<QDialogButtonBox*>()->button(answer);
            if (button)
                button->click();
            else
                box->close();
            poll->deleteLater();
        });
        poll->start(10);
    }
    QString get()
    {
        // No box in time gives an empty text, which the caller compares.
        (void)QTest::qWaitFor([this] { return !text->isEmpty(); }, 10000);
        return *text;
    }
    std::shared_ptr<QString> text = std::make_shared<QString>();
};
