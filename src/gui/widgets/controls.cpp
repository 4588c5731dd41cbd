/*
 * Builds the widgets of the fixed-position window designs. Each maker creates the widget under its
 * parent, which owns it, and gives it its design name and absolute geometry through name(). It
 * then applies that kind's settings. palette() stands apart and turns a given palette into the
 * program's lime-on-black scheme.
 */
#include "gui/widgets/controls.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace Controls {

void name(QWidget* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    // place() returns the widget with the type it was given, so the caller gets a QLabel* without
    // a cast.
    return place(new QLabel(text, parent), name, x, y, w, h);
}

QPushButton* flatButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* button = place(new QPushButton(text, parent), name, x, y, w, h);
    button->setFlat(true);
    return button;
}

QFrame* panel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* frame = place(new QFrame(parent), name, x, y, w, h);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    return frame;
}

// Given no place, it takes the pixmap's own size and stays hidden, so it only holds the picture.
QLabel* hiddenPicture(QWidget* parent, const char* name, const QPixmap& pixmap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pixmap);
    label->resize(pixmap.size());
    label->hide();
    return label;
}

// Works on a copy of base, so roles not set here keep base's colours. A setColor without a group
// applies to every colour group, and the later Disabled calls override that one group only.
QPalette palette(QPalette pal)
{
    const QColor lime(0, 255, 0);
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, lime);
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::AlternateBase, QColor(0, 40, 0));
    pal.setColor(QPalette::Text, lime);
    pal.setColor(QPalette::PlaceholderText, QColor(0, 140, 0));
    pal.setColor(QPalette::Button, QColor(0, 48, 0));
    pal.setColor(QPalette::ButtonText, lime);
    pal.setColor(QPalette::Highlight, QColor(0, 128, 0));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, Qt::black);
    pal.setColor(QPalette::ToolTipText, lime);
    // Frames and bevels in greens, so boxes stand out on the black window.
    pal.setColor(QPalette::Light, QColor(0, 200, 0));
    pal.setColor(QPalette::Midlight, QColor(0, 150, 0));
    pal.setColor(QPalette::Mid, QColor(0, 110, 0));
    pal.setColor(QPalette::Dark, QColor(0, 90, 0));
    pal.setColor(QPalette::Shadow, QColor(0, 60, 0));
    // Disabled controls (a player's, or with no game loaded) in dim greens on grey, so they look it.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(0, 110, 0));
    // A grey field and button face for disabled controls, against the black Base and dark green
    // Button of enabled ones.
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(24, 24, 24));
    pal.setColor(QPalette::Disabled, QPalette::Button, QColor(24, 24, 24));
    return pal;
}

} // namespace Controls
