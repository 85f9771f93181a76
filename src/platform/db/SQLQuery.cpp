#include "platform/db/SQLQuery.h"

#include "platform/core/Exception.h"
#include "platform/db/ParamTypeCheck.h"
#include "platform/db/SQLConnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

TSQLQuery::TSQLQuery(QObject *owner) : QObject(owner) {}

TSQLQuery::~TSQLQuery() = default;

void TSQLQuery::syncParams()
{
    const QString text = SQL.join(QLatin1Char('\n'));
    if (text == m_parsedFrom && !m_parsed.text.isNull())
        return;
    m_parsed = parseNamedParameters(text);
    m_parsedFrom = text;
    m_params.rebuild(m_parsed.names);
}

TParams &TSQLQuery::Params()
{
    syncParams();
    return m_params;
}

TParam &TSQLQuery::ParamByName(const QString &name)
{
    syncParams();
    if (TParam *p = m_params.FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("%1: Parâmetro '%2' não encontrado").arg(objectName(), name));
}

template <typename Work> void TSQLQuery::run(bool select, Work work)
{
    if (!SQLConnection)
        throw EDatabaseError(QStringLiteral("%1: a propriedade SQLConnection não foi informada.").arg(objectName()));
    syncParams();
    for (int attempt = 0;; ++attempt) {
        const bool wasOpen = SQLConnection->Connected();
        QSqlQuery q(SQLConnection->database());
        q.setForwardOnly(true);
        bool ok = q.prepare(m_parsed.text);
        if (ok) {
            QVector<QVariant> values;
            values.reserve(m_parsed.occurrences.size());
            for (const QString &name : std::as_const(m_parsed.occurrences))
                values << m_params.FindParam(name)->Value();
            if (!checkParamTypes(q, m_parsed.occurrences, values) && select && EmptyOnOversizedText) {
                m_record = q.record();
                m_rows.clear();
                return;
            }
            for (const QVariant &v : std::as_const(values))
                q.addBindValue(v);
            ok = q.exec();
        }
        if (ok && work(q))
            return;
        const QSqlError error = q.lastError();
        q = QSqlQuery();
        // A select that meets a handle left dead by a server restart is simply
        // run again on a fresh connection; writes are never repeated.
        if (select && attempt == 0 && wasOpen && TCRSQLConnection::isConnectionLost(error)) {
            SQLConnection->Close();
            continue;
        }
        SQLConnection->raiseError(error);
    }
}

void TSQLQuery::Open()
{
    Close();
    DoBeforeOpen();
    run(true, [this](QSqlQuery &q) {
        m_record = q.record();
        const int columns = m_record.count();
        QVector<QVector<QVariant>> rows;
        while (q.next()) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = q.value(c);
            rows << std::move(row);
        }
        if (q.lastError().isValid())
            return false;
        m_rows = std::move(rows);
        return true;
    });
    m_row = 0;
    m_active = true;
}

void TSQLQuery::Close()
{
    m_active = false;
    m_rows.clear();
    m_row = 0;
}

int TSQLQuery::ExecSQL()
{
    Close();
    int affected = 0;
    run(false, [&affected](QSqlQuery &q) {
        affected = q.numRowsAffected();
        return true;
    });
    return affected;
}

void TSQLQuery::Next()
{
    if (m_row < m_rows.size())
        ++m_row;
}

TField TSQLQuery::Fields(int index) const
{
    if (!m_active || m_row >= m_rows.size() || index < 0 || index >= m_record.count())
        throw EDatabaseError(QStringLiteral("%1: nenhum registro corrente").arg(objectName()));
    return TField(m_record.fieldName(index), m_rows[m_row][index]);
}

TField TSQLQuery::FieldByName(const QString &name) const
{
    const int index = m_record.indexOf(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), name));
    return Fields(index);
}

QVector<QVector<QVariant>> TSQLQuery::takeRows()
{
    QVector<QVector<QVariant>> rows = std::move(m_rows);
    m_rows.clear();
    m_row = 0;
    return rows;
}
