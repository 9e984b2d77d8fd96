#pragma once

#include <QWidget>

// The picture shown while the windows are being created: no frame, no
// caption, centred, client area 503 x 421.
class TSplashScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kClientSize{503, 421};
    static constexpr QSize kPictureSize{505, 425};

    explicit TSplashScreen(QWidget *parent = nullptr);

    // Shows the splash and paints it at once: the event loop is not running
    // yet, so it would otherwise stay blank while the windows are created.
    void showAndPaint();

    bool wasPainted() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    bool m_painted = false;
};
