#include "editor/Autosave.h"

#include "core/Failure.h"
#include "core/Prompts.h"
#include "editor/ScriptFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The green check mark of the activation button.
QIcon checkMarkIcon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath mark;
    mark.moveTo(3, 11);
    mark.lineTo(8, 16);
    mark.lineTo(17, 4);
    p.setPen(QPen(QColor(0x00, 0x80, 0x00), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mark);
    return QIcon(pixmap);
}

} // namespace

TForm531::TForm531(ScriptFiles &files, QWidget *parent)
    : QDialog(parent), m_files(files), m_clock([] { return QDateTime::currentDateTime(); })
{
    setWindowTitle(QStringLiteral("Autosave"));
    setModal(false);

    Label1 = new QLabel(QStringLiteral("Speicherpfad"), this);
    Edit1 = new QLineEdit(QStringLiteral("Speicherpfad wählen"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(240);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(32);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(Edit1, 1);
    pathRow->addWidget(Button1);
    layout->addLayout(pathRow);

    static constexpr const char *kCaptions[] = {"2 Minuten", "4 Minuten", "6 Minuten",
                                                "8 Minuten", "10 Minuten", "20 Minuten"};
    for (size_t i = 0; i < CheckBoxes.size(); ++i) {
        CheckBoxes[i] = new QCheckBox(QString::fromLatin1(kCaptions[i]), this);
        CheckBoxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        layout->addWidget(CheckBoxes[i]);
    }

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(checkMarkIcon());
    BitBtn1->setIconSize(QSize(20, 20));
    // A picture only: screen readers and the tooltip say what it does.
    BitBtn1->setAccessibleName(QStringLiteral("Autosave einstellen"));
    BitBtn1->setToolTip(BitBtn1->accessibleName());
    Label1->setBuddy(Edit1);
    Button1->setAccessibleName(QStringLiteral("Speicherpfad wählen"));
    Button2 = new QPushButton(QStringLiteral("Oke"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("Schließen"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, Button2, Button3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    BitBtn1->setDefault(true); // Enter in the path field activates

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    connect(Button1, &QPushButton::clicked, this, &TForm531::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm531::BitBtn1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm531::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm531::Button3Click);
    connect(Timer1, &QTimer::timeout, this, &TForm531::Timer1Timer);
}

QString TForm531::autosaveFileName(const QString &folder, const QDateTime &time)
{
    const bool endsWithSeparator = folder.endsWith(u'/') || folder.endsWith(QDir::separator());
    const QString separator = folder.isEmpty() || endsWithSeparator ? QString() : QString(QDir::separator());
    return folder + separator + time.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".py");
}

void TForm531::Button1Click()
{
    // Cancelling empties the field: ticks then write into the script's folder.
    Edit1->setText(Prompts::get().folder(QStringLiteral("Select a directory"), m_files.lastFolder()));
}

QString TForm531::inScriptFolder(const QString &folder) const
{
    const QString base = m_files.lastFolder();
    if (base.isEmpty() || QDir::isAbsolutePath(folder))
        return folder;
    return folder.isEmpty() ? base : QDir(base).filePath(folder);
}

QString TForm531::folderProblem(const QString &folder, const QString &base)
{
    // An empty field means the script's or the program's folder, which exists.
    if (folder.isEmpty())
        return {};
    const QFileInfo info = base.isEmpty() ? QFileInfo(folder) : QFileInfo(QDir(base), folder);
    if (!info.exists() && folder == QStringLiteral("Speicherpfad wählen"))
        return QStringLiteral("Es wurde noch kein Speicherpfad gewählt.");
    if (!info.exists())
        return QStringLiteral("Den Speicherpfad \"%1\" gibt es nicht.").arg(folder);
    if (!info.isDir())
        return QStringLiteral("Der Speicherpfad \"%1\" ist kein Ordner.").arg(folder);
    if (!info.isWritable())
        return QStringLiteral("In den Speicherpfad \"%1\" kann nicht geschrieben werden.").arg(folder);
    return {};
}

void TForm531::BitBtn1Click()
{
    // A folder that cannot take the files is refused before anything
    // changes; a running autosave goes on into the folder it had.
    if (const QString problem = folderProblem(Edit1->text(), m_files.lastFolder()); !problem.isEmpty()) {
        if (Timer1->isActive())
            Edit1->setText(m_activeFolder);
        Prompts::get().error(problem + QStringLiteral(" Autosave wurde nicht geändert."));
        return;
    }
    m_activeFolder = Edit1->text();
    // Each checked box restarts the timer, so the last checked one in this
    // order (the longest interval) wins.
    for (size_t i = 0; i < CheckBoxes.size(); ++i) {
        if (CheckBoxes[i]->isChecked())
            Timer1->start(kIntervalsMs[i]);
    }
    Prompts::get().information(QStringLiteral("Autosave Erfolgreich eingestellt."));
    Button2->setEnabled(true);
}

void TForm531::Button2Click()
{
    hide();
}

void TForm531::Button3Click()
{
    Timer1->stop();
    Button2->setEnabled(false);
    hide();
}

void TForm531::Timer1Timer()
{
    const QString name = autosaveFileName(inScriptFolder(Edit1->text()), m_clock());
    try {
        m_files.write(name);
    } catch (const std::exception &error) {
        // The timer fires inside the open error box too; one box at a time.
        if (m_reporting)
            return;
        m_reporting = true;
        reportFailure(error);
        m_reporting = false;
    }
}
