#pragma once

#include <QDateTime>
#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class ScriptFiles;

// The autosave window: a folder, a choice of intervals and a timer that
// writes the script under a time-stamped name at every tick. It never
// touches the editor's modified flag. Closing the window only hides it; the
// timer goes on until "Schließen".
class TForm531 : public QDialog
{
    Q_OBJECT
public:
    static constexpr std::array<int, 6> kIntervalsMs = {120000, 240000, 360000, 480000, 600000, 1200000};

    explicit TForm531(ScriptFiles &files, QWidget *parent = nullptr);

    QLabel *Label1;                      // "Speicherpfad"
    QLineEdit *Edit1;                    // the folder
    QPushButton *Button1;                // "...": folder picker
    std::array<QCheckBox *, 6> CheckBoxes; // "2 Minuten" ... "20 Minuten"
    QPushButton *BitBtn1;                // activation (check mark)
    QPushButton *Button2;                // "Oke"
    QPushButton *Button3;                // "Schließen"
    QTimer *Timer1;

    void Button1Click();
    void BitBtn1Click();
    void Button2Click();
    void Button3Click();
    void Timer1Timer();

    // The local time of a tick; tests set their own.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // folder + separator + "yyyy-mm-dd_hh-nn-ss.py"; no separator is added
    // when the folder is empty or already ends with one.
    static QString autosaveFileName(const QString &folder, const QDateTime &time);

    // Why autosave cannot write into `folder`, or nothing when it can. A
    // relative folder lies in `base` when one is given.
    static QString folderProblem(const QString &folder, const QString &base = {});

private:
    // A folder given relative, or none, lies in the folder of the last script
    // opened or saved (before any, in the one the program started in).
    QString inScriptFolder(const QString &folder) const;

    ScriptFiles &m_files;
    std::function<QDateTime()> m_clock;
    bool m_reporting = false; // an autosave error box is open
    QString m_activeFolder;   // the folder of the last accepted activation
};
