#pragma once

#include "gui/panels/panel.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TeamsPanel;

// The hidden panel, opened by the access code typed with Ctrl held into the
// weapon list, whose codes allow 9 or 10 worms per team or show a picture.
class SecretPanel : public Panel
{
    Q_OBJECT

public:
    SecretPanel(const PanelContext& context, TeamsPanel& teams);

    /** A key pressed in the weapon list: the next letter of the access code, or a fresh start. */
    void takeCodeKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tryCode();
    void hideCodePanel();
    void hidePicture();

    TeamsPanel& mTeams;
    QFrame* mCodePanel;
    QLineEdit* mCodeEdit;
    QPushButton* mTryButton;
    QPushButton* mCancelButton;
    QFrame* mPicturePanel;
    QLabel* mPicture;
    QPushButton* mClosePictureButton;
    int mCodeKeyPosition = 1;
};
