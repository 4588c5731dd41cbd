/*
 * Lets tests run work as an ordinary user. When the effective user is root, children switch to the
 * "nobody" account; otherwise they keep the current user. runInChild forks, switches user, runs
 * work and sends its bytes back through a pipe. childModifier gives the same switch to a process
 * launcher, and giveTo makes that user the owner of a file.
 */
#include "support/unprivileged.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Unprivileged {
namespace {

// Looked up before any fork: getpwnam is not safe in a child of a threaded process.
struct Ids
{
    // 65534 stays in place when getpwnam finds no "nobody" entry.
    uid_t uid = 65534;
    gid_t gid = 65534;
    Ids()
    {
        if (const passwd* entry = getpwnam("nobody")) {
            uid = entry->pw_uid;
            gid = entry->pw_gid;
        }
    }
};

const Ids& ids()
{
    // Built on the first call, which userId and groupId make in the parent before any fork.
    static const Ids found;
    return found;
}

// Async-signal-safe: runs between fork and exec.
bool becomeUser(uid_t uid, gid_t gid, bool change)
{
    if (!change) return true;
    // Groups and gid are dropped before setuid, because after setuid a non-root process can no
    // longer change them; the geteuid check catches a setuid that left the effective id unchanged.
    return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && geteuid() == uid;
}

} // namespace

bool changesUser()
{
    return geteuid() == 0;
}

uid_t userId()
{
    return changesUser() ? ids().uid : geteuid();
}

gid_t groupId()
{
    return changesUser() ? ids().gid : getegid();
}

std::optional<QByteArray> runInChild(const std::function<QByteArray()>& work, int seconds)
{
    const uid_t uid = userId();
    const gid_t gid = groupId();
    const bool change = changesUser();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // An unhandled SIGALRM ends the child, so waitpid reports it as not exited normally.
        alarm(static_cast<unsigned>(seconds));
        close(report[0]);
        if (!becomeUser(uid, gid, change)) _exit(126);
        const QByteArray result = work();
        qsizetype done = 0;
        while (done < result.size()) {
            const ssize_t put =
                write(report[1], result.constData() + done, static_cast<size_t>(result.size() - done));
            if (put <= 0) _exit(125);
            done += put;
        }
        _exit(0);
    }
    // With its own write end closed, read returns zero once the child's copy closes at exit.
    close(report[1]);
    QByteArray result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(report[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.append(buffer, got);
    }
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    // Exit codes 126 (no user change) and 125 (write failed), as well as a signal, all return
    // nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return result;
}

std::function<void()> childModifier()
{
    const uid_t uid = userId();
    const gid_t gid = groupId();
    const bool change = changesUser();
    return [uid, gid, change] {
        if (!becomeUser(uid, gid, change)) _exit(126);
    };
}

bool giveTo(const QString& path)
{
    if (!changesUser()) return true;
    return chown(QFile::encodeName(path).constData(), ids().uid, ids().gid) == 0;
}

} // namespace Unprivileged
