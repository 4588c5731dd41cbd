/*
 * Tbugrep is a fixed-size modal form that sends an alias, an e-mail and a comment as one GET
 * request, through a TNMHTTP object, to a mailer script on the comment host. Submit checks the
 * fields, holds the wait cursor, turns off the buttons and builds the address. TNMURL encodes each
 * field, and an encoding error reaches urlError through OnError, which sets mEncodeFailed. After
 * the request the answer is read from AnswerFile into the hidden upj00, a thank-you or an error
 * message is shown, and the form closes. Label1 acts as a link to the forum through the event
 * filter, and the pictures are loaded at the first show.
 */
#include "gui/windows/comment.h"

#include "core/platform/platform.h"
#include "core/web/nmhttp.h"
#include "core/web/nmurl.h"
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
#include <vector>

namespace {

// The most of the script's answer that is shown; a mail script says a word or a line.
constexpr qint64 MaxAnswerShown = 65536;

// The form is laid out by absolute geometry, with no layout manager, so each widget's place is
// fixed here.
template <typename W> W* place(W* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QPushButton* flatButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* b = place(new QPushButton(text, parent), name, x, y, w, h);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A decoration; its picture is drawn when the form is first shown (see showEvent).
QLabel* picture(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    return place(new QLabel(parent), name, x, y, w, h);
}

// The wait cursor for the whole application while a request runs.
struct WaitCursor
{
    // The destructor restores the cursor however the block ends, including the early return when
    // encoding fails.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The form's buttons are off while a request runs, so it cannot be sent twice.
struct ButtonsOff
{
    // The destructor turns every listed widget on again, whether or not it was on before.
    explicit ButtonsOff(std::vector<QWidget*> list) : widgets(std::move(list))
    {
        for (QWidget* w : widgets)
            w->setEnabled(false);
    }
    ~ButtonsOff()
    {
        for (QWidget* w : widgets)
            w->setEnabled(true);
    }
    ButtonsOff(const ButtonsOff&) = delete;
    ButtonsOff& operator=(const ButtonsOff&) = delete;
    std::vector<QWidget*> widgets;
};

} // namespace

// Body names AnswerFile, the same file SpeedButton1Click reads the script's answer from after Get.
Tbugrep::Tbugrep(QWidget* parent, const std::optional<QString>& logon)
    : QDialog(parent), mooty(new TNMHTTP(this)), url(std::make_unique<TNMURL>())
{
    setObjectName(QStringLiteral("bugrep"));
    buildControls();

    mooty->setObjectName(QStringLiteral("mooty"));
    mooty->Port = 80;
    mooty->TimeOut = 8000;
    mooty->ReportLevel = 0;
    mooty->Body = AnswerFile;
    mooty->Header = QStringLiteral("Head.txt");
    mooty->InputFileMode = true;
    mooty->OutputFileMode = false;
    // urlError sets mEncodeFailed, which requestUrl checks after each field is encoded.
    url->OnError = [this](const QString& operation, const QString& message) { urlError(operation, message); };

    connect(SpeedButton1, &QPushButton::clicked, this, guarded(this, &Tbugrep::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded(this, &Tbugrep::SpeedButton2Click));
    connect(SpeedButton3, &QPushButton::clicked, this, guarded(this, &Tbugrep::SpeedButton3Click));
    Label1->installEventFilter(this);

    // FormCreate runs after buildControls, because it writes into Label1 and yourname.
    runHandler(this, [&] { FormCreate(logon); });
}

Tbugrep::~Tbugrep() = default;

void Tbugrep::buildControls()
{
    setWindowTitle(Caption);
    setModal(true);
    QPalette pal = palette();
    const QColor lime(0, 255, 0);
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, lime);
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, lime);
    pal.setColor(QPalette::Button, QColor(0, 48, 0));
    pal.setColor(QPalette::ButtonText, lime);
    pal.setColor(QPalette::Highlight, QColor(0, 128, 0));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, QColor(0, 140, 0));
    pal.setColor(QPalette::ToolTipBase, Qt::black);
    pal.setColor(QPalette::ToolTipText, lime);
    setPalette(pal);
    setAutoFillBackground(true);
    // Edges for the fields and buttons, which would not show on black.
    setStyleSheet(QStringLiteral(
        "Tbugrep { background: black; } QLabel { color: #00ff00; background: transparent; }"
        "QLineEdit, QPlainTextEdit { color: #00ff00; background: black; border: 1px solid #00a000;"
        " selection-background-color: #008000; selection-color: white; }"
        "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid #66ff33; }"
        "QPushButton { color: #00ff00; background: black; border: 1px solid #006000; border-radius: 4px; }"
        "QPushButton:hover { border-color: #66ff33; } QPushButton:pressed { background: #003000; }"
        "QPushButton:disabled { color: #006000; }"));
    QFont font(QStringLiteral("Impact"));
    font.setPixelSize(11);
    setFont(font);
    // The form is centred on the available area: on an area centred at (960, 520), the top left
    // goes to (960-153, 520-186) = (807, 334).
    setFixedSize(307, 372);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(307 / 2, 372 / 2));

    Image1 = picture(this, "Image1", 6, 6, 44, 44);
    Label2 = place(new QLabel(this), "Label2", 52, 0, 203, 60);
    Label2->setText(QStringLiteral(
        "This form e-mails your comment, suggestion or complaint to vorn's two authors, Pellow and Marro."));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Image2 = picture(this, "Image2", 257, 6, 44, 44);

    Label3 = place(new QLabel(QStringLiteral("Your Alias"), this), "Label3", 8, 62, 80, 22);
    yourname = place(new QLineEdit(this), "yourname", 90, 62, 209, 22);
    Label4 = place(new QLabel(QStringLiteral("Your Email"), this), "Label4", 8, 88, 80, 22);
    youremail = place(new QLineEdit(this), "youremail", 90, 88, 159, 22);
    Label5 = place(new QLabel(QStringLiteral("Optional"), this), "Label5", 253, 88, 50, 22);
    QFont small(QStringLiteral("Small Fonts"));
    small.setPixelSize(8);
    small.setItalic(true);
    Label5->setFont(small);
    Label3->setBuddy(yourname);
    Label4->setBuddy(youremail);

    Label6 = place(new QLabel(QStringLiteral("Tell us all about it :"), this), "Label6", 8, 114, 291, 20);
    comment = place(new QPlainTextEdit(this), "comment", 8, 134, 291, 144);
    // Tab moves on to the buttons instead of typing a tab into the comment.
    comment->setTabChangesFocus(true);
    Label6->setBuddy(comment);

    SpeedButton1 = flatButton(this, "SpeedButton1", QStringLiteral("Submit"), 8, 284, 93, 26);
    SpeedButton2 = flatButton(this, "SpeedButton2", QStringLiteral("Clear All"), 107, 284, 93, 26);
    SpeedButton3 = flatButton(this, "SpeedButton3", QStringLiteral("Cancel"), 206, 284, 93, 26);

    Image3 = picture(this, "Image3", 6, 318, 44, 48);
    Label1 = place(new QLabel(this), "Label1", 52, 314, 251, 58);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setCursor(Qt::PointingHandCursor);

    // upj00 is never shown; it only holds the script's answer between the read and the message.
    upj00 = place(new QPlainTextEdit(this), "upj00", 0, 0, 10, 10);
    upj00->hide();
}

