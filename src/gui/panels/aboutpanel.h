#pragma once

#include "gui/panels/panel.h"

#include <functional>

class ImageButton;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class CommentWindow;
class DocumentationWindow;

// The about image and the panel it rolls down over the window, the options
// image with its menu (help forum, documentation, comment form) and the
// labels that open web pages. The documentation and comment windows are made
// when first asked for.
class AboutPanel : public Panel
{
    Q_OBJECT

public:
    explicit AboutPanel(const PanelContext& context);

    /** Gives the options image its released picture (window creation). */
    void showPictures();
    /** Lays out the panel for the window's width (activation). */
    void layoutPanel();
    /** Adds an entry of the main window to the options menu. */
    void addToOptionsMenu(QAction* action);

private:
    void rollDown();
    void rollUp();
    void openOptionsMenu();
    void showHelpForumState();
    void openProgramPage();
    void openAuthorPage();
    void openHelpForum();
    void openDocumentation();
    void openCommentForm();
    void loadPanelPictures();
    int openHeight() const;

    ImageButton* mAboutButton;
    QLabel* mAboutUp;
    QLabel* mAboutDown;
    QFrame* mPanel;
    QLabel* mBackground;
    QLabel* mVersion;
    QLabel* mThanks;
    QLabel* mCredits;
    QLabel* mMoreCredits;
    QLabel* mDocumentationCredits;
    ImageButton* mBackButton;
    QLabel* mGreetings;
    QLabel* mProgramPage;
    QLabel* mAuthorPage;
    ImageButton* mOptionsButton;
    QLabel* mOptionsUp;
    QLabel* mOptionsDown;
    QMenu* mOptionsMenu;
    QAction* mHelpForumAction;
    QAction* mDocumentationAction;
    QAction* mCommentAction;
    DocumentationWindow* mDocumentation = nullptr;
    CommentWindow* mComment = nullptr;
};
