#pragma once

#include "TestFolder.h"

#include <QStringList>

// A program folder with its settings and a fresh database, the session
// connected to it and message boxes recorded. PARAM keeps a journal of
// every row written (PARAM_ESCRITAS), so that rewrites of an unchanged
// value can be seen.
class ParamsFixture {
public:
    explicit ParamsFixture(const QStringList &extraData = {});
    ~ParamsFixture();

    // Stores a value (a null QString stores NULL) and clears the journal of
    // writes, so that only what the code under test writes is counted.
    void gravar(const QString &grupo, const QString &nome, const QString &valor) const;
    // The stored value, "<sem linha>" when the row is missing, "<nulo>" for NULL.
    QString valor(const QString &grupo, const QString &nome) const;
    // Audit entries in order, as "CHAVE|ARQ|CAMPO|USUARIO|VRANT|VRATU".
    QStringList auditoria() const;
    // How many times the row was inserted or updated.
    int escritas(const QString &grupo, const QString &nome) const;

    TestFolder folder;
    QString db;
};
