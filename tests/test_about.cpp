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
    void linksWithoutAddressesOpenNothing();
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
    for (const char* key : {"ForumHost", "ForumAddress", "ProgramPage", "AuthorPage"})
        Platform::ownSettings()->remove(QString::fromLatin1(key));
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

// The program has no web pages of its own: each link says which setting
// holds its address, and opens nothing.
void TestAbout::linksWithoutAddressesOpenNothing()
{
    MainWindow* w = mWindow.get();
    QTest::mouseClick(control<ImageButton>(w, "about"), Qt::LeftButton);
    // The link names the setting; its hint says the whole.
    QCOMPARE(control<QLabel>(w, "ad")->text(), u"ProgramPage not set"_qs);
    QCOMPARE(control<QLabel>(w, "ad")->toolTip(), u"No program page is set (setting ProgramPage)"_qs);
    QCOMPARE(control<QLabel>(w, "Label12")->text(), u"AuthorPage not set"_qs);
    QCOMPARE(control<QLabel>(w, "Label12")->toolTip(), u"No author page is set (setting AuthorPage)"_qs);
    QTest::mouseClick(control<QLabel>(w, "ad"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(w, "Label12"), Qt::LeftButton);
    for (const char* link : {"ad", "Label12"}) {
        QLabel* label = control<QLabel>(w, link);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 link); // one line, whole
        QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
    }

    // The help forum's entry is disabled and says why, in the window's status line.
    QTest::mouseClick(control<ImageButton>(w, "goback"), Qt::LeftButton);
    QTest::mouseClick(control<ImageButton>(w, "reg"), Qt::LeftButton);
    auto* helpForum = control<QAction>(w, "GotoHelpForum1");
    QVERIFY(!helpForum->isEnabled());
    QCOMPARE(helpForum->statusTip(), u"No forum address is set (setting ForumHost)"_qs);
    control<QMenu>(w, "regpop")->close();

    // So does the comment form's link to the forum.
    control<QAction>(w, "MakeCommentSuggestionBugReportetc1")->trigger();
    auto* bugrep = w->findChild<CommentWindow*>();
    QVERIFY(bugrep && bugrep->isVisible());
    QCOMPARE(control<QLabel>(bugrep, "Label1")->text(),
             u"No forum address is set (setting ForumAddress or ForumHost)"_qs);
    QTest::mouseClick(control<QLabel>(bugrep, "Label1"), Qt::LeftButton);
    bugrep->close();
    QVERIFY(mPages.opened.isEmpty());
}

void TestAbout::linksOpenTheirPages()
{
    auto settings = Platform::ownSettings();
    settings->setValue(QStringLiteral("ForumHost"), QStringLiteral("forum.quillmark.test"));
    settings->setValue(QStringLiteral("AuthorPage"), QStringLiteral("http://author.test/home/"));
    settings.reset();
    mWindow = TestSupport::openWindow(mGame.path(), Listen, u"Scorch"_qs);
    MainWindow* w = mWindow.get();
    QTest::mouseClick(control<ImageButton>(w, "about"), Qt::LeftButton);
    // The program's page is on the forum host unless set on its own.
    QCOMPARE(control<QLabel>(w, "ad")->text(), u"http://forum.quillmark.test/vorn/"_qs);
    QCOMPARE(control<QLabel>(w, "Label12")->text(), u"http://author.test/home/"_qs);
    QTest::mouseClick(control<QLabel>(w, "ad"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>(w, "Label12"), Qt::LeftButton);
    QCOMPARE(mPages.opened.size(), 2);
    QCOMPARE(mPages.opened[0].toString(), control<QLabel>(w, "ad")->text());
    QCOMPARE(mPages.opened[1].toString(), control<QLabel>(w, "Label12")->text());
    QCOMPARE(control<QLabel>(w, "ad")->cursor().shape(), Qt::PointingHandCursor);

    // The help forum's board, on the forum host of the settings.
    auto* helpForum = control<QAction>(w, "GotoHelpForum1");
    QVERIFY(helpForum->isEnabled());
    helpForum->trigger();
    QCOMPARE(mPages.opened.size(), 3);
    QCOMPARE(mPages.opened[2].toString(),
             u"http://forum.quillmark.test/forums/forumdisplay.php?s=&forumid=27"_qs);

    // The comment form's link opens the forum's front page.
    control<QAction>(w, "MakeCommentSuggestionBugReportetc1")->trigger();
    auto* bugrep = w->findChild<CommentWindow*>();
    QVERIFY(bugrep && bugrep->isVisible());
    QTest::mouseClick(control<QLabel>(bugrep, "Label1"), Qt::LeftButton);
    QCOMPARE(mPages.opened.size(), 4);
    QCOMPARE(mPages.opened[3].toString(), u"http://forum.quillmark.test/"_qs);
    QVERIFY(control<QLabel>(bugrep, "Label1")->text().contains(mPages.opened[3].toString()));
    bugrep->close();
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
    bugrep->close();
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
