// The baseline: a bare Qt window with as many child widgets as the
// program's main window, reporting at its first paint like the program.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int widgets = argc > 1 ? std::atoi(argv[1]) : 100;
    QWidget window;
    window.setFixedSize(411, 376);
    for (int i = 0; i < widgets; ++i) {
        auto* label = new QLabel(QStringLiteral("w"), &window);
        label->setGeometry((i * 37) % 380, (i * 23) % 350, 30, 18);
    }
    bool done = false;
    struct Filter : QObject
    {
        bool* done;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !*done) {
                *done = true;
                QMetaObject::invokeMethod(qApp, [] {
                    struct rusage usage = {};
                    getrusage(RUSAGE_SELF, &usage);
                    std::printf("painted maxrss_kb=%ld\n", usage.ru_maxrss);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                }, Qt::QueuedConnection);
            }
            return false;
        }
    } filter;
    filter.done = &done;
    window.installEventFilter(&filter);
    window.show();
    return QApplication::exec();
}
