#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Every failure of the program travels as one of these, carrying the text the
// user is shown (in Portuguese, as the rest of the suite).
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failure reported by the database or by the database layer itself.
class EDatabaseError : public Exception {
public:
    EDatabaseError(QString message, QString nativeCode = {});
    const QString &nativeCode() const { return m_nativeCode; }

private:
    QString m_nativeCode;
};

// A text that should have been a number, date or similar.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
