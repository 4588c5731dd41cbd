#pragma once

#include <QString>

// The web addresses the windows open or write to. Each is a value of the
// program's own settings, so a user can point it elsewhere. The program has no
// web pages of its own yet: a page whose setting is empty has no address, and
// its link says so (notSet) instead of opening anything.
namespace WebLinks {

/** The comment service's host (setting "CommentHost"), "name" or "name:port". */
QString commentHost();
/** The host of the makers' forum (setting "ForumHost"); empty when not set. */
QString forumHost();
/** The forum's front page (setting "ForumAddress", else the forum host's); empty when neither is set. */
QString forumAddress();
/** The program's board on the help forum: /forums/forumdisplay.php?s=&forumid=27 on the forum host. */
QString helpForumAddress();
/** The program's page (setting "ProgramPage", else /vorn/ on the forum host). */
QString programPage();
/** The programmer's home page (setting "AuthorPage"). */
QString authorPage();

/** The sentence for a page without an address: "No <page> is set (setting <keys>)". */
QString notSet(const QString& page, const QString& keys);

/** Opens a web page in the user's browser; an empty address opens nothing. */
void open(const QString& address);

/** Text kept with every character code 11 below the real one, as the service's host is kept. */
QString unscramble(const QString& kept);

} // namespace WebLinks
