// The main window as a user and a screen reader meet it: every control of
// the design found by its name, named for screen readers, nothing covering
// anything else, Tab in reading order, the window centred at its own size.
#include "gui/designnames.h"
#include "gui/widgets/dialogs.h"
#include "support/testsupport.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::control;

class TestWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // A network game here lists only this window's address, as host at index 0; either way the
    // window listens on 127.0.14.1.
    std::unique_ptr<MainWindow> open(bool network)
    {
        const QString address = QStringLiteral("127.0.14.1");
        TestSupport::writeGameFolder(mDir.path(), network ? TestSupport::networkGame({address}, 0)
                                                          : TestSupport::offlineGame());
        return TestSupport::openWindow(mDir.path(), QHostAddress(address));
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void everyRenamedControlIsFoundByItsDesignName()
    {
        auto w = open(true);
        // The auxiliary windows are made when first asked for.
        control<QAction>(w, "ViewDocumentation1")->trigger();
        // Triggered for the auxiliary windows they create, so their rows can be checked.
        control<QAction>(w, "MakeCommentSuggestionBugReportetc1")->trigger();
        QSet<QString> seen;
        for (const DesignNames::Row& row : DesignNames::rows()) {
            const QString window = QString::fromLatin1(row.window);
            // A row's window is either the main window, matched by its object name, or a child
            // widget found by that name.
            const QObject* owner = window == w->objectName() ? w.get() : w->findChild<QWidget*>(window);
            QVERIFY2(owner, row.window);
            if (row.kind == DesignNames::Row::Kind::Window) {
                QCOMPARE(owner->metaObject()->className(), row.owner);
            } else if (row.kind == DesignNames::Row::Kind::Control) {
                QVERIFY2(owner->findChild<QObject*>(QString::fromLatin1(row.designName)), row.designName);
                // The key window/designName catches a design name listed twice for the same
                // window; the same name in two different windows is allowed.
                QVERIFY2(!seen.contains(window + u'/' + QString::fromLatin1(row.designName)), row.designName);
                seen.insert(window + u'/' + QString::fromLatin1(row.designName));
            }
        }
    }

    // The owner column names what the source declares: a renamed member or
    // handler that the table still names by its old name fails here.
    void everyOwnerIsDeclaredInTheSource()
    {
        QHash<QString, QString> headers; // a class or namespace name -> the header that declares it
        // A definition, not a forward declaration: no semicolon on its line.
        static const QRegularExpression declaration(u"^\\s*(?:class|struct|namespace)\\s+(\\w+)[^;\\n]*$"_qs,
                                                    QRegularExpression::MultilineOption);
        // Scans every header under src, in subfolders too.
        QDirIterator it(QStringLiteral(QUILLMARK_SOURCE_DIR "/src"), {u"*.h"_qs}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = declaration.globalMatch(text); match.hasNext();)
                headers[match.next().captured(1)] += text;
        }
        for (const DesignNames::Row& row : DesignNames::rows()) {
            const QString owner = QString::fromLatin1(row.owner);
            // For an owner such as A::b[3], scope is A and member is b, the part after the first
            // :: cut at the first [.
            const QString scope = owner.section(u"::"_qs, 0, 0);
            QVERIFY2(headers.contains(scope), row.owner);
            // Window rows name only a class, so only the scope is checked for them.
            if (row.kind == DesignNames::Row::Kind::Window) continue;
            const QString member = owner.section(u"::"_qs, 1).section(u'[', 0, 0);
            QVERIFY2(!member.isEmpty(), row.owner);
            // Word boundaries keep a member named stat from matching inside status.
            const QRegularExpression declared(u"\\b"_qs + member + u"\\b"_qs);
            QVERIFY2(declared.match(headers.value(scope)).hasMatch(), row.owner);
        }
    }

    void everyControlHasAnAccessibleName()
    {
        auto w = open(true);
        for (QWidget* widget : w->findChildren<QWidget*>()) {
            // Only controls a user can reach are checked: those that take focus and are visible
            // within the window, skipping unnamed ones and Qt's internal qt_ children.
            if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(w.get())) continue;
            if (widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_"_qs)) continue;
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    void nothingCoversAnything_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("offline") << false;
        QTest::newRow("network") << true;
    }

    void nothingCoversAnything()
    {
        QFETCH(bool, network);
        auto w = open(network);
        QList<QWidget*> shown;
        // Only direct children are compared, so each control inside a group is judged through its
        // parent; separate windows and empty or hidden widgets are left out.
        for (QWidget* widget : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (widget->isVisible() && !widget->geometry().isEmpty() && !widget->isWindow())
                shown.append(widget);
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Each control must lie inside the window, and each pair is checked once, since j
            // starts after i.
            QVERIFY2(w->rect().contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + u" covers "_qs + shown[j]->objectName()));
        }
    }

    // The open about panel covers the window's editor side whole (no strip of
    // the images below it), and nothing on it covers anything else, the
    // backdrop's figures included.
    void aboutPanelCoversAndNothingInItOverlaps_data() { nothingCoversAnything_data(); }
    void aboutPanelCoversAndNothingInItOverlaps()
    {
        QFETCH(bool, network);
        auto w = open(network);
        // The panel opens from a click on the about control.
        QTest::mouseClick(control<QWidget>(w, "about"), Qt::LeftButton);
        auto* panel = control<QWidget>(w, "aboutpanel");
        QCOMPARE(panel->geometry(), QRect(0, 0, 404, w->height()));
        QList<QWidget*> shown;
        for (QWidget* widget : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The backing is the backdrop behind everything on the panel, so it is left out of the
            // overlap checks.
            if (widget->isVisible() && widget->objectName() != u"aboutbacking"_qs) shown.append(widget);
        }
        // At least nine shown widgets, so a panel that failed to fill would not pass the checks
        // below with nothing to compare.
        QVERIFY(shown.size() >= 9);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QVERIFY2(panel->rect().contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + u" covers "_qs + shown[j]->objectName()));
        }
        // The backdrop (404 by 333, centred on the 376 pixels of its label) has
        // a crosshair and a worm drawn in it, where no text may go.
        const QRect crosshair(40, 21 + 194, 41, 41);
        const QRect worm(366, 21 + 221, 27, 38);
        // The crosshair and worm checks cover only the direct children kept above, not the
        // backing.
        for (QWidget* widget : std::as_const(shown)) {
            QVERIFY2(!widget->geometry().intersects(crosshair), qPrintable(widget->objectName()));
            QVERIFY2(!widget->geometry().intersects(worm), qPrintable(widget->objectName()));
        }
    }

    void tabFollowsTheLayout()
    {
        auto w = open(true);
        const QStringList expected{u"teams"_qs,     u"ch"_qs,         u"Worms"_qs,        u"energy"_qs,
                                   u"ce"_qs,        u"amountw"_qs,    u"enahnt"_qs,       u"wepsnames"_qs,
                                   u"wepamount"_qs, u"wepslide"_qs,   u"Gravity"_qs,      u"Friction"_qs,
                                   u"Boobys"_qs,    u"Ropeswings"_qs, u"Mineac"_qs,       u"Girdres"_qs,
                                   u"Edit1"_qs,     u"CheckBox1"_qs,  u"SpeedButton1"_qs, u"Memo1"_qs};
        QStringList chain;
        QWidget* start = control<QWidget>(w, "teams");
        // Walks the focus chain from teams, keeping each expected name at its first visit and
        // passing over every other widget; it stops once all are found or the chain returns to
        // teams, so a missing control shows as a shorter list.
        for (QWidget* at = start; chain.size() < expected.size();) {
            if (expected.contains(at->objectName()) && !chain.contains(at->objectName()))
                chain.append(at->objectName());
            at = at->nextInFocusChain();
            if (at == start) break;
        }
        QCOMPARE(chain, expected);
    }

    void centredAtItsOwnSize_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<int>("width");
        // The offline and network windows differ in width: 411 against 669 pixels.
        QTest::newRow("offline") << false << 411;
        QTest::newRow("network") << true << 669;
    }

    void centredAtItsOwnSize()
    {
        QFETCH(bool, network);
        QFETCH(int, width);
        auto w = open(network);
        QCOMPARE(w->width(), width);
        // The available geometry leaves out the parts of the screen that taskbars and docks take
        // up.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred by its frame (a few pixels of border either way).
        QVERIFY(qAbs(w->frameGeometry().center().x() - area.center().x()) <= 3);
        // The top-left corner lies inside the available area, so no frame edge falls off the top
        // or left.
        QVERIFY(area.contains(w->frameGeometry().topLeft()));
    }

    void fieldsAndButtonsDrawInTheWindowsColours()
    {
        // The program's style draws in the window's palette: black fields and
        // dark green buttons with green text, on every system (no white fields).
        auto w = open(true);
        int checked = 0;
        for (QWidget* widget : w->findChildren<QWidget*>()) {
            const bool field = qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                               qobject_cast<QComboBox*>(widget) || qobject_cast<QPushButton*>(widget);
            // Hidden widgets and those under 8 pixels on a side are skipped, since their grabs are
            // empty or mostly border.
            if (!field || !widget->isVisible() || widget->width() < 8 || widget->height() < 8) continue;
            const QImage image = widget->grab().toImage();
            qint64 lightness = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    lightness += image.pixelColor(x, y).lightness();
            // QColor lightness runs from 0 to 255; a 100 by 20 field whose pixels sum to 100000
            // averages 50 and passes, while a white field averages near 255.
            const qint64 average = lightness / (qint64(image.width()) * image.height());
            QVERIFY2(average < 80,
                     qPrintable(widget->objectName() + u" is light: "_qs + QString::number(average)));
            ++checked;
        }
        // At least ten controls must be grabbed, so a style that hid them or shrank them below 8
        // pixels cannot pass with none checked.
        QVERIFY(checked >= 10);
    }

    void listensWhetherOrNotItPaints_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("shown") << u"shown"_qs;
        QTest::newRow("minimized") << u"minimized"_qs;
        QTest::newRow("never shown") << u"never shown"_qs;
    }

    void listensWhetherOrNotItPaints()
    {
        QFETCH(QString, how);
        const QString address = QStringLiteral("127.0.14.2");
        TestSupport::writeGameFolder(mDir.path(), TestSupport::networkGame({address}, 0));
        // The window is built here rather than through openWindow, so each row decides whether and
        // how it is shown.
        StartOptions options;
        options.gameDir = mDir.path();
        options.listen = QHostAddress(address);
        MainWindow w(options);
        if (how == u"shown"_qs) w.show();
        if (how == u"minimized"_qs) w.showMinimized();
        QVERIFY(!w.serversStarted()); // not before the event loop runs
        // In every row, never shown included, the servers start once the event loop runs; the wait
        // allows up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(w.serversStarted(), 5000);
        // All seven ports must accept connections on the game's address.
        QVERIFY(TestSupport::listening(address, {6711, 6712, 6744, 3077, 8696, 9884, 6713}));
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
