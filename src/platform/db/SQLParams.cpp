/*
 * Turns ":name" markers in SQL into "?" and records them, and holds parameters by name.
 * parseNamedParameters copies quoted text and comments unchanged, so a colon inside them is no
 * marker; TParams finds entries by name ignoring case, and rebuild lays them out anew for a new
 * list of names.
 */
#include "platform/db/SQLParams.h"

#include "platform/core/Exception.h"

void TParam::setValue(const QVariant &v)
{
    // String values go through setAsString; any other value is stored as it is.
    if (v.typeId() == QMetaType::QString)
        setAsString(v.toString());
    else
        m_value = v;
}

QString TParam::AsString() const
{
    // A null value gives a null string rather than the variant's own conversion.
    return m_value.isNull() ? QString() : m_value.toString();
}

static bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

ParsedStatement parseNamedParameters(const QString &sql)
{
    ParsedStatement out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // For example, 'it''s :x' stays whole with no marker; an unclosed quote is copied to the
        // end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // copy a quoted literal or identifier; doubled quotes stay inside it
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.text += sql.mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out.text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // The name starts with a letter or underscore and goes on with letters, digits, '_' or
        // '$'; ":1" and a colon after another colon, as in "a::b", stay as text.
        if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])
            && !(i > 0 && sql[i - 1] == QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // For example, "a = :ID or b = :id" gives the text "a = ? or b = ?", occurrences ID
            // and id, and names only ID.
            out.occurrences << name;
            bool known = false;
            for (const QString &existing : std::as_const(out.names))
                if (existing.compare(name, Qt::CaseInsensitive) == 0)
                    known = true;
            if (!known)
                out.names << name;
            out.text += QLatin1Char('?');
            i = j;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

TParam *TParams::FindParam(const QString &name)
{
    for (TParam &p : m_items)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TParam *TParams::FindParam(const QString &name) const
{
    // The const lookup reuses the non-const one; it changes nothing.
    return const_cast<TParams *>(this)->FindParam(name);
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

// Parameters come out in the order of names; a name already present keeps its value, new names get
// a fresh TParam, and old names not listed are dropped.
void TParams::rebuild(const QStringList &names)
{
    QVector<TParam> items;
    items.reserve(names.size());
    for (const QString &name : names) {
        TParam p(name);
        if (const TParam *old = FindParam(name))
            p.setValue(old->Value());
        items << p;
    }
    m_items = std::move(items);
}
