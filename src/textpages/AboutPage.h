#pragma once

#include <QPixmap>
#include <QWidget>

// Product name, version, the makers' addresses and a few words from them.
class AboutPage : public QWidget
{
    Q_OBJECT
public:
    // Makes the contents if that has not happened yet.
    void ensureBuilt();
    void setVisible(bool visible) override;

    explicit AboutPage(QWidget *parent = nullptr);

    // The square program logo, drawn rather than loaded.
    static QPixmap logo(int side = 125);

private:
    bool m_built = false;
};
