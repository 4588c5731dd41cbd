// The baseline: a bare Qt window holding the same standard widgets as the
// program's windows (one of each control's Qt class), without the program's
// pictures, data, settings or network, reporting at its first paint.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextBrowser>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    // The size is fixed; the loop below places children at x below 380 and y below 350, so they
    // stay inside.
    window.setFixedSize(411, 376);
    // Each class name maps to a factory that builds one widget of that class as a child of the
    // given parent; QAbstractSpinBox builds a concrete QSpinBox.
    const std::map<QString, std::function<QWidget*(QWidget*)>> make = {
        {QStringLiteral("QComboBox"), [](QWidget* p) { return new QComboBox(p); }},
        {QStringLiteral("QListWidget"), [](QWidget* p) { return new QListWidget(p); }},
        {QStringLiteral("QPlainTextEdit"), [](QWidget* p) { return new QPlainTextEdit(p); }},
        {QStringLiteral("QTextBrowser"), [](QWidget* p) { return new QTextBrowser(p); }},
        {QStringLiteral("QLineEdit"), [](QWidget* p) { return new QLineEdit(p); }},
        {QStringLiteral("QAbstractSpinBox"), [](QWidget* p) { return new QSpinBox(p); }},
        {QStringLiteral("QCheckBox"), [](QWidget* p) { return new QCheckBox(QStringLiteral("check"), p); }},
        {QStringLiteral("QPushButton"),
         [](QWidget* p) { return new QPushButton(QStringLiteral("push"), p); }},
        {QStringLiteral("QToolButton"), [](QWidget* p) { return new QToolButton(p); }},
        {QStringLiteral("QSlider"), [](QWidget* p) { return new QSlider(Qt::Horizontal, p); }},
        {QStringLiteral("QMenu"), [](QWidget* p) { return new QMenu(p); }},
        {QStringLiteral("QDialog"), [](QWidget* p) { return new QDialog(p); }},
        {QStringLiteral("QLabel"), [](QWidget* p) { return new QLabel(QStringLiteral("label"), p); }},
        {QStringLiteral("QFrame"), [](QWidget* p) { return new QFrame(p); }},
        {QStringLiteral("QWidget"), [](QWidget* p) { return new QWidget(p); }},
    };
    // argv[1] is a comma-separated list of class names; without it the window shows with no
    // children, and a repeated name builds one widget per occurrence.
    const QStringList classes = argc > 1 ? QString::fromLatin1(argv[1]).split(u',') : QStringList();
    int i = 0;
    for (const QString& name : classes) {
        const auto found = make.find(name);
        // Unknown names are skipped and do not advance i.
        if (found == make.end()) continue;
        QWidget* w = found->second(&window);
        // Dialogs and menus are windows of their own, so they keep their default geometry, but
        // they still advance i.
        if (!qobject_cast<QDialog*>(w) && !qobject_cast<QMenu*>(w))
            w->setGeometry((i * 37) % 380, (i * 23) % 350, 30, 18);
        ++i;
    }
    bool done = false;
    struct Filter : QObject
    {
        bool* done;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Only the first paint counts; done keeps later paints from posting a second report.
            if (event->type() == QEvent::Paint && !*done) {
                *done = true;
                // Queued, so the report runs from the event loop after this paint event is
                // handled.
                QMetaObject::invokeMethod(
                    qApp,
                    [] {
                        struct rusage usage = {};
                        getrusage(RUSAGE_SELF, &usage);
                        std::printf("painted maxrss_kb=%ld\n", usage.ru_maxrss);
                        std::fflush(stdout);
                        QCoreApplication::exit(0);
                    },
                    Qt::QueuedConnection);
            }
            // Returning false lets the paint still reach the window.
            return false;
        }
    } filter;
    // Set before show, as eventFilter dereferences done on the first paint.
    filter.done = &done;
    window.installEventFilter(&filter);
    window.show();
    return QApplication::exec();
}
