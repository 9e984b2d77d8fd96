#pragma once

#include <QApplication>

// The application object. Its notify() is the one place where a failed
// command (an exception out of an event handler) is turned into the error
// box; the event is dropped and the program goes on.
class VeltranoApplication : public QApplication
{
    Q_OBJECT
public:
    VeltranoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
