#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

// What the command line decides for a run of the main window.
struct StartOptions
{
    std::optional<QString> gameDir; // instead of the registry's W2Path
    std::optional<QString> logon;   // instead of the front end's Logon
    QHostAddress listen = QHostAddress(QHostAddress::AnyIPv4);
    QString launcher;   // program that opens worms2.exe instead of the platform's way
    QString transcript; // every line of Memo1 is appended here too
};
