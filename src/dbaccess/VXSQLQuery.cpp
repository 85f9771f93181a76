#include "dbaccess/VXSQLQuery.h"

#include "platform/core/Exception.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The word WHERE between two acute accents marks where the criteria go.
const QString WhereMarker = QStringLiteral("\u00B4WHERE\u00B4");

// The statement being assembled, kept as one text so that breaks can be put
// anywhere and read back as lines.
class WorkText {
public:
    explicit WorkText(const QStringList &lines) : m_text(lines.join(CRLF)) {}

    const QString &text() const { return m_text; }
    // An empty text has no lines (not one empty line), so that a WHERE can
    // be appended after its last line.
    QStringList lines() const { return m_text.isEmpty() ? QStringList() : m_text.split(CRLF); }

    void replaceParams(const TStringParams &params)
    {
        for (int i = 0; i < params.Count(); ++i) {
            const TStringParam *p = params.Items(i);
            m_text.replace(QLatin1Char('[') + p->Name + QLatin1Char(']'), p->Value, Qt::CaseSensitive);
        }
    }

    // Starts a line at the first occurrence of the keyword, unless one starts there already.
    void breakBefore(const QString &keyword)
    {
        const qsizetype at = m_text.indexOf(keyword, 0, Qt::CaseSensitive);
        if (at <= 0 || m_text.mid(at - 2, 2) == CRLF)
            return;
        m_text.insert(at, CRLF);
    }

    // Index of the first line holding the word (ignoring case), -1 when none.
    int findLine(const QString &word) const
    {
        const QStringList all = lines();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].contains(word, Qt::CaseInsensitive))
                return i;
        return -1;
    }

    int lineCount() const { return int(lines().size()); }

    void insertLine(int index, const QString &line)
    {
        QStringList all = lines();
        all.insert(index, line);
        m_text = all.join(CRLF);
    }

    void replaceAll(const QString &from, const QString &to, Qt::CaseSensitivity cs)
    {
        m_text.replace(from, to, cs);
    }

private:
    QString m_text;
};

} // namespace

TVXSQLQuery::TVXSQLQuery(QObject *owner) : TSQLQuery(owner), m_criteria(this), m_stringParams(this) {}

void TVXSQLQuery::setSQL(const QStringList &text)
{
    m_stringParams.Clear();
    if (text != m_baseText) {
        Close();
        m_baseText = text;
    }
    UpdateStringParams();
}

void TVXSQLQuery::setCriteria(const TCriteria &criteria)
{
    m_criteria = criteria;
}

void TVXSQLQuery::Loaded()
{
    m_stringParams.Clear();
    UpdateStringParams();
}

void TVXSQLQuery::scan(const QString &text)
{
    qsizetype open = text.indexOf(QLatin1Char('['));
    while (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            return; // an unclosed "[" names nothing
        const QString name = text.mid(open + 1, close - open - 1);
        if (!m_stringParams.FindExact(name))
            m_stringParams.Add(name);
        open = text.indexOf(QLatin1Char('['), close + 1);
    }
}

void TVXSQLQuery::UpdateStringParams()
{
    scan(m_baseText.join(CRLF));
    for (int i = 0; i < m_criteria.Count(); ++i)
        scan(m_criteria.Items(i)->Criterion);
}

void TVXSQLQuery::BuildSQL()
{
    UpdateStringParams();
    std::vector<const TCriterionItem *> enabled;
    for (int i = 0; i < m_criteria.Count(); ++i)
        if (m_criteria.Items(i)->Enabled)
            enabled.push_back(m_criteria.Items(i));

    WorkText w(m_baseText);
    w.replaceParams(m_stringParams);
    if (!enabled.empty()) {
        w.breakBefore(QStringLiteral("GROUP BY"));
        w.breakBefore(QStringLiteral("ORDER BY"));
        int p;
        if (w.text().contains(WhereMarker, Qt::CaseSensitive)) {
            w.breakBefore(WhereMarker);
            p = w.findLine(WhereMarker) + 1;
            w.replaceAll(WhereMarker, QStringLiteral("WHERE"), Qt::CaseInsensitive);
        } else if (w.text().contains(QLatin1String("WHERE"), Qt::CaseSensitive)) {
            p = w.findLine(QStringLiteral("WHERE")) + 1;
        } else {
            int l = w.findLine(QStringLiteral("GROUP BY"));
            if (l < 0)
                l = w.findLine(QStringLiteral("ORDER BY"));
            if (l < 0)
                l = w.lineCount();
            w.insertLine(l, QStringLiteral("WHERE"));
            p = l + 1;
        }
        for (size_t i = 0; i < enabled.size(); ++i) {
            const bool last = i + 1 == enabled.size();
            w.insertLine(p++, QStringLiteral("       ") + enabled[i]->Criterion + (last ? QString() : QStringLiteral(" AND ")));
        }
        w.replaceParams(m_stringParams);
    }
    Close();
    TSQLQuery::SQL = w.lines();
}

void TVXSQLQuery::DoBeforeOpen()
{
    // A query with criteria runs the statement of its last BuildSQL.
    if (m_criteria.Count() == 0)
        BuildSQL();
    else if (TSQLQuery::SQL.join(QString()).trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: a instrução SQL ainda não foi montada (BuildSQL).").arg(objectName()));
}
