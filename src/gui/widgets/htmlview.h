#pragma once

#include <QColor>
#include <QStringList>
#include <QTextBrowser>

// The program's HTML viewer: shows an HTML text given as a list of lines,
// scrolls both ways, follows "#name" links to their anchors, lets the user
// select text and colours the link under the mouse (the A:hover rule of the
// document's style, white when it has none). Besides what QTextBrowser
// renders it takes the body's text, link and vlink colours.
class HtmlView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HtmlView(QWidget* parent = nullptr);

    /** Shows the document made of lines, replacing the one shown before, from its top. */
    void loadLines(const QStringList& lines);

    /** The link under the mouse, empty when there is none. */
    QString hoveredLink() const { return mHovered; }
    QColor hoverColor() const { return mHoverColor; }

    /** The vertical position of the anchor called name in the document; -1 when there is none. */
    int anchorPosition(const QString& name) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hover(const QPoint& viewportPos);
    void clearHover();

    QString mHovered;
    QColor mHoverColor = Qt::white;
};
