// The about panel's roll, the image buttons' pictures, the options menu's
// windows and the web links.
#include "core/net/inbox.h"
#include "core/platform/platform.h"
#include "gui/comment.h"
#include "gui/documentation.h"
#include "gui/widgets/imagebutton.h"
#include "support/testsupport.h"

#include <QAction>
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
    std::unique_ptr<Tthething> mWindow;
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
    mWindow = TestSupport::openWindow(mGame.path(), Listen);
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
    Tthething* w = mWindow.get();
    QCOMPARE(w->aboutpanel->height(), 0);
    HeightRecorder recorder(w->aboutpanel);

    QTest::mouseClick(w->about, Qt::LeftButton);
    QVERIFY(isRun(recorder.heights, 1, 405)); // from 0, one pixel a step, to H - 25
    QVERIFY(w->about->showsDown() == false);

    // About again starts from nothing and ends open.
    recorder.heights.clear();
    QTest::mouseClick(w->about, Qt::LeftButton);
    QVERIFY(isRun(recorder.heights, 0, 405));
    QCOMPARE(w->aboutpanel->height(), 405);
    QVERIFY(w->goback->isVisible());

    recorder.heights.clear();
    QTest::mouseClick(w->goback, Qt::LeftButton);
    QVERIFY(isRun(recorder.heights, 403, 0)); // from H - 27 down to nothing
    QCOMPARE(w->aboutpanel->height(), 0);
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
    Tthething* w = mWindow.get();
    if (button == u"goback"_qs) w->aboutClick();
    auto* image = w->findChild<ImageButton*>(button);
    QVERIFY(image);
    const QImage up = image->pixmap().toImage();
    const int panelHeight = w->aboutpanel->height();

    QTest::mousePress(image, Qt::LeftButton);
    QVERIFY(image->showsDown());
    QVERIFY(image->pixmap().toImage() != up);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(-6, image->height() + 6));
    QVERIFY(!image->showsDown());
    QCOMPARE(image->pixmap().toImage(), up);
    // No click: the panel kept its height and no menu opened.
    QCOMPARE(w->aboutpanel->height(), panelHeight);
    QVERIFY(!w->regpop->isVisible());
    QVERIFY(!w->schemepop->isVisible());
}

void TestAbout::linksOpenTheirPages()
{
    Tthething* w = mWindow.get();
    w->aboutClick();
    QTest::mouseClick(w->ad, Qt::LeftButton);
    QTest::mouseClick(w->Label12, Qt::LeftButton);
    QCOMPARE(mPages.opened.size(), 2);
    QCOMPARE(mPages.opened[0].toString(), w->ad->text());
    QCOMPARE(mPages.opened[1].toString(), w->Label12->text());
    for (const QUrl& page : std::as_const(mPages.opened))
        QVERIFY2(page.host().endsWith(u".example.org"_qs) || page.host().endsWith(u".example.net"_qs),
                 qPrintable(page.toString()));

    // The help forum's board, on the forum host of the settings.
    Platform::ownSettings()->setValue(QStringLiteral("ForumHost"), QStringLiteral("forum.example.com"));
    w->GotoHelpForum1->trigger();
    QCOMPARE(mPages.opened.size(), 3);
    QCOMPARE(mPages.opened[2].toString(),
             u"http://forum.example.com/forums/forumdisplay.php?s=&forumid=27"_qs);
}

void TestAbout::menuOpensTheWindows()
{
    Tthething* w = mWindow.get();
    Tbugrep bugrep(w, u"Scorch"_qs);
    Tdoc doc(w);
    w->setAuxWindows(&bugrep, &doc);

    w->ViewDocumentation1->trigger();
    QVERIFY(doc.isVisible());
    QVERIFY(doc.isModal());
    // Reading the manual does not hold back the host's messages.
    QVERIFY(!Inbox::instance().busy());
    doc.close();

    w->MakeCommentSuggestionBugReportetc1->trigger();
    QVERIFY(bugrep.isVisible());
    QVERIFY(bugrep.isModal());
    QCOMPARE(bugrep.findChild<QLineEdit*>(u"yourname"_qs)->text(), u"Scorch"_qs);
    auto* forumLink = bugrep.findChild<QLabel*>(u"Label1"_qs);
    QTest::mouseClick(forumLink, Qt::LeftButton);
    QCOMPARE(mPages.opened.size(), 1);
    QVERIFY(forumLink->text().contains(mPages.opened[0].toString()));
    bugrep.close();
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
