// The documentation window: the manual's structure, its links, the hover
// colour and the opening at the top.
#include "gui/widgets/htmlview.h"
#include "gui/windows/documentationwindow.h"
#include "support/testsupport.h"

#include <QAction>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

// Tests for the documentation window. manualStructure reads the manual's HTML source as text. The
// other tests render it in the window's HtmlView, find links and anchors by walking the
// QTextDocument's fragments, and click them with real mouse events. Sections holds the anchor
// names in the order the manual must present them, and the structure, link and scrolling tests
// share it. Each test builds its own DocumentationWindow, so no view state carries over between
// tests.
const QStringList Sections = {u"intro"_qs,  u"using"_qs,   u"bugs"_qs, u"faq"_qs,
                              u"future"_qs, u"credits"_qs, u"other"_qs};

// The position in the document of the first link to href at or after from; -1 when there is none.
int linkPosition(const QTextDocument* document, const QString& href, int from = 0)
{
    // The walk starts at the block holding from, but that block can begin before from, so the
    // position check below skips earlier fragments of that block.
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The href must match exactly, so a search for "#faq" finds only links whose target is
            // exactly that string.
            if (fragment.position() >= from && fragment.charFormat().anchorHref() == href)
                return fragment.position();
        }
    }
    return -1;
}

// The document position of the anchor called name.
int anchorTextPosition(const QTextDocument* document, const QString& name)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment can carry several anchor names, so the check asks whether name is among
            // them rather than comparing one name.
            if (it.fragment().charFormat().anchorNames().contains(name)) return it.fragment().position();
        }
    }
    return -1;
}

// Brings the text at position into view and clicks it as a user would.
void clickAt(HtmlView* view, int position)
{
    QTextCursor cursor(view->document());
    // Putting the cursor one character past the start places its rectangle inside the link text
    // rather than on its left edge. For a link at 120, the cursor goes to 121, between its first
    // and second characters.
    cursor.setPosition(position + 1);
    view->setTextCursor(cursor);
    // The view scrolls first so that cursorRect gives a point inside the viewport; otherwise the
    // click could land on nothing.
    view->ensureCursorVisible();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
}

} // namespace

class TestDocumentation : public QObject
{
    Q_OBJECT

private slots:
    // Isolation runs once, before any window is built by the tests below.
    void initTestCase() { TestSupport::isolate(); }
    void manualStructure();
    void everyLinkHasItsAnchor();
    void contentsLinksScrollThereAndBack();
    void linkTurnsWhiteUnderTheMouse();
    void opensAtTheTopEachTime();
    void manualNamesTheWindowsKeys();
};

void TestDocumentation::manualStructure()
{
    DocumentationWindow doc;
    // The checks below work on the raw HTML text, so they pin exact markup and spacing rather than
    // the rendered result.
    const QString source = doc.manualSource();
    QVERIFY(source.contains(u"<title>Worms 2 Quillmark Documentation</title>"_qs));
    QVERIFY(source.contains(u"A {text-decoration : none}"_qs));
    QVERIFY(source.contains(u"A:hover {color : white}"_qs));
    QVERIFY(source.contains(
        u"<body bgcolor=\"black\" text=\"lime\" link=\"#54D3F8\" vlink=\"#54D3F8\" alink=\"white\">"_qs));

    // Seven banner lines, blue full and green falling by 16 a line.
    static const QRegularExpression banner(uR"(<font color="#00([0-9A-F]{2})FF">)"_qs);
    QList<int> greens;
    for (auto it = banner.globalMatch(source); it.hasNext();)
        greens.append(it.next().captured(1).toInt(nullptr, 16));
    QCOMPARE(greens, (QList<int>{0xF0, 0xE0, 0xD0, 0xC0, 0xB0, 0xA0, 0x90}));

    // The sections in order, each opened by 80 underscores and an anchor on 80 macrons, framed and closed.
    const QStringList titles = {
        u"INTRODUCTION"_qs, u"USING QUILLMARK"_qs, u"KNOWN BUGS/ISSUES"_qs, u"FREQUENTLY ASKED QUESTIONS"_qs,
        u"THE FUTURE"_qs,   u"CREDITS"_qs,         u"OTHER STUFF"_qs};
    const QString underscores(80, u'_');
    const QString macrons(80, QChar(0x00AF));
    // at moves past each section's Back link, so each later section must be found after the one
    // before, which enforces their order.
    qsizetype at = 0;
    for (int n = 0; n < Sections.size(); ++n) {
        const QString opening =
            underscores + u"\n<a name=\""_qs + Sections[n] + u"\">"_qs + macrons + u"</a>\n"_qs;
        const qsizetype start = source.indexOf(opening, at);
        // Requiring start > at fails both when the opening is missing (-1) and when it would sit
        // exactly at the previous section's Back link.
        QVERIFY2(start > at, qPrintable(Sections[n]));
        const QString heading =
            u"&lt;&lt; "_qs + QString::number(n + 1) + u" | "_qs + titles[n] + u" &gt;&gt;"_qs;
        const qsizetype headingAt = source.indexOf(heading, start);
        QVERIFY2(headingAt > start, qPrintable(heading));
        const QString above =
            source.mid(start + opening.size(), headingAt - start - opening.size()).trimmed();
        // The text between the anchor line and the heading must start with "// " and end with a
        // space and two backslashes; the C++ literal doubles each backslash.
        QVERIFY2(above.startsWith(u"// "_qs) && above.endsWith(u" \\\\"_qs), qPrintable(above));
        const qsizetype back = source.indexOf(u"<a href=\"#contents\">Back To contents</a>"_qs, headingAt);
        QVERIFY(back > headingAt);
        at = back;
    }
    // After the seventh section's Back link, the manual must end with THE END? framed by
    // underscores and macrons.
    QVERIFY(source.indexOf(underscores + u"\n                                   THE END?\n"_qs + macrons,
                           at) > at);
}

void TestDocumentation::everyLinkHasItsAnchor()
{
    DocumentationWindow doc;
    doc.showManual();
    const QTextDocument* document = doc.view()->document();
    // The contents: the seven sections in order, and every in-document link resolves.
    int previous = -1;
    for (const QString& name : Sections) {
        // Searching from position 0 finds each section's first link, which is its contents entry.
        // Strictly rising positions then require the contents to list the sections in order.
        const int link = linkPosition(document, u"#"_qs + name);
        QVERIFY2(link > previous, qPrintable(name));
        previous = link;
    }
    static const QRegularExpression href(uR"re(href="#([^"]+)")re"_qs);
    QStringList targets;
    for (auto it = href.globalMatch(doc.manualSource()); it.hasNext();)
        targets.append(it.next().captured(1));
    // Each section has one Back To contents link, so seven links must point to #contents.
    QCOMPARE(targets.count(u"contents"_qs), Sections.size());
    for (const QString& name : std::as_const(targets))
        QVERIFY2(doc.view()->anchorPosition(name) >= 0, qPrintable(name));
}

void TestDocumentation::contentsLinksScrollThereAndBack()
{
    DocumentationWindow doc;
    doc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&doc));
    HtmlView* view = doc.view();
    QScrollBar* bar = view->verticalScrollBar();
    const auto expected = [&](const QString& name) {
        // The expected value is the anchor position, capped at the bar's maximum, because the bar
        // cannot scroll past that. Sections near the end of the manual settle at the maximum.
        return std::min(view->anchorPosition(name), bar->maximum());
    };
    // Without room to scroll, the value > 0 checks below would prove nothing.
    QVERIFY(bar->maximum() > 0);

    for (const QString& name : Sections) {
        // Resetting to the top means a nonzero value after the click can only come from following
        // the link.
        bar->setValue(0);
        clickAt(view, linkPosition(view->document(), u"#"_qs + name));
        QTRY_COMPARE(bar->value(), expected(name));
        QVERIFY(bar->value() > 0);

        // Searching from the section's own anchor finds the Back link inside that section, not the
        // contents entry or an earlier section's link.
        const int back =
            linkPosition(view->document(), u"#contents"_qs, anchorTextPosition(view->document(), name));
        QVERIFY(back > 0);
        clickAt(view, back);
        QTRY_COMPARE(bar->value(), expected(u"contents"_qs));
    }
}

