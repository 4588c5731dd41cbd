#include "gui/widgets/controls.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace Controls {

void name(QWidget* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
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

QLabel* hiddenPicture(QWidget* parent, const char* name, const QPixmap& pixmap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pixmap);
    label->resize(pixmap.size());
    label->hide();
    return label;
}

} // namespace Controls
