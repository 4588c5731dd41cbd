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
// their mail script. Each control keeps its design name as its objectName
// ("SpeedButton1", "yourname", ...): that is how tests and readers find it.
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

    // Handlers (design names: FormCreate, SpeedButton1Click, SpeedButton2Click,
    // SpeedButton3Click, Label1Click, urlError).
    void fillAtStart(const std::optional<QString>& logon);
    void submit();
    void clearAll();
    void cancel();
    void openForum();
    void encodingFailed(const QString& operation, const QString& message);

    /** The address of the request for the fields as they are now; empty when encoding failed. */
    QString requestUrl();

    QLabel* mHeadingLabel = nullptr;         // Label2
    QLabel* mAliasLabel = nullptr;           // Label3
    QLineEdit* mAliasEdit = nullptr;         // yourname
    QLabel* mEmailLabel = nullptr;           // Label4
    QLineEdit* mEmailEdit = nullptr;         // youremail
    QLabel* mEmailOptionalLabel = nullptr;   // Label5
    QLabel* mCommentLabel = nullptr;         // Label6
    QPlainTextEdit* mCommentEdit = nullptr;  // comment
    QPushButton* mSubmitButton = nullptr;    // SpeedButton1
    QPushButton* mClearAllButton = nullptr;  // SpeedButton2
    QPushButton* mCancelButton = nullptr;    // SpeedButton3
    QLabel* mForumLink = nullptr;            // Label1
    QPlainTextEdit* mAnswerView = nullptr;   // upj00
    QLabel* mLeftPicture = nullptr;          // Image1
    QLabel* mRightPicture = nullptr;         // Image2
    QLabel* mForumPicture = nullptr;         // Image3
    HttpClient* mHttpClient = nullptr;       // mooty
    std::unique_ptr<UrlEncoder> mUrlEncoder; // url

    bool mEncodeFailed = false;
};
