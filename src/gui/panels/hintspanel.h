#pragma once

#include "gui/panels/panel.h"

class QCheckBox;
class QLabel;

// The check box that turns the window's hints on and off (kept in the
// program's settings) and the status label that names the control under the
// mouse.
class HintsPanel : public Panel
{
    Q_OBJECT

public:
    explicit HintsPanel(const PanelContext& context);

    /** Reads the hint setting (on when it was never stored). */
    void readSetting();
    /** Stores the hint setting (window closing). */
    void storeSetting();
    void setStatus(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followHintsBox();

    QLabel* mStatus;
    QCheckBox* mHints;
    bool mHintsOn = true;
};
