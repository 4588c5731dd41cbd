/*
 * Shows a modal form that collects an alias, an optional e-mail and a comment, and sends them as
 * the query of one GET request through the HTTP client. The client writes the script's answer into
 * a file in the working folder. When the request finishes, showAnswer reads that file, reports
 * thanks or the answer as an error, deletes the file and closes the form; a failure leaves the
 * form open. The URL encoder reports problems through encodingFailed, which sets mEncodeFailed for
 * requestUrl to check.
 */
#include "gui/windows/commentwindow.h"

#include "core/platform/platform.h"
#include "core/web/httpclient.h"
#include "core/web/urlencoder.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/handler.h"
#include "gui/widgets/pictures.h"
#include "gui/widgets/weblinks.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

const QString Caption = QStringLiteral("Bug Report, Comment, Complaint, Suggestion or anything.");
const QString NoAlias = QStringLiteral("Please Enter name...fool.");
const QString NoComment = QStringLiteral("Why send a comment without writing one out? Put one in or cancel.");
const QString Thanks = QStringLiteral("Thankyou For Your Comment, if you have included an email you should "
                                      "get a reply off marro and / or pellow soon");
// The file the script's answer passes through, in the working folder.
const QString AnswerFile = QStringLiteral("collipops.cgh");

// The most of the script's answer that is shown; a mail script says a word or a line.
constexpr qint64 MaxAnswerShown = 65536;

} // namespace

using Controls::flatButton;
using Controls::place;

// The encoder's failure callback is bound to this window, so every encoding error becomes a
// message box and sets mEncodeFailed. The client has this window as its parent, so Qt deletes it
// with the form.
CommentWindow::CommentWindow(QWidget* parent, const std::optional<QString>& logon)
    : QDialog(parent), mHttpClient(new HttpClient(this)),
      mUrlEncoder(std::make_unique<UrlEncoder>(
          [this](const QString& operation, const QString& message) { encodingFailed(operation, message); }))
{
    setObjectName(QStringLiteral("bugrep"));
    buildControls();

    mHttpClient->setObjectName(QStringLiteral("mooty"));
    mHttpClient->setDefaultPort(80);
    mHttpClient->setTimeOut(8000);
    // The answer goes to this file rather than to memory; showAnswer reads it back and removes it.
    mHttpClient->setBodyFile(AnswerFile);

    connectHandler(mSubmitButton, &QPushButton::clicked, this, &CommentWindow::submit);
    connectHandler(mClearAllButton, &QPushButton::clicked, this, &CommentWindow::clearAll);
    connectHandler(mCancelButton, &QPushButton::clicked, this, &CommentWindow::cancel);
    connectHandler(mHttpClient, &HttpClient::finished, this, &CommentWindow::showAnswer);
    connectHandler(mHttpClient, &HttpClient::failed, this, &CommentWindow::showFailure);
    // A QLabel has no click signal, so the forum link's mouse events are handled in eventFilter.
    mForumLink->installEventFilter(this);

    runHandler(this, [&] { fillAtStart(logon); });
}

CommentWindow::~CommentWindow()
{
    // The wait cursor pushed by showSending(true) is popped only by the finished or failed
    // handlers, so closing the form mid-request would otherwise leave it on the application.
    if (mHttpClient->isRunning()) QApplication::restoreOverrideCursor();
}

