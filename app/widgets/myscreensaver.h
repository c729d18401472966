#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QTimer;
class BacklightDevice;

// Idle screen saver of the machine panel: after a period without mouse or
// key input anywhere in the application it covers the screen, dims the LCD
// backlight and shows a moving text, or a slide show with the text over it.
// The first input afterwards wakes it and is not passed on.
class MyScreenSaver : public QWidget
{
    Q_OBJECT
public:
    explicit MyScreenSaver(QWidget* parent = nullptr);
    ~MyScreenSaver() override;

    // Replaces the display driver (the panel's "/dev/disp" by default).
    void setBacklightDevice(std::unique_ptr<BacklightDevice> device);

    void setTimeSec(int s);
    void setSpaceTime(int s);
    void setFontSize(int px);
    void setText(const QString& text);
    void setImageEnable(bool enable);
    void setImageList(const QStringList& list);
    void setNormalLight(int percent);
    void setSaverLight(int percent);
    void setBacklight(int percent);
    void setSaverFlag(bool flag);
    void startScreenSaver();

    int timeSec() const { return m_nTimeSec; }
    int imageIndex() const { return m_nImageIndex; }

public slots:
    void timer_timeout();
    void labelMoveTimer_timeout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setWhiteStyle();
    void showSlide(const QString& name);
    void centreText();
    void showSaver();
    void wake();
    bool isSuperAdmin() const;

    bool m_bSaverFlag = true;
    QTimer* m_pIdleTimer = nullptr;
    QTimer* m_pMoveTimer = nullptr;
    int m_nTimeSec = 60;
    QLabel* m_pTextLabel = nullptr;
    int m_nTick = 0;
    int m_nFontSize = 16;
    int m_nNormalLight = 80;
    int m_nSaverLight = 40;
    int m_nSpaceTime = 3;
    QStringList m_listImage;
    int m_nImageIndex = 0;
    bool m_bImageEnable = false;
    QLabel* m_pBackLabel = nullptr;
    std::unique_ptr<BacklightDevice> m_pBacklight;
};
