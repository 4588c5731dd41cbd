/*
 * Shows an HTML document in a QTextBrowser and adds what its rich text leaves out. loadLines()
 * joins the lines and reads the body tag's bgcolor, text, link and vlink into the palette. It also
 * takes the colour of an a:hover rule, loads the HTML and sets tab stops. Mouse moves then
 * recolour the run of the link under the pointer with an extra selection, which clearHover()
 * removes. mHovered holds the href currently coloured, and comparing against it keeps repeated
 * moves over one link from redoing the work.
 */
#include "gui/widgets/htmlview.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// The attributes of the first tag called tag, names in lower case.
QHash<QString, QString> tagAttributes(const QString& html, const QString& tag)
{
    QHash<QString, QString> attributes;
    // The \b keeps a tag such as <bodyx> from matching body, and only the first matching tag is
    // read.
    const QRegularExpression tagPattern(QStringLiteral("<") + tag + QStringLiteral("\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = tagPattern.match(html);
    if (!found.hasMatch()) return attributes;
    // A name, then a double-quoted, single-quoted or bare value; in each match only one of the
    // three value groups captures.
    static const QRegularExpression attribute(
        QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    for (auto it = attribute.globalMatch(found.captured(1)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An empty quoted value falls through to the other groups, which are empty too, so it
        // still yields an empty value. For example, bgcolor=#000 text='lime' gives bgcolor -> #000
        // and text -> lime.
        QString value = m.captured(2);
        if (value.isEmpty()) value = m.captured(3);
        if (value.isEmpty()) value = m.captured(4);
        // Lowered names let BGCOLOR and bgcolor be found alike; with a repeated name the last
        // value wins, since insert replaces.
        attributes.insert(m.captured(1).toLower(), value);
    }
    return attributes;
}

} // namespace

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("html"));
    // The faces documents ask for, where the system has other names for them.
    QFont::insertSubstitutions(QStringLiteral("fixedsys"),
                               {QStringLiteral("Fixedsys Excelsior"), QStringLiteral("Courier New"),
                                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                                QStringLiteral("monospace")});
    QFont::insertSubstitutions(
        QStringLiteral("Courier New"),
        {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    // A pixel size rather than a point size, so text keeps its size in pixels whatever the
    // screen's DPI.
    QFont base(QStringLiteral("Times New Roman"));
    base.setPixelSize(13);
    document()->setDefaultFont(base);
    // No wrapping, so long lines scroll sideways instead.
    setLineWrapMode(QTextEdit::NoWrap);
    setOpenLinks(true);
    setOpenExternalLinks(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setUndoRedoEnabled(false);
    // Tracking makes mouseMoveEvent arrive with no button held, which hover colouring needs.
    viewport()->setMouseTracking(true);
}

void HtmlView::loadLines(const QStringList& lines)
{
    const QString html = lines.join(u'\n');
    // Cleared first, because the old extra selection's positions belong to the document about to
    // be replaced.
    clearHover();

    // What QTextBrowser leaves out: the body's colours and the hover rule.
    const QHash<QString, QString> body = tagAttributes(html, QStringLiteral("body"));
    QPalette pal = palette();
    // A missing or unparsable attribute gives an invalid QColor and leaves that role as it was.
    if (const QColor background(body.value(QStringLiteral("bgcolor"))); background.isValid()) {
        pal.setColor(QPalette::Base, background);
        pal.setColor(QPalette::Window, background);
    }
    if (const QColor text(body.value(QStringLiteral("text"))); text.isValid())
        pal.setColor(QPalette::Text, text);
    QString css;
    if (const QColor link(body.value(QStringLiteral("link"))); link.isValid()) {
        pal.setColor(QPalette::Link, link);
        // The link colour also becomes a default style rule; for example link="#FF0000" gives "a {
        // color: #ff0000; }".
        css += QStringLiteral("a { color: ") + link.name() + QStringLiteral("; }\n");
    }
    if (const QColor visited(body.value(QStringLiteral("vlink"))); visited.isValid())
        pal.setColor(QPalette::LinkVisited, visited);
    setPalette(pal);
    static const QRegularExpression hoverRule(
        QStringLiteral(R"(a\s*:\s*hover\s*\{[^}]*color\s*:\s*([^;}\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Takes the first a:hover rule with a colour anywhere in the text. For example, "A:hover {
    // color: yellow }" captures yellow, and no rule or an unknown colour leaves white.
    const QRegularExpressionMatch hover = hoverRule.match(html);
    const QColor hoverColor = hover.hasMatch() ? QColor(hover.captured(1)) : QColor();
    mHoverColor = hoverColor.isValid() ? hoverColor : QColor(Qt::white);

    // Set before setHtml, because a default style sheet affects only HTML parsed after it.
    document()->setDefaultStyleSheet(css);
    setHtml(html);
    // The new document starts with no back or forward entries.
    clearHistory();

    // Tab stops every 8 columns of the fixed-pitch face.
    QFont fixed(QStringLiteral("fixedsys"));
    // Uses the default font's pixel size, so a tab spans 8 spaces of fixedsys at that size. If a
    // space is 8 px wide, stops fall every 64 px.
    fixed.setPixelSize(document()->defaultFont().pixelSize());
    QTextOption option = document()->defaultTextOption();
    option.setTabStopDistance(8 * QFontMetricsF(fixed).horizontalAdvance(u' '));
    document()->setDefaultTextOption(option);

    // Every load starts at the top left, whatever was scrolled before.
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

// Walks each fragment of each block until one carries name among its anchor names. It then adds
// the y of the line holding that fragment to the top of the block's laid-out box, giving the
// position in document pixels. The first such anchor wins, and the block top is used when no line
// is found.
int HtmlView::anchorPosition(const QString& name) const
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().anchorNames().contains(name)) continue;
            const QRectF box = document()->documentLayout()->blockBoundingRect(block);
            const QTextLine line =
                block.layout()->lineForTextPosition(fragment.position() - block.position());
            return qRound(box.top() + (line.isValid() ? line.y() : 0));
        }
    }
    return -1;
}

void HtmlView::mouseMoveEvent(QMouseEvent* event)
{
    QTextBrowser::mouseMoveEvent(event);
    // The base handler runs first so text selection by dragging still works; the event's position
    // is already in viewport coordinates.
    hover(event->position().toPoint());
}

void HtmlView::leaveEvent(QEvent* event)
{
    QTextBrowser::leaveEvent(event);
    // Uncolours the link, since no more moves arrive once the mouse is outside.
    clearHover();
}

void HtmlView::hover(const QPoint& viewportPos)
{
    const QString href = anchorAt(viewportPos);
    // Staying over the same link, or over no link while none is coloured, changes nothing.
    if (href == mHovered) return;
    clearHover();
    if (href.isEmpty()) return;
    // The run of text of this link around the mouse (a link may span several fragments).
    const int position = cursorForPosition(viewportPos).position();
    const QTextBlock block = document()->findBlock(position);
    QList<QPair<int, int>> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href) continue;
        const int fragmentEnd = fragment.position() + fragment.length();
        // Touching fragments with the same href merge into one run. For example, [10,14) and
        // [14,20) become 10..20, while a fragment starting at 25 opens a new run.
        if (!runs.isEmpty() && runs.last().second == fragment.position())
            runs.last().second = fragmentEnd;
        else
            runs.append({fragment.position(), fragmentEnd});
    }
    if (runs.isEmpty()) return;
    // If the pointer's position lies in no run, the block's first run of this link is coloured;
    // run ends count as inside.
    auto [start, end] = runs.first();
    for (const auto& run : std::as_const(runs)) {
        if (position >= run.first && position <= run.second) {
            start = run.first;
            end = run.second;
            break;
        }
    }
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document());
    selection.cursor.setPosition(start);
    selection.cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Only the foreground changes; the document's own formats stay as they are.
    selection.format.setForeground(mHoverColor);
    setExtraSelections({selection});
    mHovered = href;
}

void HtmlView::clearHover()
{
    // Skips setExtraSelections when nothing is coloured, so repeated clears cost nothing.
    if (mHovered.isEmpty()) return;
    mHovered.clear();
    setExtraSelections({});
}
