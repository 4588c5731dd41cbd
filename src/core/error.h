#pragma once

#include <QString>
#include <exception>

// The program's one error type. A handler that raises it ends there and the
// text is shown in the error box (see handler.h).
class QuillError : public std::exception
{
public:
    explicit QuillError(QString text) : mText(std::move(text)), mUtf8(mText.toUtf8()) {}
    const QString& text() const noexcept { return mText; }
    const char* what() const noexcept override { return mUtf8.constData(); }

private:
    QString mText;
    QByteArray mUtf8;
};
