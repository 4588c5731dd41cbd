#include "gui/windows/documentation.h"

#include "gui/widgets/htmllite.h"

#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

// The manual is one of the resources compiled into the static library;
// naming their initializer links them into every program that shows it.
static void initResources()
{
    Q_INIT_RESOURCE(quillmark);
}

Tdoc::Tdoc(QWidget* parent) : QDialog(parent)
{
    initResources();
    setObjectName(QStringLiteral("doc"));
    setWindowTitle(Caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);

    bleh = new QPlainTextEdit(this);
    bleh->setObjectName(QStringLiteral("bleh"));
    bleh->setLineWrapMode(QPlainTextEdit::NoWrap);
    bleh->hide();
    QFile manual(QStringLiteral(":/documentation/manual.html"));
    if (manual.open(QIODevice::ReadOnly)) bleh->setPlainText(QString::fromUtf8(manual.readAll()));

    html = new ThtmlLite(this);
    html->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(html);
}

void Tdoc::FormActivate()
{
    html->LoadStrings(bleh->toPlainText().split(u'\n'));
}

void Tdoc::showEvent(QShowEvent* event)
{
    // The whole work area of the screen, the task bar left free.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    QDialog::showEvent(event);
    // Every opening starts at the top of the manual.
    FormActivate();
}
