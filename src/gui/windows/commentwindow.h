#pragma once

#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class HttpClient;
class UrlEncoder;

// The comment form (design name "bugrep"): sends a comment, suggestion,
// complaint or bug report to the program's makers as one HTTP GET request to
// their mail script. Each control keeps its design name as its objectName:
// that is how tests and readers find it.
class CommentWindow : public QDialog
{
    Q_OBJECT

public:
    /** logon fills the alias; without one the game front end's log-on name is read. */
    explicit CommentWindow(QWidget* parent = nullptr, const std::optional<QString>& logon = std::nullopt);
    ~CommentWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();

    // Handlers (their design names are in gui/designnames.cpp).
    void fillAtStart(const std::optional<QString>& logon);
    void submit();
    void showAnswer();
    void showFailure(const QString& text);
    void clearAll();
    void cancel();
    void openForum();
    void encodingFailed(const QString& operation, const QString& message);

    /** While a request runs the buttons are off and the cursor waits. */
    void showSending(bool sending);
    /** The address of the request for the fields as they are now; empty when encoding failed. */
    QString requestUrl();

    // The controls, each with its design name as objectName (see gui/designnames.cpp).
    QLabel* mHeadingLabel = nullptr;
    QLabel* mAliasLabel = nullptr;
    QLineEdit* mAliasEdit = nullptr;
    QLabel* mEmailLabel = nullptr;
    QLineEdit* mEmailEdit = nullptr;
    QLabel* mEmailOptionalLabel = nullptr;
    QLabel* mCommentLabel = nullptr;
    QPlainTextEdit* mCommentEdit = nullptr;
    QPushButton* mSubmitButton = nullptr;
    QPushButton* mClearAllButton = nullptr;
    QPushButton* mCancelButton = nullptr;
    QLabel* mForumLink = nullptr;
    QPlainTextEdit* mAnswerView = nullptr;
    QLabel* mLeftPicture = nullptr;
    QLabel* mRightPicture = nullptr;
    QLabel* mForumPicture = nullptr;
    HttpClient* mHttpClient = nullptr;
    std::unique_ptr<UrlEncoder> mUrlEncoder;

    bool mEncodeFailed = false;
};
