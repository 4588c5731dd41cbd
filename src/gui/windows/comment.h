#pragma once

#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TNMHTTP;
class TNMURL;

// The comment form: sends a comment, suggestion, complaint or bug report to
// the program's makers as one HTTP GET request to their mail script.
class Tbugrep : public QDialog
{
    Q_OBJECT

public:
    /** logon fills the alias; without one the game front end's log-on name is read. */
    explicit Tbugrep(QWidget* parent = nullptr, const std::optional<QString>& logon = std::nullopt);
    ~Tbugrep() override;

    static inline const QString Caption =
        QStringLiteral("Bug Report, Comment, Complaint, Suggestion or anything.");
    static inline const QString NoAlias = QStringLiteral("Please Enter name...fool.");
    static inline const QString NoComment =
        QStringLiteral("Why send a comment without writing one out? Put one in or cancel.");
    static inline const QString Thanks =
        QStringLiteral("Thankyou For Your Comment, if you have included an email you should get a reply off "
                       "marro and / or pellow "
                       "soon");
    static inline const QString AnswerFile = QStringLiteral("collipops.cgh");

    // ---- Controls ----
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* yourname = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* youremail = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* comment = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* upj00 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    TNMHTTP* mooty = nullptr;
    std::unique_ptr<TNMURL> url;

    // ---- Handlers ----
    void FormCreate(const std::optional<QString>& logon);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Label1Click();
    void urlError(const QString& operation, const QString& message);

    /** The address of the request for the fields as they are now; empty when encoding failed. */
    QString requestUrl();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    bool mEncodeFailed = false;

protected:
    void showEvent(QShowEvent* event) override;
};
