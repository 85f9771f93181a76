#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace rpt {

// True for the integer and floating-point types a dataset hands over.
bool isNumberValue(const QVariant &value);

// Turns expression values into the text a memo shows, with the object's
// display format when it has one, else the locale's plain form.
class ValueFormatter {
public:
    explicit ValueFormatter(QLocale locale = QLocale()) : m_locale(std::move(locale)) {}

    QString format(const QVariant &value, const QString &kind = {}, const QString &pattern = {}) const;
    const QLocale &locale() const { return m_locale; }

private:
    QString plain(const QVariant &value) const;
    QString number(double value, const QString &pattern) const;

    QLocale m_locale;
};

} // namespace rpt
