#pragma once

#include "platform/core/Exception.h"
#include "session/Configuracao.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TClientDataSet;
class TCRSQLConnection;
class TSQLQuery;
class TZPXConnection;
class TdmAcesso;

// Raised when the session cannot be created (no database configured).
class ESistemaError : public Exception {
public:
    using Exception::Exception;
};

// The one session of the process: settings, database locations and
// password, the database connections, the shared data modules, and the
// services every window asks for.
class TSistema : public QObject {
    Q_OBJECT
public:
    TSistema();
    ~TSistema() override;

    // Current user: this program has no login, so it stays empty.
    QString Usuario;
    QString CodEmpresa;
    QPointer<QWidget> FormPrincipal;
    QPointer<QWidget> FormAtivo;

    QString Banco;
    QString VersaoFirebird;
    // Connection parameters from [Banco] Charset, CodePageLegado and
    // TimeoutConexao, only those the file sets (the connection's own
    // defaults: UTF8, WIN1252 for text in character set NONE, 10 s).
    QStringList OpcoesConexao;
    QString Chave;
    QString Senha;
    QString PathDB;
    QString PathDBLido; // [Paths] DB exactly as read from the file
    QString PathDBFabrica;
    QString PathDBCEP;
    QString PathDBCatalogo;
    QString PathDBXML;
    QString PathDBCons;
    int LinhasObs = 0;
    int CaracteresLinhaObs = 0;
    int DiasDup = 0;
    int DiasDeAteDup = 0;
    QStringList TiposNSai;
    QStringList BloqueioCliente;
    QStringList SituacaoItemPedidoVenda;
    // Every value of the settings file, by section and key.
    TConfiguracao Configuracao;

    // Caches of the session services.
    QString MascaraContaContabil;
    QString SiglaRep;

    TCRSQLConnection *ConexaoDB = nullptr;
    TCRSQLConnection *ConexaoCons = nullptr;
    TCRSQLConnection *ConexaoCEP = nullptr;
    TCRSQLConnection *ConexaoFabrica = nullptr;
    TCRSQLConnection *ConexaoCatalogo = nullptr;
    TCRSQLConnection *ConexaoXML = nullptr;
    TZPXConnection *ConexaoServidor = nullptr;

    QObject *dmIBCadastros = nullptr;
    QObject *dmIBTipos = nullptr;
    QObject *dmIBProducao = nullptr;
    QObject *dmIBFinanceiro = nullptr;
    TdmAcesso *dmIbAcesso = nullptr;
    QObject *dmIBTProd = nullptr;
    QObject *dmIBFatur = nullptr;

    void CriarConexoes();
    void ConfigurarConexoes();
    void ConfigurarConexaoDevart(TCRSQLConnection *conexao, const QString &local, const QString &senha);
    void CriarDataModules();

    // Give the data components of a window or data module the main connection.
    void ConectarComponentes(QObject *formulario);
    void ConectarFormulario(QObject *formulario);
    void ConectarDataModule(QObject *modulo);

    // Client dataset helpers: record count (0 when absent or closed), fill
    // from a statement on the main connection, key fields from a list.
    static int QtdeRegistros(TClientDataSet *dataSet);
    void AbrirClientDataSet(TClientDataSet *dataSet, const QString &sql);
    static void DefinirChave(TClientDataSet *dataSet, const QString &chaves);

    QString LerParametro(const QString &grupo, const QString &param);
    int LerParametroInteiro(const QString &grupo, const QString &param);
    void GravarParametro(const QString &grupo, const QString &param, const QString &valor);

    // Branches the current user may work with (empty: no restriction).
    QStringList FiliaisUsuario();

    static double Arredondar(int decimais, double valor);
    QDateTime DataHoraServidor();
    QString VersaoMotor();
    static void SomenteNumeros(QChar &tecla);
    void Alerta(const QString &texto);
    void Erro(const QString &texto);

    // Factory used by CriarDataModules for the access-control module; the
    // default makes the database-backed module (TdmIbAcesso).
    static std::function<TdmAcesso *(QObject *)> &FabricaAcesso();

    // ---- Further session services (SistemaServicos.cpp): amount in words,
    //      account codes, group permissions, cached look-ups, SQL traces.

    // Codes of the current user's groups joined by "-", in ascending text
    // order (empty in this program, which has no login).
    QString GruposUsuario;

    // The amount in Portuguese words; mode "M" adds Reais/Centavos. The
    // text begins with a blank and is not trimmed. Negative amounts and
    // amounts of 10^18 or more raise EConvertError.
    static QString Extenso(const QString &modo, double valor);
    // The account-code mask (pairs of digits, one per segment), cached.
    QString FormatoContaContabil();
    QString FormatarContaContabil(const QString &conta);
    static QString FormatarContaContabil(const QString &conta, const QString &mascara);
    bool UsuarioNoGrupo(const QString &grupo);
    // The company's representative abbreviation, read once per run.
    QString SiglaRepresentante();
    bool FornecedorSincronizado(int fornecedor);
    int QtdeNumerosGrade();
    // A settings-file value, "ERRO" when missing.
    QString LerIni(const QString &secao, const QString &chave);
    // Writes the query's text to the SQL folder beside the executable, tidies
    // the text in place and writes the tidied text with its parameters.
    void SalvarSQL(TSQLQuery *query);

private:
    void LerOpcoesConexao(const IniFile &ini);
    void LerSenha(const IniFile &ini);
    void ExpandirMono();
    QObject *m_dono;
};

// The session, created on first use. A failed creation is retried on the
// next call.
TSistema *Sistema();
// Whether the session exists (without trying to create it).
bool SistemaCriado();
// Ends the session (the program's exit and tests).
void LiberarSistema();

// Expands "MONO:name" to the bdados folder beside the executable.
QString ExpandirCaminhoMono(const QString &caminho);

// Password of a CHAVE selector, from Chaves.ini beside the executable;
// "1" falls back to the engine's factory default.
QString SenhaDaChave(const QString &chave);
