#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPalette;
class QPixmap;
class QPushButton;
class QWidget;

// Small makers for the controls of the window designs: each control gets
// its design name as objectName, its place, and an accessible name.
namespace Controls {

/** Names widget by its design name and places it. */
template <typename W> W* place(W* widget, const char* name, int x, int y, int w, int h);
void name(QWidget* widget, const char* name, int x, int y, int w, int h);

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h);
QPushButton* flatButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h);
QFrame* panel(QWidget* parent, const char* name, int x, int y, int w, int h);
/** A picture kept for a button's other look, never shown. */
QLabel* hiddenPicture(QWidget* parent, const char* name, const QPixmap& pixmap);

/** The program's look over base: lime on black, frames and bevels in greens, disabled controls dimmed. */
QPalette palette(QPalette base);

template <typename W> W* place(W* widget, const char* name, int x, int y, int w, int h)
{
    Controls::name(widget, name, x, y, w, h);
    return widget;
}

} // namespace Controls
