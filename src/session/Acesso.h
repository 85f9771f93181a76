#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// Access-control data module: users, branches, groups and menu permissions.
// The base does nothing; the database-backed module overrides the operations.
class TdmAcesso : public QObject {
    Q_OBJECT
public:
    explicit TdmAcesso(QObject *owner = nullptr) : QObject(owner) { setObjectName(QStringLiteral("dmAcesso")); }

    virtual bool TabelasMenuExistem() { return false; }
    virtual void IncluirGrupoMenu(const QString &, const QString &) {}
    virtual void ExcluirGrupoMenu(const QString &, const QString &) {}
    virtual void IncluirOpcaoMenu(const QString &, const QString &, const QString &) {}
    virtual void ExcluirOpcaoMenu(const QString &, const QString &, const QString &) {}
    virtual void OpcoesUsuario(const QString &, QVariant &) {}
    virtual void RegistrarLogin(const QString &, const QString &, const QString &, const QString &) {}
    virtual bool SenhaBancoPrincipalDefinida() { return false; }
    // Branch codes the user may work with, in the permission table's order.
    virtual QStringList FiliaisUsuario(const QString &) { return {}; }
};
