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
    explicit ValueFormatter(QLocale locale = QLocale());

    QString format(const QVariant &value, const QString &kind = {}, const QString &pattern = {}) const;
    const QLocale &locale() const { return m_locale; }

private:
    QString plain(const QVariant &value) const;
    QString number(double value, const QString &pattern) const;

    // A number pattern taken apart: a report formats thousands of values with
    // the same few patterns.
    struct NumberPattern {
        QString pattern;
        QString prefix, suffix;
        int decimals = 0;
        bool grouping = false;
    };
    const NumberPattern &parsed(const QString &pattern) const;

    QLocale m_locale;
    QLocale m_ungrouped;  // the same without group separators
    mutable NumberPattern m_lastPattern;
    mutable bool m_hasPattern = false;
};

} // namespace rpt
