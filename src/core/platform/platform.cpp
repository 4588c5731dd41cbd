#include "core/platform/platform.h"

#include "core/platform/winereg.h"

#include <QDate>
#include <QDesktopServices>
#include <QtEndian>
#include <cstring>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace Platform {
namespace {

const QString GameKey = QStringLiteral("Software\\Team17SoftwareLTD\\Worms2");
const QString FrontEndKey = QStringLiteral("Software\\Team17SoftwareLTD\\FRONTEND\\Worms2");

#ifdef Q_OS_WIN
QString readUserValue(const QString& key, const QString& name)
{
    // Reading through QSettings never creates the key.
    QSettings settings(QStringLiteral("HKEY_CURRENT_USER\\") + key, QSettings::NativeFormat);
    return settings.value(name).toString();
}
#else
QString winePrefix()
{
    return WinePrefix::locate(qEnvironmentVariable("WINEPREFIX"), QDir::homePath());
}

QString readUserValue(const QString& key, const QString& name)
{
    const WineRegistry registry = WineRegistry::fromFile(winePrefix() + QStringLiteral("/user.reg"));
    return registry.stringValue(key, name).value_or(QString());
}

// Some installations record the folder only for the whole machine.
QString readMachineGamePath()
{
    const WineRegistry registry = WineRegistry::fromFile(winePrefix() + QStringLiteral("/system.reg"));
    for (const QString& key : {GameKey, QStringLiteral("Software\\Wow6432Node\\Team17SoftwareLTD\\Worms2")}) {
        if (auto value = registry.stringValue(key, QStringLiteral("W2Path"))) return *value;
    }
    return {};
}
#endif

} // namespace

QString gamePath()
{
    QString recorded = readUserValue(GameKey, QStringLiteral("W2Path"));
#ifdef Q_OS_WIN
    return recorded;
#else
    if (recorded.isEmpty()) recorded = readMachineGamePath();
    if (recorded.isEmpty()) return {};
    if (recorded.size() >= 2 && recorded.at(1) == u':') return WinePrefix::toUnixPath(winePrefix(), recorded);
    // A relative value ("." on patched installations) means the folder the game runs in.
    return QDir::current().absoluteFilePath(QString(recorded).replace(u'\\', u'/'));
#endif
}

QString logon()
{
    return readUserValue(FrontEndKey, QStringLiteral("Logon"));
}

std::unique_ptr<QSettings> ownSettings()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Quelvanti\\vorn"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Quelvanti"), QStringLiteral("vorn"));
#endif
}

void writeLastGame()
{
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    quint64 bits = 0;
    std::memcpy(&bits, &days, sizeof bits);
    bits = qToLittleEndian(bits);
    ownSettings()->setValue(QStringLiteral("LastGame"), QByteArray(reinterpret_cast<const char*>(&bits), sizeof bits));
}

void openGame(const QString& exePath, const QString& launcher)
{
    if (!launcher.isEmpty()) {
        QProcess::startDetached(launcher, {exePath});
        return;
    }
#ifdef Q_OS_WIN
    QDesktopServices::openUrl(QUrl::fromLocalFile(exePath));
#else
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(exePath));
        return;
    }
    QProcess process;
    process.setProgram(wine);
    process.setArguments({exePath});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), winePrefix());
    process.setProcessEnvironment(env);
    process.startDetached();
#endif
}

void openUrl(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace Platform
