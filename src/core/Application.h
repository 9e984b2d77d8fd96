#pragma once

#include <QApplication>

// The application object. Its notify() is the one place where a failed
// command (an exception out of an event handler) is turned into the error
// box; the event is dropped and the program goes on.
class VeltranoApplication : public QApplication
{
    Q_OBJECT
public:
    // Also installs Qt's German texts (see installGermanQtTexts).
    VeltranoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The program speaks German whatever the desktop's language, so Qt's own
// dialogs and messages (file and print dialogs, network errors) do too.
// Returns false when the translations are not installed; the texts then stay
// English.
bool installGermanQtTexts(QCoreApplication *app);
