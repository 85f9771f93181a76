#pragma once

#include "dbaccess/Criteria.h"
#include "dbaccess/StringParams.h"
#include "platform/db/SQLQuery.h"

// A query whose statement is assembled from a base text, [NAME] text
// parameters and named optional conditions placed in its WHERE clause.
// SQL() is the base text; the inherited TSQLQuery::SQL is the statement
// actually run, written only by BuildSQL.
//
// The text parameters are pasted into the statement as they are: they are
// for pieces of SQL chosen by the program. Values typed by a user belong in
// ":NAME" parameters (Params / ParamByName), which travel apart from the text.
class TVXSQLQuery : public TSQLQuery {
    Q_OBJECT
public:
    explicit TVXSQLQuery(QObject *owner = nullptr);

    const QStringList &SQL() const { return m_baseText; }
    void setSQL(const QStringList &text);
    TCriteria &Criteria() { return m_criteria; }
    void setCriteria(const TCriteria &criteria);
    TStringParams &StringParams() { return m_stringParams; }
    TCriterionItem *CriterionByName(const QString &name) const { return m_criteria.CriterionByName(name); }

    void UpdateStringParams();
    void BuildSQL();
    // The statement of the last BuildSQL, lines joined by CR LF.
    QString ExecutedSQL() const { return TSQLQuery::SQL.join(QStringLiteral("\r\n")); }
    // After the query's settings were read from a stored layout.
    void Loaded();

protected:
    void DoBeforeOpen() override;

private:
    void scan(const QString &text);

    QStringList m_baseText;
    TCriteria m_criteria;
    TStringParams m_stringParams;
};
