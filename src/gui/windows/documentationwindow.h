#pragma once

#include <QDialog>

class QPlainTextEdit;
class HtmlView;

// The documentation window: the program's manual, kept in the program's
// resources and shown by the HTML viewer, from its top at every opening.
class DocumentationWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DocumentationWindow(QWidget* parent = nullptr);

    static inline const QString Caption = QStringLiteral("Enhanced Documentation");

    /** The manual's HTML source, as the window keeps it. */
    QString manualSource() const;
    /** The viewer that shows the manual. */
    HtmlView* view() const { return mView; }

    /** Loads the viewer afresh with the manual's lines, from its top. */
    void showManual();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* mSource = nullptr; // the manual's source lines, never shown
    HtmlView* mView = nullptr;
};
