#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class QFormDoc;
}

// A plain-text document window of the main window's document area. It
// deletes itself when closed.
class QFormDoc : public QWidget
{
    Q_OBJECT
public:
    explicit QFormDoc(QWidget* parent = nullptr);
    ~QFormDoc() override;

    // Replaces the text with the file's; a file that does not open changes
    // nothing, so the window stays free for the next file.
    void loadFromFile(QString& path);
    QString currentFileName() const { return m_strCurrentFile; }
    bool isFileOpened() const { return m_bFileOpened; }

    void setEditFont();
    void textCut();
    void textCopy();
    void textPaste();

private:
    Ui::QFormDoc* ui;
    QString m_strCurrentFile;
    bool m_bFileOpened = false;
};
