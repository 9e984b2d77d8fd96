#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QMessageBox;
class QPrinter;
class QWidget;

// Every message box and every file, folder or printer dialog of the program
// goes through this one interface. The program installs the Qt boxes; tests
// install a scripted stand-in, so no test ever waits on a real modal box.
class Prompts
{
public:
    enum class Answer { Yes, No, Abort };

    virtual ~Prompts() = default;

    // The error box for refused operations and failed commands.
    virtual void error(const QString &text) = 0;
    // A plain message box titled with the application title, one OK button.
    virtual void information(const QString &text) = 0;
    // The question titled "Confirm" with Yes, No and Abort.
    virtual Answer confirm(const QString &text) = 0;
    // A question titled with the application title whose buttons carry
    // `buttons` as captions, `defaultButton` the one Enter presses. Returns
    // the index of the button chosen, or -1 when the box went without one.
    virtual int choose(const QString &text, const QStringList &buttons, int defaultButton) = 0;

    // File dialogs return the chosen path, or an empty string when cancelled.
    // `filters` are Qt name filters such as "Python (*.py)".
    virtual QString openFile(const QString &title, const QString &directory,
                             const QStringList &filters) = 0;
    // `confirmOverwrite`: ask before replacing an existing file.
    virtual QString saveFile(const QString &title, const QString &directory,
                             const QStringList &filters, const QString &defaultSuffix,
                             bool confirmOverwrite = true) = 0;
    virtual QString folder(const QString &title, const QString &directory) = 0;

    // The printer set-up dialog; true when the user accepted it.
    virtual bool printSetup(QPrinter &printer) = 0;

    static Prompts &get();
    // Takes no ownership; pass nullptr to go back to the Qt boxes.
    static void install(Prompts *prompts);
};

// The real boxes, parented to the active window, which gets the keyboard
// back when they close.
class QtPrompts : public Prompts
{
public:
    void error(const QString &text) override;
    void information(const QString &text) override;
    Answer confirm(const QString &text) override;
    int choose(const QString &text, const QStringList &buttons, int defaultButton) override;
    QString openFile(const QString &title, const QString &directory,
                     const QStringList &filters) override;
    QString saveFile(const QString &title, const QString &directory,
                     const QStringList &filters, const QString &defaultSuffix,
                     bool confirmOverwrite = true) override;
    QString folder(const QString &title, const QString &directory) override;
    bool printSetup(QPrinter &printer) override;

    // The open and save dialogs as shown (not yet executed), with room for
    // their German column titles.
    static std::unique_ptr<QFileDialog> makeFileDialog(const QString &title, const QString &directory,
                                                       const QStringList &filters, bool save);
    // The save question as shown: "Confirm" with Yes, No and Abort.
    static std::unique_ptr<QMessageBox> makeConfirmBox(const QString &text);
    // The question of choose() as shown; its buttons in the order given.
    static std::unique_ptr<QMessageBox> makeChoiceBox(const QString &text, const QStringList &buttons,
                                                      int defaultButton);
};
