#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class ScriptFiles;
class WindowRegistry;

// The three small windows of "Neu": keep or drop the current script
// (TForm269), whether to add author info (TForm270), and which kind
// (TForm530). All are shown not modally and lead from one to the next.

// The author-info snippet: "Local" gives nine lines, "Global" adds the two
// lines that make the addon's version public.
QString authorInfoSnippet(bool global);

class TForm269 : public QDialog
{
    Q_OBJECT
public:
    TForm269(ScriptFiles &files, WindowRegistry &registry, QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Button1; // "Verwerfen"
    QPushButton *Button2; // "Speichern"

    void Button1Click();
    void Button2Click();

private:
    void clearAndGoOn();

    ScriptFiles &m_files;
    WindowRegistry &m_registry;
    QString m_lastSaveName; // this window's own save dialog
};

class TForm270 : public QDialog
{
    Q_OBJECT
public:
    TForm270(WindowRegistry &registry, QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Button1; // "Ja"
    QPushButton *Button2; // "Nein"

    void Button1Click();
    void Button2Click();

private:
    WindowRegistry &m_registry;
};

class TForm530 : public QDialog
{
    Q_OBJECT
public:
    TForm530(ScriptFiles &files, QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Button1; // "Global"
    QPushButton *Button2; // "Local"

    void Button1Click();
    void Button2Click();

private:
    ScriptFiles &m_files;
};
