// The about panel's roll, the image buttons' pictures, the options menu's
// windows and the web links.
#include "core/net/inbox.h"
#include "core/platform/platform.h"
#include "gui/widgets/imagebutton.h"
#include "gui/windows/commentwindow.h"
#include "gui/windows/documentationwindow.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QSettings>
#include <QTest>
#include <QUrl>

using TestSupport::control;

namespace {

const QHostAddress Listen(QStringLiteral("127.0.5.10"));

// Every height the panel is given, in order.
class HeightRecorder : public QObject
{
public:
    explicit HeightRecorder(QWidget* panel) { panel->installEventFilter(this); }
    QList<int> heights;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            heights.append(static_cast<QResizeEvent*>(event)->size().height());
        return false;
    }
};

bool isRun(const QList<int>& heights, int from, int to)
{
    const int step = from <= to ? 1 : -1;
    if (heights.size() != std::abs(to - from) + 1) return false;
    for (int i = 0; i < heights.size(); ++i) {
        if (heights[i] != from + i * step) return false;
    }
    return true;
}

} // namespace

// Takes the web pages the program opens instead of a browser.
class PageRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    void init();
    void cleanup();

    void panelRollsDownAndUp();
    void releasedOutsideRunsNoClick_data();
    void releasedOutsideRunsNoClick();
    void linksOpenTheirPages();
    void menuOpensTheWindows();

private:
    QTemporaryDir mHome;
    QTemporaryDir mGame;
    PageRecorder mPages;
    std::unique_ptr<MainWindow> mWindow;
};

void TestAbout::initTestCase()
{
    QVERIFY(mHome.isValid());
    qputenv("HOME", QFile::encodeName(mHome.path())); // the program's settings stay in this run
    TestSupport::isolate();
    TestSupport::writeGameFolder(mGame.path(), TestSupport::offlineGame());
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &mPages, "open");
}

void TestAbout::init()
{
    mPages.opened.clear();
    mWindow = TestSupport::openWindow(mGame.path(), Listen, u"Scorch"_qs);
    // A window 430 pixels high from its top edge to its bottom edge.
    mWindow->setFixedHeight(430 - (mWindow->frameGeometry().height() - mWindow->height()));
    QCOMPARE(mWindow->frameGeometry().height(), 430);
}

void TestAbout::cleanup()
{
    mWindow.reset();
    Platform::ownSettings()->remove(QStringLiteral("ForumHost"));
}

void TestAbout::panelRollsDownAndUp()
{
    MainWindow* w = mWindow.get();
    QCOMPARE(control<QFrame>(w, "aboutpanel")->height(), 0);
    HeightRecorder recorder(control<QFrame>(w, "aboutpanel"));

    // H - 25 covers the window under a title bar of 25 pixels or more; under a
    // thinner one the panel opens to the window's own height, leaving no strip.
    const int open = std::max(405, w->height());
    QTest::mouseClick(control<ImageButton>(w, "about"), Qt::LeftButton);
    QVERIFY(isRun(recorder.heights, 1, open)); // from 0, one pixel a step
    QVERIFY(control<ImageButton>(w, "about")->showsDown() == false);

    // About again starts from nothing and ends open.
    recorder.heights.clear();
    QTest::mouseClick(control<ImageButton>(w, "about"), Qt::LeftButton);
    QVERIFY(isRun(recorder.heights, 0, open));
    QCOMPARE(control<QFrame>(w, "aboutpanel")->height(), open);
    QVERIFY(control<ImageButton>(w, "goback")->isVisible());

    recorder.heights.clear();
    QTest::mouseClick(control<ImageButton>(w, "goback"), Qt::LeftButton);
    QVERIFY(isRun(recorder.heights, open - 2, 0)); // from two less down to nothing
    QCOMPARE(control<QFrame>(w, "aboutpanel")->height(), 0);
}

void TestAbout::releasedOutsideRunsNoClick_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("about") << u"about"_qs;
    QTest::newRow("reg") << u"reg"_qs;
    QTest::newRow("scheme") << u"scheme"_qs;
    QTest::newRow("goback") << u"goback"_qs;
}

