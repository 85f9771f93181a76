/*
 * Wires a TVXSQLQuery and a TDataSetProvider, both children of the dataset, as its default data
 * source. It re-applies key flags around opening and raises OnStateChanged after edit, insert,
 * post and cancel.
 */
#include "dbaccess/VXClientDataSet.h"

#include "platform/core/Exception.h"

TVXClientDataSet::TVXClientDataSet(QObject *owner)
    : TClientDataSet(owner), m_query(new TVXSQLQuery(this)), m_provider(new TDataSetProvider(this))
{
    m_provider->setObjectName(QStringLiteral("internal"));
    m_provider->setDataSet(m_query);
    // The provider's name and ProviderName must agree with usesInternalProvider, which compares
    // them ignoring case.
    setProviderName(QStringLiteral("internal"));
    setProvider(m_provider);
}

void TVXClientDataSet::setSQL(const QStringList &text)
{
    m_query->setSQL(text);
    FetchParams();
}

void TVXClientDataSet::setCriteria(const TCriteria &criteria)
{
    m_query->setCriteria(criteria);
    // Placeholders in the new conditions are added to StringParams, and parameters already there
    // are kept.
    m_query->UpdateStringParams();
}

void TVXClientDataSet::setKeyFields(const QStringList &names)
{
    m_keyFields = names;
    AplicarKeyFields();
}

void TVXClientDataSet::AplicarKeyFields()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TDataField *f = Fields(i);
        // Names match whole and ignoring case; a key field gets pfInKey alone, without pfInUpdate.
        f->ProviderFlags = m_keyFields.contains(f->FieldName(), Qt::CaseInsensitive) ? TProviderFlags(pfInKey)
                                                                                      : TProviderFlags(pfInUpdate);
    }
}

bool TVXClientDataSet::usesInternalProvider() const
{
    return ProviderName().toLower() == QLatin1String("internal");
}

void TVXClientDataSet::DoBeforeOpen()
{
    AplicarKeyFields();
    if (usesInternalProvider()) {
        // The connection is checked only while the provider is the internal one; any other
        // provider opens without this test.
        if (!m_query->SQLConnection)
            throw Exception(QStringLiteral("É necessário preencher a propriedade SQLConnection para utilizar o provider interno."));
        // The provider is reattached on every open, so the internal query is the source again even
        // if setProvider was given something else.
        m_provider->setDataSet(m_query);
        setProvider(m_provider);
    }
    TClientDataSet::DoBeforeOpen();
}

void TVXClientDataSet::DoAfterOpen()
{
    // Fields are made while opening: they take the key settings at once.
    AplicarKeyFields();
    TClientDataSet::DoAfterOpen();
}

int TVXClientDataSet::ApplyUpdates(int maxErrors)
{
    try {
        return TClientDataSet::ApplyUpdates(maxErrors);
    } catch (const Exception &e) {
        // Any Exception raised while applying comes back as a plain Exception with the same
        // message; other exception types pass through untouched.
        throw Exception(e.message());
    }
}

void TVXClientDataSet::stateChanged()
{
    if (OnStateChanged)
        OnStateChanged(this);
}

void TVXClientDataSet::DoAfterEdit()
{
    // The base handler runs first, so OnStateChanged sees the new state; a null handler is
    // skipped.
    TClientDataSet::DoAfterEdit();
    stateChanged();
}

void TVXClientDataSet::DoAfterInsert()
{
    TClientDataSet::DoAfterInsert();
    stateChanged();
}

void TVXClientDataSet::DoAfterPost()
{
    TClientDataSet::DoAfterPost();
    stateChanged();
}

void TVXClientDataSet::DoAfterCancel()
{
    TClientDataSet::DoAfterCancel();
    stateChanged();
}
