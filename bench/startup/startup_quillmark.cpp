// Starts the program's windows on the demo game exactly as the program does
// and reports, at the main window's first paint, its peak memory and widget
// count. The runner (run.py) measures the wall time to that line.
#include "core/game/demogame.h"
#include "gui/mainwindow.h"
#include "gui/widgets/look.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>
#include <sys/resource.h>

namespace {

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget* window) : mWindow(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mWindow && event->type() == QEvent::Paint && !mDone) {
            mDone = true;
            QMetaObject::invokeMethod(
                qApp, [this] { report(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void report()
    {
        struct rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("painted maxrss_kb=%ld widgets=%s\n", usage.ru_maxrss, qPrintable(designClasses()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    // The standard Qt class of every control of the windows' design (the
    // named ones; the toolkit's own inner widgets are left out), so the
    // baseline can build the same set.
    QString designClasses() const
    {
        static const QStringList known = {
            QStringLiteral("QComboBox"),    QStringLiteral("QListWidget"), QStringLiteral("QPlainTextEdit"),
            QStringLiteral("QTextBrowser"), QStringLiteral("QLineEdit"),   QStringLiteral("QAbstractSpinBox"),
            QStringLiteral("QCheckBox"),    QStringLiteral("QPushButton"), QStringLiteral("QToolButton"),
            QStringLiteral("QSlider"),      QStringLiteral("QMenu"),       QStringLiteral("QDialog"),
            QStringLiteral("QLabel"),       QStringLiteral("QFrame"),      QStringLiteral("QWidget")};
        QStringList classes;
        for (const QWidget* w : mWindow->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_"))) continue;
            for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
                const QString name = QString::fromLatin1(m->className());
                if (known.contains(name)) {
                    classes.append(name);
                    break;
                }
            }
        }
        return classes.join(u',');
    }

    QWidget* mWindow;
    bool mDone = false;
};

} // namespace

int main(int argc, char** argv)
{
    // As the program starts: its style and fonts first.
    Look::useProgramStyle();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmark-bench"));
    StartOptions options;
    options.gameDir = argc > 1
                          ? QString::fromLocal8Bit(argv[1])
                          : DemoGame::ensure(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                                             QStringLiteral("/quillmark-bench-game"));
    options.logon = QStringLiteral("bench");
    options.listen = QHostAddress(QStringLiteral("127.0.0.1"));
    MainWindow window(options);
    FirstPaint watcher(&window);
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
