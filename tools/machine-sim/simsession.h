#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>

#include "link/linkcodec.h"
#include "link/linkreassembler.h"
#include "tools/machine-sim/simline.h"

class FaultInjector;
class LineTimer;

// One connection of the machine (a TCP client or the pseudo-terminal): cuts
// command frames out of the byte stream, deciphers them and hands the
// payloads on; enciphers, frames and writes the replies, with the reply-side
// faults (drop, corrupt, split, delay) and the serial line's speed applied.
class SimSession : public QObject
{
    Q_OBJECT
public:
    SimSession(QIODevice* device, LinkCodec::Variant variant, const QString& transport, FaultInjector* faults,
               QObject* parent = nullptr);
    ~SimSession() override;

    QString transport() const { return m_transport; }
    LinkCodec::Variant variant() const { return m_variant; }
    // The name the network key is derived from (the machine's own name).
    void setDeviceName(const QString& name) { m_deviceName = name; }

    // extraDelayMs holds this one reply back on top of the delay fault;
    // later replies still leave after it.
    void sendPayload(const QByteArray& payload, int extraDelayMs = 0);
    // Writes raw bytes (already a frame, or a G-code machine's text).
    void sendRaw(const QByteArray& bytes);
    // TCP: drops the connection. Pseudo-terminal: the line goes dead until
    // setLineDead(false).
    void hangUp();
    void setLineDead(bool dead) { m_dead = dead; }
    bool isConnected() const;
    // Raw text lines (a G-code sender talking plain text) are handed on
    // instead of being hunted through for frames.
    void setTextLines(bool on) { m_textLines = on; }

    int badFrames() const { return m_reassembler.badCrcCount() + m_reassembler.badLengthCount(); }
    int undecipherable() const { return m_undecipherable; }

signals:
    void commandReceived(SimSession* session, const QByteArray& payload, const QByteArray& frame);
    void textLineReceived(SimSession* session, const QByteArray& line);
    void closed(SimSession* session);
    // Bytes as they cross the line: taken in by the machine (after the
    // line's speed has held them back) and written towards the program.
    void lineBytesIn(int bytes);
    void lineBytesOut(int bytes);
    // Bytes as they reach the machine's end of the connection, before the
    // line's speed holds them back (when they start to cross, at the
    // earliest).
    void lineBytesArrived(int bytes);

private:
    void onReadyRead();
    void consume(const QByteArray& bytes);
    void enqueue(const QByteArray& bytes, qint64 delayMs);
    void writeOut(const QByteArray& bytes);
    void pump();
    // Wakes the pump when the next thing is due: a held-back reply's time,
    // or the moment the bytes now on the line have crossed it.
    void schedule();

    QPointer<QIODevice> m_device;
    LinkCodec::Variant m_variant;
    QString m_transport;
    QString m_deviceName;
    FaultInjector* m_faults;
    LinkReassembler m_reassembler;
    QByteArray m_textBuffer;
    bool m_textLines = false;
    bool m_dead = false;
    bool m_hungUp = false; // a dropped TCP connection takes nothing more
    int m_undecipherable = 0;

    // Outgoing chunks in order and incoming bytes held back, each with the
    // line that carries them.
    QList<QByteArray> m_out;
    SimLine m_outLine;
    QByteArray m_inHeld;
    SimLine m_inLine;
    LineTimer* m_pumpTimer;
    QElapsedTimer m_clock;
};
