#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every message box and file dialog of the program goes through here. Tests
// (and QUILLMARK_AUTO_DISMISS=1) switch to a recording mode in which nothing
// modal is shown: texts are recorded and answers come from a queue.
namespace Dialogs {

inline const QString ApplicationTitle = QStringLiteral("Pellow and Marros Quillmark");

/** A plain message box with an OK button, captioned with the application title. */
void message(QWidget* parent, const QString& text);
/** A Yes/No question; true for Yes. */
bool ask(QWidget* parent, const QString& text);

enum class SaveAnswer { Save, Discard, Cancel };
/** A question with the buttons Save, Discard and Cancel (Escape cancels). */
SaveAnswer askSave(QWidget* parent, const QString& text);
/** The error box: the text with a full stop appended when it does not end in one. */
void error(QWidget* parent, const QString& text);
/** The error box's text for an error's text. */
QString errorText(const QString& text);
/** The error box with a second button, captioned choice, beside OK; true when that one was pressed. */
bool errorWithChoice(QWidget* parent, const QString& text, const QString& choice);

/** Open and save dialogs; an empty result means cancelled. */
QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
/** A folder dialog opened at folder; an empty result means cancelled. */
QString folderName(QWidget* parent, const QString& title, const QString& folder);

// Test seam.
void setRecording(bool on);
bool recording();
/** The next ask() answers this (default when the queue is empty: Yes). */
void setNextAnswer(bool yes);
/** The next askSave() answers this (default when the queue is empty: Discard, as closing did before). */
void setNextSaveAnswer(SaveAnswer answer);
/** The next file dialog returns this (default when the queue is empty: cancel). */
void setNextFileName(const QString& name);
/** The next errorWithChoice() answers this (default when the queue is empty: OK). */
void setNextChoice(bool choose);
/** The next folder dialog returns this (default when the queue is empty: cancel). */
void setNextFolderName(const QString& folder);
/** Every text shown while recording, in order. */
QStringList& shown();

} // namespace Dialogs