void TestAbout::releasedOutsideRunsNoClick()
{
    QFETCH(QString, button);
    MainWindow* w = mWindow.get();
    if (button == u"goback"_qs) QTest::mouseClick(control<ImageButton>(w, "about"), Qt::LeftButton);
    auto* image = w->findChild<ImageButton*>(button);
    QVERIFY(image);
    const QImage up = image->pixmap().toImage();
    const int panelHeight = control<QFrame>(w, "aboutpanel")->height();

    QTest::mousePress(image, Qt::LeftButton);
    QVERIFY(image->showsDown());
    QVERIFY(image->pixmap().toImage() != up);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(-6, image->height() + 6));
    QVERIFY(!image->showsDown());
    QCOMPARE(image->pixmap().toImage(), up);
    // No click: the panel kept its height and no menu opened.
    QCOMPARE(control<QFrame>(w, "aboutpanel")->height(), panelHeight);
    QVERIFY(!control<QMenu>(w, "regpop")->isVisible());
    QVERIFY(!control<QMenu>(w, "schemepop")->isVisible());
}

void TestAbout::linksOpenTheirPages()
{
    MainWindow* w = mWindow.get();
    QTest::mouseClick(control<ImageButton>(w, "about"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(w, "ad"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(w, "Label12"), Qt::LeftButton);
    QCOMPARE(mPages.opened.size(), 2);
    QCOMPARE(mPages.opened[0].toString(), control<QLabel>(w, "ad")->text());
    QCOMPARE(mPages.opened[1].toString(), control<QLabel>(w, "Label12")->text());
    for (const QUrl& page : std::as_const(mPages.opened))
        QVERIFY2(page.host().endsWith(u".example.org"_qs) || page.host().endsWith(u".example.net"_qs),
                 qPrintable(page.toString()));

    // The help forum's board, on the forum host of the settings.
    Platform::ownSettings()->setValue(QStringLiteral("ForumHost"), QStringLiteral("forum.example.com"));
    control<QAction>(w, "GotoHelpForum1")->trigger();
    QCOMPARE(mPages.opened.size(), 3);
    QCOMPARE(mPages.opened[2].toString(),
             u"http://forum.example.com/forums/forumdisplay.php?s=&forumid=27"_qs);
}

void TestAbout::menuOpensTheWindows()
{
    MainWindow* w = mWindow.get();
    // Both windows are made when first asked for.
    QVERIFY(!w->findChild<DocumentationWindow*>());
    QVERIFY(!w->findChild<CommentWindow*>());

    // The menu as the desktop lays menus out: shortcuts on their usual side.
    QCOMPARE(control<QMenu>(w, "regpop")->layoutDirection(), QGuiApplication::layoutDirection());

    control<QAction>(w, "ViewDocumentation1")->trigger();
    auto* doc = w->findChild<DocumentationWindow*>();
    QVERIFY(doc && doc->isVisible());
    QVERIFY(doc->isModal());
    // Reading the manual does not hold back the host's messages.
    QVERIFY(!Inbox::instance().busy());
    doc->close();
    // F1 anywhere in the window opens it too.
    QTRY_VERIFY(QApplication::activeWindow() == w);
    QTest::keyClick(control<QWidget>(w, "Gravity"), Qt::Key_F1);
    QVERIFY(doc->isVisible());
    doc->close();

    control<QAction>(w, "MakeCommentSuggestionBugReportetc1")->trigger();
    auto* bugrep = w->findChild<CommentWindow*>();
    QVERIFY(bugrep && bugrep->isVisible());
    QVERIFY(bugrep->isModal());
    QCOMPARE(control<QLineEdit>(bugrep, "yourname")->text(), u"Scorch"_qs);
    QTest::mouseClick(control<QLabel>(bugrep, "Label1"), Qt::LeftButton);
    QCOMPARE(mPages.opened.size(), 1);
    QVERIFY(control<QLabel>(bugrep, "Label1")->text().contains(mPages.opened[0].toString()));
    bugrep->close();
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
