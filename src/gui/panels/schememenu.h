#pragma once

#include "core/session/gamesession.h"
#include "gui/panels/panel.h"

class ImageButton;
class QAction;
class QLabel;
class QMenu;

// Scheme files: the scheme image and its menu, saving and loading the weapon
// stocks of all six team slots and the game options (offline only).
class SchemeMenu : public Panel
{
    Q_OBJECT

public:
    explicit SchemeMenu(const PanelContext& context);

    /** Gives the image its released picture (window creation). */
    void showPictures();
    /** Enabled offline only. */
    void applyRole(GameSession::Role role);

    /** Writes the game's scheme to fileName; raises QuillError. */
    void saveScheme(const QString& fileName);
    /** Applies the scheme in fileName; raises QuillError (a short file changes nothing). */
    void loadScheme(const QString& fileName);

signals:
    /** A scheme was loaded: the game before and after. */
    void schemeLoaded(const GameImage& before, const GameImage& after);

private:
    void openMenu();
    void askAndSaveScheme();
    void askAndLoadScheme();

    ImageButton* mButton;
    QLabel* mUpPicture;
    QLabel* mDownPicture;
    QMenu* mMenu;
    QAction* mSaveAction;
    QAction* mLoadAction;
};
