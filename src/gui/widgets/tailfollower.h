#pragma once

#include <QObject>

class QAbstractScrollArea;
class QScrollBar;

// Keeps a log view at its newest line until the user scrolls up: whatever
// makes the view longer (new lines, a late layout) scrolls it along while it
// follows; the user's own scrolling (wheel, keys, the bar) decides whether
// it follows, and scrolling back to the end makes it follow again.
class TailFollower : public QObject
{
    Q_OBJECT

public:
    explicit TailFollower(QAbstractScrollArea* view);

private:
    QScrollBar* mBar;
    bool mFollowing = true;
};