void CommentWindow::buildControls()
{
    setWindowTitle(Caption);
    setModal(true);
    setPalette(Controls::palette(palette()));
    setAutoFillBackground(true);
    // Edges for the fields and buttons, which would not show on black.
    setStyleSheet(QStringLiteral(
        "CommentWindow { background: black; } QLabel { color: #00ff00; background: transparent; }"
        "QLineEdit, QPlainTextEdit { color: #00ff00; background: black; border: 1px solid #00a000;"
        " selection-background-color: #008000; selection-color: white; }"
        "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid #66ff33; }"
        "QPushButton { color: #00ff00; background: black; border: 1px solid #006000; border-radius: 4px; }"
        "QPushButton:hover { border-color: #66ff33; } QPushButton:pressed { background: #003000; }"
        "QPushButton:disabled { color: #006000; }"));
    QFont font(QStringLiteral("Impact"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(307, 372);
    // Centres the fixed 307 by 372 form on the primary screen's work area: for a 1920 by 1040 area
    // at the origin, the centre (960, 520) less (153, 186) puts the corner at (807, 334).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(307 / 2, 372 / 2));

    mLeftPicture = Controls::label(this, "Image1", QString(), 6, 6, 44, 44);
    mHeadingLabel = place(new QLabel(this), "Label2", 52, 0, 203, 60);
    mHeadingLabel->setText(QStringLiteral(
        "This form e-mails your comment, suggestion or complaint to vorn's two authors, Pellow and Marro."));
    mHeadingLabel->setAlignment(Qt::AlignCenter);
    mHeadingLabel->setWordWrap(true);
    mRightPicture = Controls::label(this, "Image2", QString(), 257, 6, 44, 44);

    mAliasLabel = place(new QLabel(QStringLiteral("Your Alias"), this), "Label3", 8, 62, 80, 22);
    mAliasEdit = place(new QLineEdit(this), "yourname", 90, 62, 209, 22);
    mEmailLabel = place(new QLabel(QStringLiteral("Your Email"), this), "Label4", 8, 88, 80, 22);
    mEmailEdit = place(new QLineEdit(this), "youremail", 90, 88, 159, 22);
    mEmailOptionalLabel = place(new QLabel(QStringLiteral("Optional"), this), "Label5", 253, 88, 50, 22);
    QFont small(QStringLiteral("Small Fonts"));
    small.setPixelSize(8);
    small.setItalic(true);
    mEmailOptionalLabel->setFont(small);
    mAliasLabel->setBuddy(mAliasEdit);
    mEmailLabel->setBuddy(mEmailEdit);

    mCommentLabel =
        place(new QLabel(QStringLiteral("Tell us all about it :"), this), "Label6", 8, 114, 291, 20);
    mCommentEdit = place(new QPlainTextEdit(this), "comment", 8, 134, 291, 144);
    // Tab moves focus on to the buttons instead of typing a tab into the comment.
    mCommentEdit->setTabChangesFocus(true);
    mCommentLabel->setBuddy(mCommentEdit);

    mSubmitButton = flatButton(this, "SpeedButton1", QStringLiteral("Submit"), 8, 284, 93, 26);
    mClearAllButton = flatButton(this, "SpeedButton2", QStringLiteral("Clear All"), 107, 284, 93, 26);
    mCancelButton = flatButton(this, "SpeedButton3", QStringLiteral("Cancel"), 206, 284, 93, 26);
    for (QPushButton* button : {mSubmitButton, mClearAllButton, mCancelButton})
        button->setCursor(Qt::PointingHandCursor);

    mForumPicture = Controls::label(this, "Image3", QString(), 6, 318, 44, 48);
    mForumLink = place(new QLabel(this), "Label1", 52, 314, 251, 58);
    mForumLink->setAlignment(Qt::AlignCenter);
    mForumLink->setWordWrap(true);
    mForumLink->setCursor(Qt::PointingHandCursor);

    // This hidden view only holds the script's answer text for showAnswer.
    mAnswerView = place(new QPlainTextEdit(this), "upj00", 0, 0, 10, 10);
    mAnswerView->hide();
}

void CommentWindow::fillAtStart(const std::optional<QString>& logon)
{
    const QString forum = WebLinks::forumAddress();
    if (forum.isEmpty()) {
        mForumLink->setText(
            WebLinks::notSet(QStringLiteral("forum address"), QStringLiteral("ForumAddress or ForumHost")));
        mForumLink->setCursor(Qt::ArrowCursor);
    } else {
        mForumLink->setText(QStringLiteral("If you wish to make what you have to say public, please go to ") +
                            forum + QStringLiteral(" and put it there."));
        mForumLink->setToolTip(QStringLiteral("HyperLink to ") + forum);
    }
    // A given logon is used even when it is empty, so an engaged but empty optional leaves the
    // alias blank; only std::nullopt reads the platform's log-on name.
    mAliasEdit->setText(logon ? *logon : Platform::logon());
}

QString CommentWindow::requestUrl()
{
    // Every field travels encoded: a space, "&", "#" or a line break typed into
    // the alias or the e-mail must not end or forge the request line.
    mEncodeFailed = false;
    // The encoder's failure callback sets mEncodeFailed, and each later field checks that flag.
    // After one failure no further field is encoded, so at most one message box appears.
    const auto encode = [this](const QString& text) { return mUrlEncoder->encode(text); };
    const QString name = encode(mAliasEdit->text());
    const QString email = mEncodeFailed ? QString() : encode(mEmailEdit->text());
    // The memo's lines end in CR LF, as a comment typed on Windows always did.
    const QString text = mEncodeFailed
                             ? QString()
                             : encode(mCommentEdit->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
    // Returning empty here means a partly encoded address is never built.
    if (mEncodeFailed) return {};
    return QStringLiteral("http://") + WebLinks::commentHost() + QStringLiteral("/cgi-bin/mailer.pl?name=") +
           name + QStringLiteral("&email=") + email + QStringLiteral("&comments=") + text;
}

void CommentWindow::submit()
{
    // Only an empty alias or comment is refused; text made only of spaces passes both checks. The
    // alias is checked first, so when both are empty only NoAlias appears.
    if (mAliasEdit->text().isEmpty()) {
        Dialogs::message(this, NoAlias);
        return;
    }
    if (mCommentEdit->toPlainText().isEmpty()) {
        Dialogs::message(this, NoComment);
        return;
    }
    const QString address = requestUrl();
    if (address.isEmpty()) return; // the encoder has said why; nothing unencoded is sent
    mHttpClient->get(address);
    // The buttons go off right after the request starts, so Submit cannot start a second request
    // before the answer comes.
    showSending(true);
}

void CommentWindow::showSending(bool sending)
{
    // The form's buttons are off while a request runs, so it cannot be sent twice.
    for (QWidget* button : {mSubmitButton, mClearAllButton, mCancelButton})
        button->setEnabled(!sending);
    // Each true call pushes one override cursor and each false call pops one, so the calls must
    // alternate; showAnswer and showFailure supply the false.
    if (sending)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CommentWindow::showAnswer()
{
    showSending(false);
    QString answer;
    QFile file(AnswerFile);
    // Reads at most MaxAnswerShown bytes as Latin-1; if the file cannot be opened, answer stays
    // empty.
    if (file.open(QIODevice::ReadOnly)) answer = QString::fromLatin1(file.read(MaxAnswerShown));
    file.close();
    mAnswerView->setPlainText(answer);
    // An answer whose first character is a lowercase s counts as sent. Anything else, including an
    // empty answer, is shown after "Error : ".
    if (mAnswerView->toPlainText().startsWith(u's'))
        Dialogs::message(this, Thanks);
    else
        Dialogs::message(this, QStringLiteral("Error : ") + mAnswerView->toPlainText());
    // Removing the file keeps a stale answer from being read after a later request; accept closes
    // the form in both cases.
    QFile::remove(AnswerFile);
    accept();
}

void CommentWindow::showFailure(const QString& text)
{
    showSending(false);
    Dialogs::error(this, text); // the form stays open with its fields
}

void CommentWindow::clearAll()
{
    mAliasEdit->clear();
    mEmailEdit->clear();
    mCommentEdit->clear();
}

void CommentWindow::cancel()
{
    reject();
}

void CommentWindow::openForum()
{
    WebLinks::open(WebLinks::forumAddress());
}

void CommentWindow::encodingFailed(const QString& operation, const QString& message)
{
    mEncodeFailed = true;
    Dialogs::message(this, operation + QStringLiteral(": ") + message);
}

bool CommentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The link opens only on a left-button release inside the label, so pressing on it and then
    // dragging off does nothing.
    if (watched == mForumLink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        mForumLink->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        runHandler(this, [this] { openForum(); });
    // The event is always passed on, so the label still receives it.
    return QDialog::eventFilter(watched, event);
}

void CommentWindow::showEvent(QShowEvent* event)
{
    // The decorations are not needed until the form opens, so start-up skips them.
    for (QLabel* decoration : {mLeftPicture, mRightPicture, mForumPicture}) {
        // Each picture loads once, at the first showing. Its name comes from the objectName, so
        // "Image1" asks for "comment-image1" at the label's size.
        if (decoration->pixmap().isNull())
            decoration->setPixmap(Pictures::get(
                decoration->objectName().toLower().prepend(QStringLiteral("comment-")), decoration->size()));
    }
    QDialog::showEvent(event);
}
