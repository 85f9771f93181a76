#pragma once

#include "session/Acesso.h"

class TCRSQLConnection;
class TClientDataSet;
class TDataSetProvider;
class TSQLQuery;
class TZPXConnection;

// The access-control module on the suite's access-control database: users,
// branch permissions, groups, per-user menu groups and options, and the
// login history. It owns the connections to that database (connLogin) and to
// the per-user database (connUser), configured from Parametros.ini or from
// the connection service.
class TdmIbAcesso : public TdmAcesso {
    Q_OBJECT
public:
    explicit TdmIbAcesso(QObject *owner = nullptr);
    ~TdmIbAcesso() override;

    // The module's own connection-service client; it stays offline unless a
    // host is given to it.
    static TZPXConnection &ServicoConexao();

    TCRSQLConnection *connLogin;
    TCRSQLConnection *connUser;

    TSQLQuery *sqlUsu;
    TDataSetProvider *dspUsu;
    TClientDataSet *cdsUsu;
    TSQLQuery *sqlFilialUsu;
    TDataSetProvider *dspFilialUsu;
    TClientDataSet *cdsFilialUsu;
    TSQLQuery *sqlCodGrupoUsuario;
    TSQLQuery *sqlGruposMenu;
    TDataSetProvider *dspGruposMenu;
    TClientDataSet *cdsGruposMenu;
    TSQLQuery *sqlOpcoesMenu;
    TDataSetProvider *dspOpcoesMenu;
    TClientDataSet *cdsOpcoesMenu;
    TSQLQuery *sqlOpcoesUsuario;
    TDataSetProvider *dspOpcoesUsuario;
    TSQLQuery *sqlTabExiste;
    TSQLQuery *sqlCampoExiste;
    TSQLQuery *sqlBdPrinc;
    TSQLQuery *sqlLogin;
    // Separate attachment that creates the LOGIN table.
    TCRSQLConnection *ibAcesso;

    void DataModuleCreate();
    void connLoginBeforeConnect(TCRSQLConnection *conexao);

    // Opens cdsUsu on the user's row.
    void LocalizarUsuario(const QString &usuario);

    bool TabelasMenuExistem() override;
    void IncluirGrupoMenu(const QString &grupo, const QString &usuario) override;
    void ExcluirGrupoMenu(const QString &grupo, const QString &usuario) override;
    void IncluirOpcaoMenu(const QString &grupo, const QString &usuario, const QString &opcao) override;
    void ExcluirOpcaoMenu(const QString &grupo, const QString &usuario, const QString &opcao) override;
    // dados receives a TDataPacket of (DESC_GRUPO, OPCAO_OP) rows.
    void OpcoesUsuario(const QString &usuario, QVariant &dados) override;
    void RegistrarLogin(const QString &usuario, const QString &privilegio, const QString &ip,
                        const QString &nomeComputador) override;
    bool SenhaBancoPrincipalDefinida() override;
    QStringList FiliaisUsuario(const QString &usuario) override;

private:
    TSQLQuery *novaQuery(const char *nome, const QStringList &sql);
    TDataSetProvider *novoProvider(const char *nome, TSQLQuery *query);
    TClientDataSet *novoClientDataSet(const char *nome, TDataSetProvider *provider);
    void configurarLegado(TCRSQLConnection *conexao, const QString &nome, const QString &local);
    bool TabelaExiste(const QString &tabela);
    bool CampoExiste(const QString &tabela, const QString &campo);
    void CriarTabelaLogin();
    void AbrirOpcaoMenu(const QString &grupo, const QString &usuario, const QString &opcao);
};