void TestDocumentation::linkTurnsWhiteUnderTheMouse()
{
    DocumentationWindow doc;
    doc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&doc));
    HtmlView* view = doc.view();
    const int link = linkPosition(view->document(), u"#faq"_qs);
    QTextCursor cursor(view->document());
    // Two characters in puts the mouse well inside the link text.
    cursor.setPosition(link + 2);
    QTest::mouseMove(view->viewport(), view->cursorRect(cursor).center());
    QTRY_COMPARE(view->hoveredLink(), u"#faq"_qs);
    const QList<QTextEdit::ExtraSelection> lit = view->extraSelections();
    QCOMPARE(lit.size(), 1);
    // The highlight must cover exactly the link's whole text and be white.
    QCOMPARE(lit.first().cursor.selectedText(), u"4 | FAQ"_qs);
    QCOMPARE(lit.first().format.foreground().color(), QColor(Qt::white));

    QTest::mouseMove(view->viewport(), QPoint(2, 2)); // the banner's empty corner
    QTRY_VERIFY(view->hoveredLink().isEmpty());
    QVERIFY(view->extraSelections().isEmpty());
}

void TestDocumentation::opensAtTheTopEachTime()
{
    DocumentationWindow doc;
    QCOMPARE(doc.windowTitle(), u"Enhanced Documentation"_qs);
    doc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&doc));
    // The whole work area of the screen.
    QCOMPARE(doc.frameGeometry(), doc.screen()->availableGeometry());
    QScrollBar* bar = doc.view()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // The view is scrolled to the middle vertically and to the far right horizontally. Both bars
    // must be back at 0 after the window is closed and shown again.
    bar->setValue(bar->maximum() / 2);
    doc.view()->horizontalScrollBar()->setValue(doc.view()->horizontalScrollBar()->maximum());
    doc.close();
    doc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&doc));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(doc.view()->horizontalScrollBar()->value(), 0);
}

// Every entry of the host's options menu that the manual's key table lists
// is there under its own name with the key the window gives it.
void TestDocumentation::manualNamesTheWindowsKeys()
{
    QTemporaryDir dir;
    const QString address = u"127.0.16.1"_qs;
    TestSupport::writeGameFolder(dir.path(), TestSupport::networkGame({address}, 0));
    auto w = TestSupport::openWindow(dir.path(), QHostAddress(address));
    const QString manual = DocumentationWindow().manualSource();
    // These are object names of actions looked up in the host window built above.
    for (const char* name : {"undo", "redo", "showChanges", "saveGame", "ViewDocumentation1", "checkPlayers",
                             "sendWholeSetup"}) {
        const auto* action = TestSupport::control<QAction>(w, name);
        QVERIFY2(manual.contains(action->text()), qPrintable(action->text()));
        // The key the menu shows beside the entry.
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        // An action with no shortcut must appear in the manual's key table as "(no key)".
        QVERIFY2(manual.contains(key.isEmpty() ? u"(no key)"_qs : key), qPrintable(key));
    }
}

// The .moc include that follows is needed because the test class uses Q_OBJECT in a .cpp file.
QTEST_MAIN(TestDocumentation)
#include "test_documentation.moc"
