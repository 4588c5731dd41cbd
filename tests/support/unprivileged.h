#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

// Parts of tests that need an ordinary user: the tests run as root in CI, and
// root may write where the faults under test stop anyone else. A child
// process becomes "nobody" when the test runs as root, and stays the same
// user otherwise (an ordinary user already).
namespace Unprivileged {

/** True when the test runs as root, so the children change their user. */
bool changesUser();

/** The user and group a child becomes when the test runs as root ("nobody"). */
uid_t userId();
gid_t groupId();

/**
 * Runs work in a forked child as that user and returns what work returned;
 * nothing when the child could not change user or did not finish (it is
 * killed after seconds).
 */
std::optional<QByteArray> runInChild(const std::function<QByteArray()>& work, int seconds = 20);

/** For QProcess::setChildProcessModifier: the child becomes that user (or exits with 126). */
std::function<void()> childModifier();

/** Gives path to that user: owner when root, else nothing changes. */
bool giveTo(const QString& path);

} // namespace Unprivileged
