#pragma once

#include "dbaccess/VXSQLQuery.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetProvider.h"

class TCRSQLConnection;

// A client dataset with its own criteria query and a provider named
// "internal" over it: a window sets only SQL, criteria and connection.
class TVXClientDataSet : public TClientDataSet {
    Q_OBJECT
public:
    explicit TVXClientDataSet(QObject *owner = nullptr);

    // Fired after edit, insert, post and cancel, once the state has changed.
    TDataSetNotifyEvent OnStateChanged;

    const QStringList &SQL() const { return m_query->SQL(); }
    void setSQL(const QStringList &text);
    TCRSQLConnection *SQLConnection() const { return m_query->SQLConnection; }
    void setSQLConnection(TCRSQLConnection *connection) { m_query->SQLConnection = connection; }
    TCriteria &Criteria() { return m_query->Criteria(); }
    void setCriteria(const TCriteria &criteria);
    TStringParams &StringParams() { return m_query->StringParams(); }
    const QStringList &KeyFields() const { return m_keyFields; }
    void setKeyFields(const QStringList &names);
    TDataSetProvider *InternalProvider() const { return m_provider; }
    TVXSQLQuery *InternalQuery() const { return m_query; }

    void BuildSQL() { m_query->BuildSQL(); }
    TCriterionItem *CriterionByName(const QString &name) const { return m_query->CriterionByName(name); }
    // Key fields get only pfInKey, every other field only pfInUpdate.
    void AplicarKeyFields();
    void Loaded() { m_query->UpdateStringParams(); }

    int ApplyUpdates(int maxErrors = 0) override;

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterEdit() override;
    void DoAfterInsert() override;
    void DoAfterPost() override;
    void DoAfterCancel() override;

private:
    bool usesInternalProvider() const;
    void stateChanged();

    QStringList m_keyFields;
    TVXSQLQuery *m_query;
    TDataSetProvider *m_provider;
};
