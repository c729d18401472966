#pragma once

#include <QString>

#include <atomic>

// Process-wide values shared at run time that are not user settings: the
// document named on the command line, machine capability flags, Z positions,
// 3D material values and, above all, the marking-field geometry.
//
// Three coordinate spaces meet here:
//  - device: millimetres of the lens field (m_nDevWidth x m_nDevHeight);
//  - virtual: the galvo's 0..65535 range over the whole field;
//  - real: scene units, the field spanning 0..m_nScreenRealWidth.
// The ratios are valid only after the first Init().
class GlobalCfg
{
public:
    static GlobalCfg* getInstance();

    // Sets the last error reason (m_strErrReason), which only the GUI thread
    // writes; code that may run on another thread reports through here.
    // Inside an ErrReasonCapture the reason goes to the capture instead (on
    // any thread: the task that opened it returns it). On another thread
    // without one it is handed to the GUI thread, which stores it when its
    // event loop next runs.
    static void setErrReason(const QString& reason);

    void Init(int devW, int devH, int realW, int realH);

    // Z position of the Z axis and the height a 3D job leaves it at, mm.
    // Atomic, so that a job built off the GUI thread may read and write them
    // while the link's answers update them on the GUI thread.
    double motorCurZAxis() const { return m_dMotorCurZAxis.load(); }
    void setMotorCurZAxis(double mm) { m_dMotorCurZAxis.store(mm); }
    double motor3DDstZ() const { return m_dMotor3DDstZ.load(); }
    void setMotor3DDstZ(double mm) { m_dMotor3DDstZ.store(mm); }

    QString m_strOpenFile;
    bool m_bDevSupport3D = false;
    int m_nGrayMax = 255;
    double m_f3DMatIOR = 1.51;
    double m_f3DMatZLen = 50.0;
    bool m_b3DReverse = false;
    bool m_b3DMotorTray = false;
    bool m_bDevSupportMarkParam = false;
    QString m_strErrReason; // written on the GUI thread only (see setErrReason)

    int m_nDevWidth = 100;
    int m_nDevHeight = 100;
    int m_nScreenVirWidth = 1000;
    int m_nScreenVirHeight = 1000;
    int m_nScreenRealWidth = 1000;
    int m_nScreenRealHeight = 1000;
    float m_fScreenReal2ScreenVirRatioX = 1.0f;
    float m_fScreenReal2ScreenVirRatioY = 1.0f;
    float m_fScreenVir2ScreenRealRatioX = 1.0f;
    float m_fScreenVir2ScreenRealRatioY = 1.0f;
    float m_fDev2ScreenRealRatioX = 1.0f;
    float m_fDev2ScreenRealRatioY = 1.0f;
    float m_fDev2ScreenVirRatioX = 1.0f;
    float m_fDev2ScreenVirRatioY = 1.0f;
    float m_fDpi = 254.0f;
    float m_fDevDpiX = 254.0f;
    float m_fDevDpiY = 254.0f;
    int m_nHandleSize = 30;
    float m_fMinMarkDistance = 20.0f;

private:
    std::atomic<double> m_dMotorCurZAxis{0.0};
    std::atomic<double> m_dMotor3DDstZ{0.0};

    GlobalCfg() = default;
    GlobalCfg(const GlobalCfg&) = delete;
    GlobalCfg& operator=(const GlobalCfg&) = delete;
};

// Collects, on the thread that makes it and while it lives, the reasons set
// through GlobalCfg::setErrReason, so that code which reports deep inside
// (a file reader) can run on a worker thread and its caller return the
// reason. Captures nest; the innermost one collects.
class ErrReasonCapture
{
public:
    ErrReasonCapture();
    ~ErrReasonCapture();
    ErrReasonCapture(const ErrReasonCapture&) = delete;
    ErrReasonCapture& operator=(const ErrReasonCapture&) = delete;

    // The last reason set, empty when none.
    QString reason() const { return m_strReason; }

private:
    friend class GlobalCfg;
    ErrReasonCapture* m_pOuter = nullptr;
    QString m_strReason;
};
