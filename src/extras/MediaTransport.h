#pragma once

#include <QWidget>

#include <array>

class MediaBackend;
class QToolButton;

// The player's transport bar: play, pause, stop, next, previous, step, back,
// record and eject, acting on the file the player has open. Each button is
// enabled only while the open file allows its action; with nothing open all
// of them are disabled.
class MediaTransport : public QWidget
{
    Q_OBJECT
public:
    enum Button { Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject };
    static constexpr int kButtonCount = 9;

    // `player` may be null until the first file is played.
    explicit MediaTransport(MediaBackend *player, QWidget *parent = nullptr);
    void setPlayer(MediaBackend *player);

    QToolButton *button(Button which) const { return m_buttons[which]; }

    // A step moves by a tenth of the file's length.
    static constexpr int kStepsPerFile = 10;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void press(Button which);
    void updateButtons();

    MediaBackend *m_player;
    std::array<QToolButton *, kButtonCount> m_buttons{};
    bool m_hasIcons = false;
};
