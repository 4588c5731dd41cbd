// The about panel, the options menu and the web links.
#include "gui/panels/aboutpanel.h"

#include "core/session/gamesession.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/pictures.h"
#include "gui/widgets/weblinks.h"
#include "gui/windows/commentwindow.h"
#include "gui/windows/documentationwindow.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

using Controls::label;
using Controls::place;

namespace {

// One step of the roll: the panel's new height, painted at once so the roll shows.
void setPanelHeight(QFrame* panel, int height)
{
    panel->setGeometry(panel->x(), panel->y(), panel->width(), height);
    panel->repaint();
}

void colour(QLabel* l, const QColor& c)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

void font(QLabel* l, const char* family, int pixels, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
}

// A label that opens a page: a left click on it runs handler.
class LinkClick : public QObject
{
public:
    LinkClick(QLabel* link, std::function<void()> handler) : QObject(link), mHandler(std::move(handler))
    {
        link->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            mHandler();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mHandler;
};

// A link label: the page's address, or, when it has none, the setting that
// would hold it (one short line, as the panel's foot has room for) with the
// whole sentence as its hint.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& address, const QString& page,
                  const QString& key, int left, int top, int width)
{
    QLabel* link = label(parent, name, address, left, top, width, 16);
    if (address.isEmpty()) {
        link->setText(key + QStringLiteral(" not set"));
        link->setToolTip(WebLinks::notSet(page, key));
    } else {
        link->setCursor(Qt::PointingHandCursor);
    }
    return link;
}

} // namespace

AboutPanel::AboutPanel(const PanelContext& context) : Panel(context)
{
    QWidget* w = window();
    const QColor lime(0, 255, 0);

    mOptionsButton = place(new ImageButton(w), "reg", 136, 290, 60, 76);
    mOptionsButton->setAccessibleName(QStringLiteral("Options"));
    mOptionsUp = Controls::hiddenPicture(w, "regup", Pictures::get(QStringLiteral("reg-up"), {60, 76}));
    mOptionsDown = Controls::hiddenPicture(w, "regdown", QPixmap());
    mAboutButton = place(new ImageButton(w), "about", 152, 231, 42, 50);
    mAboutButton->setToolTip(QStringLiteral("About"));
    // The about button carries its released picture from the design.
    mAboutUp = Controls::hiddenPicture(w, "aboutup", Pictures::get(QStringLiteral("about-up"), {42, 50}));
    mAboutDown = Controls::hiddenPicture(w, "aboutdown", QPixmap());
    mAboutButton->setPictures(mAboutUp, mAboutDown, QStringLiteral("about-down"));

    mOptionsMenu = new QMenu(w);
    mOptionsMenu->setObjectName(QStringLiteral("regpop"));
    mHelpForumAction = mOptionsMenu->addAction(QStringLiteral("Go to Help Forum"));
    mHelpForumAction->setObjectName(QStringLiteral("GotoHelpForum1"));
    mDocumentationAction = mOptionsMenu->addAction(QStringLiteral("View Documentation"));
    mDocumentationAction->setObjectName(QStringLiteral("ViewDocumentation1"));
    // F1 anywhere in the window, as on every desktop.
    mDocumentationAction->setShortcut(QKeySequence::HelpContents);
    mDocumentationAction->setShortcutContext(Qt::WindowShortcut);
    w->addAction(mDocumentationAction);
    mCommentAction = mOptionsMenu->addAction(QStringLiteral("Make Comment, Suggestion, Bug Report etc"));
    mCommentAction->setObjectName(QStringLiteral("MakeCommentSuggestionBugReportetc1"));

    mPanel = place(new QFrame(w), "aboutpanel", 0, 0, 404, 0);
    mPanel->setAutoFillBackground(true);
    mBackground = place(new QLabel(mPanel), "aboutbacking", 0, 0, 404, 376);
    mBackground->setAlignment(Qt::AlignCenter);
    mVersion = label(mPanel, "Label16", QStringLiteral("Version : 1.0"), 1, 9, 402, 20);
    mVersion->setAlignment(Qt::AlignHCenter);
    colour(mVersion, lime);
    font(mVersion, "Engravers MT", 13, true);
    mThanks = label(
        mPanel, "Label7",
        QStringLiteral("Quillmark was made by Pellow and Marro. We hope you have as much fun with it as "
                       "we had making it! A big thank you to all our beta testers and to everyone who "
                       "gave us ideas."),
        8, 32, 388, 100);
    mThanks->setAlignment(Qt::AlignHCenter);
    mThanks->setWordWrap(true);
    colour(mThanks, Qt::white);
    font(mThanks, "Comic Sans MS", 13, true);
    mCredits =
        label(mPanel, "st1", QStringLiteral("Programming : the Programmer   Game : the makers of Worms 2"), 8,
              137, 388, 20);
    mMoreCredits = label(
        mPanel, "st2", QStringLiteral("Head Research : the Head Researcher\nBeta Testing : the Beta Testers"),
        8, 161, 388, 28);
    // Narrow, so that it keeps clear of the backdrop's crosshair below.
    mDocumentationCredits = label(
        mPanel, "Label11", QStringLiteral("Documentation : the Doc Writer\nSchemes : the Scheme Doc Writer"),
        84, 192, 236, 30);
    for (QLabel* credit : {mCredits, mMoreCredits, mDocumentationCredits})
        credit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mBackButton = place(new ImageButton(mPanel), "goback", 4, 242, 25, 81);
    mBackButton->setAccessibleName(QStringLiteral("Back"));
    // Its pictures are made when the panel first opens.
    mGreetings =
        label(mPanel, "st4",
              QStringLiteral("Greetings to all our friends and supporters, to everyone on the forum, and to "
                             "every worm that ever went down fighting."),
              86, 248, 276, 100); // between the backdrop's crosshair and its worm
    mGreetings->setAlignment(Qt::AlignHCenter);
    mGreetings->setWordWrap(true);
    mProgramPage = linkLabel(mPanel, "ad", WebLinks::programPage(), QStringLiteral("program page"),
                             QStringLiteral("ProgramPage"), 8, 358, 240);
    mAuthorPage = linkLabel(mPanel, "Label12", WebLinks::authorPage(), QStringLiteral("author page"),
                            QStringLiteral("AuthorPage"), 256, 358, 146);
    showHelpForumState();
    mPanel->raise();

    connectHandler(mAboutButton, &ImageButton::clicked, this, &AboutPanel::rollDown);
    connectHandler(mBackButton, &ImageButton::clicked, this, &AboutPanel::rollUp);
    connectHandler(mOptionsButton, &ImageButton::clicked, this, &AboutPanel::openOptionsMenu);
    new LinkClick(mProgramPage, [this] { runHandler(window(), [this] { openProgramPage(); }); });
    new LinkClick(mAuthorPage, [this] { runHandler(window(), [this] { openAuthorPage(); }); });
    connectHandler(mHelpForumAction, &QAction::triggered, this, &AboutPanel::openHelpForum);
    connectHandler(mDocumentationAction, &QAction::triggered, this, &AboutPanel::openDocumentation);
    connectHandler(mCommentAction, &QAction::triggered, this, &AboutPanel::openCommentForm);
}

