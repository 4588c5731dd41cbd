#pragma once

#include <QString>

// The web addresses the windows open or write to. Each is a value of the
// program's own settings, so a user can point it elsewhere; the defaults are
// the makers' addresses.
namespace WebLinks {

/** The comment service's host (setting "CommentHost"), "name" or "name:port". */
QString commentHost();
/** The host of the makers' forum (setting "ForumHost"). */
QString forumHost();
/** The forum's front page (setting "ForumAddress"). */
QString forumAddress();
/** The program's board on the help forum: /forums/forumdisplay.php?s=&forumid=27 on the forum host. */
QString helpForumAddress();
/** The program's page on the forum site (setting "ProgramPage"). */
QString programPage();
/** The programmer's home page (setting "AuthorPage"). */
QString authorPage();

/** Opens a web page in the user's browser. */
void open(const QString& address);

/** Text kept with every character code 11 below the real one, as the service's host is kept. */
QString unscramble(const QString& kept);

} // namespace WebLinks
