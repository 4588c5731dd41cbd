#include "gui/windows/documentationwindow.h"

#include "gui/widgets/htmlview.h"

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

DocumentationWindow::DocumentationWindow(QWidget* parent) : QDialog(parent)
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

    mSource = new QPlainTextEdit(this);
    mSource->setObjectName(QStringLiteral("bleh"));
    mSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    mSource->hide();
    QFile manual(QStringLiteral(":/documentation/manual.html"));
    if (manual.open(QIODevice::ReadOnly)) mSource->setPlainText(QString::fromUtf8(manual.readAll()));

    mView = new HtmlView(this);
    mView->setObjectName(QStringLiteral("html"));
    mView->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mView);
}

QString DocumentationWindow::manualSource() const
{
    return mSource->toPlainText();
}

void DocumentationWindow::showManual()
{
    mView->loadLines(mSource->toPlainText().split(u'\n'));
}

void DocumentationWindow::showEvent(QShowEvent* event)
{
    // The whole work area of the screen, the task bar left free.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    QDialog::showEvent(event);
    // Every opening starts at the top of the manual.
    showManual();
}
