#pragma once

#include <QIODevice>
#include <QSocketNotifier>

// The machine's end of a pseudo-terminal pair, standing in for the USB
// serial port: the program opens slavePath() as its serial port. The slave
// is held open here as well, so the master never sees a hang-up while the
// program has the port closed.
class PtyDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit PtyDevice(QObject* parent = nullptr);
    ~PtyDevice() override;

    bool openPty(QString* error = nullptr);
    QString slavePath() const { return m_slavePath; }
    // A symbolic link to the slave, for a stable name; removed on close.
    bool makeLink(const QString& linkPath, QString* error = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_buffer.size() + QIODevice::bytesAvailable(); }
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void onReadable();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_buffer;
};
