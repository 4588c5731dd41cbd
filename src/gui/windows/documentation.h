#pragma once

#include <QDialog>

class QPlainTextEdit;
class ThtmlLite;

// The documentation window: the program's manual, kept in the program's
// resources and shown by the HTML viewer, from its top at every opening.
class Tdoc : public QDialog
{
    Q_OBJECT

public:
    explicit Tdoc(QWidget* parent = nullptr);

    static inline const QString Caption = QStringLiteral("Enhanced Documentation");

    QPlainTextEdit* bleh = nullptr; // the manual's source lines, never shown
    ThtmlLite* html = nullptr;

    /** Loads the viewer afresh with the lines of bleh. */
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
};
