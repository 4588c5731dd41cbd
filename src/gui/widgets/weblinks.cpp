#include "gui/widgets/weblinks.h"

#include "core/platform/platform.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

namespace WebLinks {
namespace {

// The comment service's host, kept scrambled so it does not stand in the program as plain text.
const QString KeptCommentHost = QStringLiteral("fj^aabVg`#ZmVbeaZ#dg\\");

QString setting(const QString& key, const QString& fallback)
{
    const QString value = Platform::ownSettings()->value(key).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString unscramble(const QString& kept)
{
    QString plain;
    plain.reserve(kept.size());
    for (const QChar c : kept)
        plain.append(QChar(static_cast<char16_t>(c.unicode() + 11)));
    return plain;
}

QString commentHost()
{
    // An empty value is taken as it is: the user turned the service off.
    const auto settings = Platform::ownSettings();
    const QVariant value = settings->value(QStringLiteral("CommentHost"));
    return value.isValid() ? value.toString().trimmed() : unscramble(KeptCommentHost);
}

QString forumHost()
{
    return setting(QStringLiteral("ForumHost"), QString());
}

namespace {

// A page on the forum host, when that is set.
QString onForumHost(const QString& path)
{
    const QString host = forumHost();
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host + path;
}

} // namespace

QString forumAddress()
{
    return setting(QStringLiteral("ForumAddress"), onForumHost(QStringLiteral("/")));
}

QString helpForumAddress()
{
    return onForumHost(QStringLiteral("/forums/forumdisplay.php?s=&forumid=27"));
}

QString programPage()
{
    return setting(QStringLiteral("ProgramPage"), onForumHost(QStringLiteral("/vorn/")));
}

QString authorPage()
{
    return setting(QStringLiteral("AuthorPage"), QString());
}

QString notSet(const QString& page, const QString& keys)
{
    return QStringLiteral("No ") + page + QStringLiteral(" is set (setting ") + keys + u')';
}

void open(const QString& address)
{
    if (address.isEmpty()) return;
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace WebLinks
