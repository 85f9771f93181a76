#include "platform/db/SQLStoredProc.h"

#include "platform/core/Exception.h"
#include "platform/db/SQLQuery.h"

#include <QRegularExpression>

namespace {

// Procedure names are written as they are when they are plain identifiers
// (upper-cased by the server); anything else is quoted so that it can only
// ever name a procedure.
QString procedureIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Markers of the positional form; each is a parameter of the query on its own,
// whatever the declared names look like.
QString markerName(int position)
{
    return QStringLiteral("P%1").arg(position + 1);
}

QString callText(const QString &procedure, int count, bool named)
{
    QStringList markers;
    for (int i = 0; i < count; ++i)
        markers << (named ? QLatin1Char(':') + markerName(i) : QStringLiteral("?"));
    QString text = QStringLiteral("execute procedure ") + procedureIdentifier(procedure);
    if (count > 0)
        text += QLatin1Char('(') + markers.join(QLatin1String(", ")) + QLatin1Char(')');
    return text;
}

} // namespace

TSQLStoredProc::TSQLStoredProc(QObject *owner) : QObject(owner) {}

TSQLStoredProc::~TSQLStoredProc() = default;

TParam &TSQLStoredProc::AddParam(const QString &name)
{
    if (m_params.FindParam(name))
        throw EDatabaseError(QStringLiteral("%1: Parâmetro '%2' já declarado").arg(objectName(), name));
    m_names << name;
    m_params.rebuild(m_names);
    return m_params.ParamByName(name);
}

TParam &TSQLStoredProc::ParamByName(const QString &name)
{
    if (TParam *p = m_params.FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("%1: Parâmetro '%2' não encontrado").arg(objectName(), name));
}

QString TSQLStoredProc::CommandText() const
{
    return callText(StoredProcName, m_params.Count(), false);
}

void TSQLStoredProc::ExecProc()
{
    if (StoredProcName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: a propriedade StoredProcName não foi informada.").arg(objectName()));
    TSQLQuery query;
    query.setObjectName(objectName());
    query.SQLConnection = SQLConnection;
    query.SQL << callText(StoredProcName, m_params.Count(), true);
    for (int i = 0; i < m_params.Count(); ++i)
        query.ParamByName(markerName(i)).setValue(m_params[i].Value());
    query.ExecSQL();
}