void Tbugrep::FormCreate(const std::optional<QString>& logon)
{
    const QString forum = WebLinks::forumAddress();
    Label1->setText(QStringLiteral("If you wish to make what you have to say public, please go to ") + forum +
                    QStringLiteral(" and put it there."));
    Label1->setToolTip(QStringLiteral("HyperLink to ") + forum);
    // A given logon is used even when it is empty; only no logon at all falls back to
    // Platform::logon().
    yourname->setText(logon ? *logon : Platform::logon());
}

QString Tbugrep::requestUrl()
{
    // Every field travels encoded: a space, "&", "#" or a line break typed into
    // the alias or the e-mail must not end or forge the request line.
    mEncodeFailed = false;
    // Encode reads InputString; on failure OnError runs during the call and sets mEncodeFailed.
    const auto encode = [this](const QString& text) {
        url->InputString = text;
        return url->Encode();
    };
    const QString name = encode(yourname->text());
    // Once a field fails, the later fields are skipped, so the user sees only one error message.
    const QString email = mEncodeFailed ? QString() : encode(youremail->text());
    // The memo's lines end in CR LF, as a comment typed on Windows always did.
    const QString text =
        mEncodeFailed ? QString() : encode(comment->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
    if (mEncodeFailed) return {};
    return QStringLiteral("http://") + WebLinks::commentHost() + QStringLiteral("/cgi-bin/mailer.pl?name=") +
           name + QStringLiteral("&email=") + email + QStringLiteral("&comments=") + text;
}

void Tbugrep::SpeedButton1Click()
{
    // Only an empty alias is refused; one made only of spaces passes.
    if (yourname->text().isEmpty()) {
        Dialogs::message(this, NoAlias);
        return;
    }
    if (comment->toPlainText().isEmpty()) {
        Dialogs::message(this, NoComment);
        return;
    }
    QString answer;
    {
        WaitCursor waiting;
        ButtonsOff off({SpeedButton1, SpeedButton2, SpeedButton3});
        const QString address = requestUrl();
        // This return leaves the dialog open and the buttons on again once the guards go out of
        // scope.
        if (address.isEmpty()) return; // the encoder has said why; nothing unencoded is sent
        mooty->Get(address);

        QFile file(AnswerFile);
        // At most MaxAnswerShown bytes are read, as Latin-1. If the file cannot be opened, the
        // answer stays empty and the message reads "Error : ".
        if (file.open(QIODevice::ReadOnly)) answer = QString::fromLatin1(file.read(MaxAnswerShown));
        upj00->setPlainText(answer);
    }
    // Any answer whose first character is a lowercase "s" counts as sent.
    if (upj00->toPlainText().startsWith(u's'))
        Dialogs::message(this, Thanks);
    else
        Dialogs::message(this, QStringLiteral("Error : ") + upj00->toPlainText());
    // The answer file is removed and the form is accepted whether or not the script reported
    // success.
    QFile::remove(AnswerFile);
    accept();
}

void Tbugrep::SpeedButton2Click()
{
    // Only the three input fields are emptied; upj00 is left as it was.
    yourname->clear();
    youremail->clear();
    comment->clear();
}

void Tbugrep::SpeedButton3Click()
{
    reject();
}

void Tbugrep::Label1Click()
{
    Platform::openUrl(WebLinks::forumAddress());
}

void Tbugrep::urlError(const QString& operation, const QString& message)
{
    // The flag is set before the message box, so it is already set when Encode returns to
    // requestUrl.
    mEncodeFailed = true;
    Dialogs::message(this, operation + QStringLiteral(": ") + message);
}

bool Tbugrep::eventFilter(QObject* watched, QEvent* event)
{
    // A click counts only when the left button is released inside the label, so dragging off the
    // label cancels it.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Label1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        runHandler(this, [this] { Label1Click(); });
    return QDialog::eventFilter(watched, event);
}

void Tbugrep::showEvent(QShowEvent* event)
{
    // The decorations are not needed until the form opens, so start-up skips them.
    for (QLabel* decoration : {Image1, Image2, Image3}) {
        // The null check loads each picture only once: Image1 asks for "comment-image1" at its
        // size, 44 by 44.
        if (decoration->pixmap().isNull())
            decoration->setPixmap(Pictures::get(
                decoration->objectName().toLower().prepend(QStringLiteral("comment-")), decoration->size()));
    }
    QDialog::showEvent(event);
}