void AboutPanel::showPictures()
{
    mOptionsButton->setPictures(mOptionsUp, mOptionsDown, QStringLiteral("reg-down"));
    mOptionsButton->setToolTip(QStringLiteral("Extra vorn Options"));
}

void AboutPanel::layoutPanel()
{
    mVersion->setGeometry(1, mVersion->y(), mPanel->width() - 2, mVersion->height());
    mPanel->setGeometry(mPanel->x(), mPanel->y(), 404, mPanel->height());
}

void AboutPanel::addToOptionsMenu(QAction* action)
{
    mOptionsMenu->addAction(action);
}

void AboutPanel::loadPanelPictures()
{
    if (!mBackground->pixmap().isNull()) return;
    mBackground->setPixmap(Pictures::get(QStringLiteral("aboutbacking"), {404, 333}));
    mBackButton->setPictures(Pictures::get(QStringLiteral("goback-up"), {25, 81}),
                             Pictures::get(QStringLiteral("goback-down"), {25, 81}));
}

// The open panel's height: the window's outer height less 25, which covers the
// window under a title bar of 25 pixels or more; under a thinner frame, the
// window's own height, so that no strip of the images below shows.
int AboutPanel::openHeight() const
{
    return std::max(window()->frameGeometry().height() - 25, window()->height());
}

void AboutPanel::rollDown()
{
    // Unrolls downwards from nothing to its open height.
    const int last = openHeight();
    loadPanelPictures();
    mPanel->raise();
    for (int height = 0; height <= last; ++height)
        setPanelHeight(mPanel, height);
}

void AboutPanel::rollUp()
{
    for (int height = openHeight() - 2; height >= 0; --height)
        setPanelHeight(mPanel, height);
}

// Without a forum host there is no board to open: the entry is disabled and
// its status tip says which setting holds the address.
void AboutPanel::showHelpForumState()
{
    const bool set = !WebLinks::helpForumAddress().isEmpty();
    mHelpForumAction->setEnabled(set);
    mHelpForumAction->setStatusTip(
        set ? QString() : WebLinks::notSet(QStringLiteral("forum address"), QStringLiteral("ForumHost")));
}

void AboutPanel::openOptionsMenu()
{
    showHelpForumState();
    mOptionsMenu->popup(popupPoint(mOptionsButton));
}

void AboutPanel::openProgramPage()
{
    WebLinks::open(WebLinks::programPage());
}

void AboutPanel::openAuthorPage()
{
    WebLinks::open(WebLinks::authorPage());
}

void AboutPanel::openHelpForum()
{
    WebLinks::open(WebLinks::helpForumAddress());
}

// Both windows are modal, but the handler does not wait for them to close:
// waiting here would hold back the host's messages (the start among them)
// for as long as the user reads.
void AboutPanel::openDocumentation()
{
    if (!mDocumentation) mDocumentation = new DocumentationWindow(window());
    mDocumentation->open();
}

void AboutPanel::openCommentForm()
{
    if (!mComment) mComment = new CommentWindow(window(), mSession.logon());
    mComment->open();
}
