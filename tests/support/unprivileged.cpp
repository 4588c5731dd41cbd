#include "support/unprivileged.h"

#include <QFile>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Unprivileged {
namespace {

// Looked up before any fork: getpwnam is not safe in a child of a threaded process.
struct Ids
{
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
    static const Ids found;
    return found;
}

// Async-signal-safe: runs between fork and exec.
bool becomeUser(uid_t uid, gid_t gid, bool change)
{
    if (!change) return true;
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

int runInChild(const std::function<int()>& work, int seconds)
{
    const uid_t uid = userId();
    const gid_t gid = groupId();
    const bool change = changesUser();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        alarm(static_cast<unsigned>(seconds));
        if (!becomeUser(uid, gid, change)) _exit(126);
        _exit(work());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 126) return -1;
    return WEXITSTATUS(status);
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
