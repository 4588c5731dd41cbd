#pragma once

#include <QProcessEnvironment>
#include <QString>

// The Wine installation that runs the game: found on the search path, asked
// for its version, and looked at for the parts that run 32-bit programs.
namespace WineInstall {

/** The wine program found on pathVariable (a PATH text); empty when there is none. */
QString find(const QString& pathVariable);

/** What `wine --version` prints ("wine-8.0 (Debian 8.0~repack-4)"); empty when it fails or takes over 10 s.
 */
QString version(const QString& wine, const QProcessEnvironment& environment);

enum class Support { Yes, No, Unknown };

struct Bitness
{
    Support support32 = Support::Unknown;
    QString evidence; // the file that tells, for the setup check
};

/**
 * Whether the installation that wine belongs to can run 32-bit Windows
 * programs: a 32-bit ntdll.dll (or, in Wine before 6, a 32-bit ntdll.dll.so)
 * beside it means yes; only a 64-bit one means no; neither means unknown.
 */
Bitness bitness(const QString& wine);

} // namespace WineInstall
