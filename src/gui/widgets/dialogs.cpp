/*
 * Sends every message box and file dialog through one switch. When recording is on, nothing modal
 * opens: the text goes into the shown list and the answer comes from a queue for that kind of
 * dialog, with a fixed default when the queue is empty. Otherwise the matching QMessageBox or
 * QFileDialog runs. All state lives in one function-local Seam, built on first use, so tests queue
 * answers with the setNext functions before the call that takes them.
 */
#include "gui/widgets/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <cstdio>

namespace Dialogs {
namespace {

struct Seam
{
    // Starts on when the auto-dismiss environment variable is 1, read once when the Seam is first
    // built; setRecording() can change it afterwards.
    bool recording = qEnvironmentVariableIntValue("QUILLMARK_AUTO_DISMISS") == 1;
    QQueue<bool> answers;
    QQueue<SaveAnswer> saveAnswers;
    QQueue<QString> fileNames;
    QQueue<bool> choices;
    QQueue<QString> folderNames;
    QStringList shown;
};

Seam& seam()
{
    // Built on the first call, so its state exists before any dialog or setter uses it, whatever
    // the order of static initialisation.
    static Seam s;
    return s;
}

void record(const QString& text)
{
    seam().shown.append(text);
    // Reads the variable rather than the recording flag, so texts recorded after
    // setRecording(true) alone are not printed; only the environment switch echoes them to stderr.
    if (qEnvironmentVariableIntValue("QUILLMARK_AUTO_DISMISS") == 1)
        std::fprintf(stderr, "quillmark: message: %s\n", qPrintable(text));
}

QString nextFileName()
{
    return seam().fileNames.isEmpty() ? QString() : seam().fileNames.dequeue();
}

// "Quillmark Scheme File|*.QMS" -> "Quillmark Scheme File (*.QMS)"
QString qtFilter(const QString& filter)
{
    // Anything that does not split into exactly two parts, such as a filter without '|', goes to
    // Qt unchanged.
    const QStringList parts = filter.split(u'|');
    if (parts.size() != 2) return filter;
    return parts[0] + QStringLiteral(" (") + parts[1] + u')';
}

} // namespace

void message(QWidget* parent, const QString& text)
{
    if (recording()) return record(text);
    QMessageBox::information(parent, ApplicationTitle, text);
}

bool ask(QWidget* parent, const QString& text)
{
    if (recording()) {
        record(text);
        return seam().answers.isEmpty() ? true : seam().answers.dequeue();
    }
    return QMessageBox::question(parent, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

SaveAnswer askSave(QWidget* parent, const QString& text)
{
    if (recording()) {
        record(text);
        return seam().saveAnswers.isEmpty() ? SaveAnswer::Discard : seam().saveAnswers.dequeue();
    }
    // Save is the default button; any other result, including Escape or closing the box, counts as
    // Cancel.
    switch (QMessageBox::question(parent, ApplicationTitle, text,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                  QMessageBox::Save)) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

QString errorText(const QString& text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

void error(QWidget* parent, const QString& text)
{
    if (recording()) return record(errorText(text));
    QMessageBox::critical(parent, ApplicationTitle, errorText(text));
}

bool errorWithChoice(QWidget* parent, const QString& text, const QString& choice)
{
    if (recording()) {
        record(errorText(text));
        return !seam().choices.isEmpty() && seam().choices.dequeue();
    }
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, errorText(text), QMessageBox::Ok, parent);
    QPushButton* chooseButton = box.addButton(choice, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // True only when the added button was the one pressed; OK or closing the box gives false.
    return box.clickedButton() == chooseButton;
}

QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    if (recording()) return nextFileName();
    QFileDialog dialog(parent, title, folder, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // a typed name of a missing file is accepted
    // A typed name without a suffix gets QMS appended.
    dialog.setDefaultSuffix(QStringLiteral("QMS"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    if (recording()) return nextFileName();
    QFileDialog dialog(parent, title, folder, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog asks nothing before an existing file is chosen for replacement.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("QMS"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString folderName(QWidget* parent, const QString& title, const QString& folder)
{
    if (recording()) return seam().folderNames.isEmpty() ? QString() : seam().folderNames.dequeue();
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

void setRecording(bool on)
{
    seam().recording = on;
}
bool recording()
{
    return seam().recording;
}
void setNextAnswer(bool yes)
{
    seam().answers.enqueue(yes);
}
void setNextSaveAnswer(SaveAnswer answer)
{
    seam().saveAnswers.enqueue(answer);
}
void setNextFileName(const QString& name)
{
    seam().fileNames.enqueue(name);
}
void setNextChoice(bool choose)
{
    seam().choices.enqueue(choose);
}
void setNextFolderName(const QString& folder)
{
    seam().folderNames.enqueue(folder);
}
QStringList& shown()
{
    return seam().shown;
}

} // namespace Dialogs
