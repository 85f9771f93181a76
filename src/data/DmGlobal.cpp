/*
 * Builds the application-wide data module: the shared image list, the search registry filled from
 * a fixed table, the audit stored procedure and a catalogue query for primary-key fields. Single
 * audit entries go through GravarLog. GravarLogDataSet handles a dataset's pending changes,
 * choosing key fields through CamposChaveLog and handing the change records to TLogDataSet.
 * Methods that touch the database call garantirConexao first, so components still without a
 * connection are bound through the session. CriarDmGlobal sets the global pointer before the
 * creation handler runs, because that handler reads it.
 */
#include "data/DmGlobal.h"

#include "components/ImagensPadrao.h"
#include "components/TVXConfigPesq.h"
#include "components/TVXImageList.h"
#include "data/ChavesLog.h"
#include "data/GravaLog.h"
#include "data/LogDataSet.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"
#include "platform/ui/ErrorDisplay.h"
#include "session/Sistema.h"

#include <memory>

// Cleared by the destructor only while it still points at the instance being destroyed.
TDmGlobal *DmGlobal = nullptr;

namespace {

// Fields of the dataset's current order, in field order.
QStringList camposDoIndiceAtual(TClientDataSet *dataSet)
{
    // IndexFieldNames wins; only when it is empty is the named index definition looked up. Names
    // are split on ';' and compared case-insensitively, but the result keeps the dataset's field
    // order and spelling. For an index "C;A" over fields A, B and C, the result is A, C.
    QString nomes = dataSet->IndexFieldNames();
    if (nomes.isEmpty() && !dataSet->IndexName().isEmpty())
        if (const TIndexDef *def = dataSet->IndexDefs().Find(dataSet->IndexName()))
            nomes = def->Fields;
    QStringList doIndice;
    for (const QString &nome : nomes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        doIndice << nome.trimmed();
    QStringList campos;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const QString &nome = dataSet->Fields(i)->FieldName();
        if (doIndice.contains(nome, Qt::CaseInsensitive))
            campos << nome;
    }
    return campos;
}

} // namespace

TDmGlobal::TDmGlobal(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DmGlobal"));

    imPadrao = CriarImagensPadrao(this);

    vxConfigPesquisa = new TVXConfigPesq(this);
    vxConfigPesquisa->setObjectName(QStringLiteral("vxConfigPesquisa"));

    stpGravarLog = CriarStpGravarLog(this);

    sqlCampoChavePrimaria = new TSQLQuery(this);
    sqlCampoChavePrimaria->setObjectName(QStringLiteral("sqlCampoChavePrimaria"));
    // Lists the primary-key segments of :NOME_TABELA ordered by field position, so callers get the
    // fields in key order.
    sqlCampoChavePrimaria->SQL << QStringLiteral("select idx.RDB$FIELD_NAME NOME_CAMPO")
                               << QStringLiteral("from RDB$RELATION_CONSTRAINTS tc")
                               << QStringLiteral("join RDB$INDEX_SEGMENTS idx on (idx.RDB$INDEX_NAME = tc.RDB$INDEX_NAME)")
                               << QStringLiteral("where tc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")
                               << QStringLiteral("and tc.RDB$RELATION_NAME = :NOME_TABELA")
                               << QStringLiteral("order by idx.RDB$FIELD_POSITION");
}

TDmGlobal::~TDmGlobal()
{
    // A second instance being destroyed must not clear the pointer of the one still in use.
    if (DmGlobal == this)
        DmGlobal = nullptr;
}

void TDmGlobal::DataModuleCreate()
{
    // When the global pointer is still null, the binding is skipped here and garantirConexao binds
    // the module on first use. Searches are registered either way.
    if (DmGlobal)
        Sistema()->ConectarDataModule(DmGlobal);
    ConfigurarPesquisas();
}

void TDmGlobal::ConfigurarPesquisas()
{
    struct Registro {
        TVXTabelaPesquisa tipo;
        const char *janela;
        const char *campoChave;
        const char *grid;
    };
    // One entry per kind; the windows are named by class, and the program
    // registers the windows it has (a kind whose window is absent is
    // reported when a search opens).
    static const Registro registros[] = {
        {tpAcaoManut, "TfrmFind", "ID_MP", "dbgProcura"},
        {tpAcerto, "TfrmAcertoComissaoPesq", "ID_AC", "dbgAcerto"},
        {tpAgenciaBancaria, "TfrmPesquisaAgenciaBancaria", "ID_AB", "dbgPesquisa"},
        {tpCfop, "TfrmFind", "CFOP_CF", "dbgProcura"},
        {tpContas, "TfrmFind", "COD_CO", "dbgProcura"},
        {tpCidades, "TfrmFind", "NOME_CI", "dbgProcura"},
        {tpContaContabil, "TfrmFind", "COD_CC", "dbgProcura"},
        {tpCondicaoPagamento, "TfrmPrazoPagtoPesq", "COD_PP", "dbgPrazoPagto"},
        {tpCliente, "TfrmFindCliente", "COD_CL", "dbgProcura"},
        {tpFacas, "TfrmFind", "COD_FC", "dbgProcura"},
        {tpFormas, "TfrmFind", "DESC_TA", "dbgProcura"},
        {tpFornecedor, "TfrmPesqFornec", "CODIGO", "dbgConsulta"},
        {tpGerente, "TfrmPesquisaRepresentante", "COD_RE", "dbgConsulta"},
        {tpIdentificador, "TfrmFind", "IDENTIFICADOR_CL", "dbgProcura"},
        {tpMateriaPrima, "TfrmFindMP", "COD_MP", "dbgProcura"},
        {tpLote, "TfrmFind", "LOTE_PO", "dbgProcura"},
        {tpOcorrBanco, "TfrmFind", "COD_OC", "dbgProcura"},
        {tpPadronizacao, "TfrmPadronizPesq", "CODIGO_PA", "dbgPad"},
        {tpPedVenda, "TfrmConsPedVenda", "NUM_PV", "dbgPed"},
        {tpPreposto, "TfrmPesquisaRepresentante", "COD_RE", "dbgConsulta"},
        {tpProduto, "TfrmFindProd", "COD_PR", "dbgProcura"},
        {tpRepresentante, "TfrmPesquisaRepresentante", "COD_RE", "dbgConsulta"},
        {tpSetor, "TfrmFind", "COD_SE", "dbgProcura"},
        {tpTabelas, "TfrmPesquisa", "COD_TA", "dbgPesq"},
        {tpTerceirizado, "TfrmFindBanca", "COD_BA", "dbgProcura"},
        {tpTabelaPreco, "TfrmTabPrecosPesq", "COD_TP", "dbgTabPrecos"},
        {tpTransportadora, "TfrmPesqFornec", "CODIGO", "dbgConsulta"},
        {tpUF, "TfrmFind", "UF_UF", "dbgProcura"},
        {tpUsuario, "TfrmFind", "NOME_US", "dbgProcura"},
        {tpProdCli, "TfrmFindProd", "PRODCLI_PR", "dbgProcura"},
        {tpFornecedorSinc, "TfrmAltFornec", "FORNECEDOR_SF", "dbgSincFornec"},
        {tpTipoDoctoFiscal, "TfrmFind", "COD_TD", "dbgProcura"},
        {tpTipoTituloCred, "TfrmFind", "COD_TP", "dbgProcura"},
        {tpFilial, "TfrmFind", "COD_FI", "dbgProcura"},
        {tpPedVendaBloqueio, "TfrmFind", "COD_PB", "dbgProcura"},
        {tpPedCompra, "TfrmFindPedCompra", "NUM_PC", "dbgProcura"},
        {tpNCM, "TfrmCadTabelaTIPI", "CODIGO_TT", "dbgTabTipi"},
        {tpRepresPrepGerente, "TfrmPesquisaRepresentante", "COD_RE", "dbgConsulta"},
        {tpIdentifAtivo, "TfrmFind", "COD_IDENTIF_MA", "dbgProcura"},
        {tpIPCRegiao, "TfrmFind", "ID_RE", "dbgProcura"},
        {tpIPCMicroregiao, "TfrmFind", "ID_MI", "dbgProcura"},
        {tpIPCMesoregiao, "TfrmFind", "ID_ME", "dbgProcura"},
        {tpCodAjusteC197, "TfrmFind", "COD_AJ", "dbgProcura"},
        {tpPictograma, "TfrmFind", "ID_PI", "dbgProcura"},
        {tpMotoristas, "TfrmFind", "ID_MT", "dbgProcura"},
        {tpMunicipioIBGE, "TfrmConMunicipiosIBGE", "CODIGO_MU", "dbgMunicipios"},
        {tpPais, "TfrmFind", "COD_PA", "dbgProcura"},
        {tpOrigemPed, "TfrmFind", "COD_OR", "dbgProcura"},
        {tpAtivEconContPrev, "TfrmFind", "CODIGO_AE", "dbgProcura"},
        {tpIntegracao, "TfrmFind", "ID_IN", "dbgProcura"},
        {tpEquipamentoProducao, "TfrmFind", "ID_EP", "dbgProcura"},
        {tpParametroFaturLote, "TfrmFind", "ID_LP", "dbgProcura"},
        {tpFilialSerieFat, "TfrmFind", "ID_FF", "dbgProcura"},
        {tpDefeitos, "TfrmFind", "COD_DE", "dbgProcura"},
        {tpFornecTransp, "TfrmPesqFornec", "CODIGO", "dbgConsulta"},
        {tpContaContabAnalitica, "TfrmFind", "COD_CC", "dbgProcura"},
        {tpPerfilIntegrador, "TfrmFind", "ID_PI", "dbgProcura"},
        {tpCarteira, "TfrmFind", "CODIGO_CA", "dbgProcura"},
        {tpFuncionarios, "TfrmFind", "CODIGO_FU", "dbgProcura"},
    };
    // Each entry is registered in table order. Several kinds share one window and key field; for
    // example tpGerente, tpPreposto and tpRepresentante all use TfrmPesquisaRepresentante with
    // COD_RE.
    for (const Registro &r : registros)
        vxConfigPesquisa->Registrar(r.tipo, QString::fromLatin1(r.janela), QString::fromLatin1(r.campoChave),
                                    QString::fromLatin1(r.grid));
}

// The module is bound while the session starts, before the main window has
// created the connections; a component found unbound later is bound then.
void TDmGlobal::garantirConexao()
{
    // Either component lacking a connection is enough to bind the whole module again.
    if (!stpGravarLog->SQLConnection || !sqlCampoChavePrimaria->SQLConnection)
        Sistema()->ConectarDataModule(this);
}

void TDmGlobal::CamposChavePrimaria(const QString &tabela, QStringList &lista)
{
    garantirConexao();
    // The query is closed first so that reopening applies the new parameter. lista is appended to,
    // never cleared, and each name is trimmed of surrounding blanks.
    sqlCampoChavePrimaria->Close();
    sqlCampoChavePrimaria->ParamByName(QStringLiteral("NOME_TABELA")).setAsString(tabela);
    sqlCampoChavePrimaria->Open();
    for (sqlCampoChavePrimaria->First(); !sqlCampoChavePrimaria->Eof(); sqlCampoChavePrimaria->Next())
        lista << sqlCampoChavePrimaria->FieldByName(QStringLiteral("NOME_CAMPO")).AsString().trimmed();
    sqlCampoChavePrimaria->Close();
}

void TDmGlobal::GravarLog(const QString &chave, const QString &tabela, const QString &campo,
                          const QString &valorAnterior, const QString &valorAtual)
{
    garantirConexao();
    TSistema *sistema = Sistema();
    // Each text is cut to its column limit from LimitesLog before the procedure runs. The user
    // name and the server date-time are read from the session at the moment of the call.
    ExecutarGravarLog(stpGravarLog, CortarLog(chave, LimitesLog::Chave), CortarLog(tabela, LimitesLog::Tabela),
                      CortarLog(campo, LimitesLog::Campo), CortarLog(sistema->Usuario, LimitesLog::Usuario),
                      sistema->DataHoraServidor(), CortarLog(valorAnterior, LimitesLog::Valor),
                      CortarLog(valorAtual, LimitesLog::Valor));
}

void TDmGlobal::GravarLogDataSet(const QString &tabela, TClientDataSet *dataSet)
{
    // The changes are copied into a dataset owned by this call and freed on every return. A null
    // dataset, or a std::exception while reading Delta, ends the call before any entry is written.
    auto alteracoes = std::make_unique<TClientDataSet>();
    alteracoes->setObjectName(QStringLiteral("cdsAlteracoes"));
    try {
        if (!dataSet)
            return;
        alteracoes->setData(dataSet->Delta());
    } catch (const std::exception &) {
        // A dataset whose changes cannot be read has nothing to audit.
        return;
    }
    QStringList campos;
    // Key fields are chosen only after the changes were read successfully, so a failed read never
    // queries the catalogue.
    CamposChaveLog(dataSet, campos, tabela);
    TLogDataSet(*this, tabela, *alteracoes, campos).Gravar();
}

void TDmGlobal::CamposChaveLog(TClientDataSet *dataSet, QStringList &lista, const QString &tabela)
{
    // The fixed list is looked up by the upper-case name, and when one exists it replaces the
    // other sources entirely.
    const QStringList fixos = ChavesLog::CamposFixos(tabela.toUpper());
    if (!fixos.isEmpty()) {
        lista << fixos;
        return;
    }
    // The name goes to the catalogue unchanged, unlike the fixed-list lookup above.
    CamposChavePrimaria(tabela, lista);
    // The emptiness check covers the whole list, so entries the caller put in beforehand suppress
    // the index fallback. With a null dataset the list may end up empty.
    if (lista.isEmpty() && dataSet)
        lista << camposDoIndiceAtual(dataSet);
}

void TDmGlobal::RegistrarCampoLog(TListaCamposLog &lista, const QString &operacao, const TDataField *campo)
{
    // Finds the slot for the field: the first one with an empty name or, when campo is given, the
    // one with the same name. When none matches, an empty slot is appended, so the loop always
    // ends. With campo null, the first empty slot is taken and keeps its empty name.
    qsizetype i = 0;
    for (;; ++i) {
        if (i == lista.size())
            lista.append(TRegCamposLog());
        const QString &nome = lista[i].Campo;
        if (nome.isEmpty() || (campo && nome == campo->FieldName()))
            break;
    }
    TRegCamposLog &slot = lista[i];
    if (campo)
        slot.Campo = campo->FieldName();
    // The flags are reset on every call, so a reused slot carries only the flag set below.
    // ValorAnterior and ValorAtual keep whatever they held before.
    slot.Alterado = false;
    slot.Inserido = false;
    slot.Excluido = false;
    if (operacao == QLatin1String("I")) {
        slot.Inserido = true;
    } else if (operacao == QLatin1String("E")) {
        slot.Excluido = true;
    } else if (campo) {
        const QString texto = campo->AsString();
        // "U" stores the before-image, and any other operation with a field compares against it.
        // If the previous value was "abc" and the field now reads "abd", ValorAtual becomes "abd"
        // and Alterado is set. An equal text leaves Alterado false, and a null campo sets nothing.
        if (operacao == QLatin1String("U")) {
            slot.ValorAnterior = texto;
        } else if (texto != slot.ValorAnterior) {
            slot.ValorAtual = texto;
            slot.Alterado = true;
        }
    }
}

TDmGlobal *CriarDmGlobal(QObject *owner)
{
    // Assigned before DataModuleCreate, because that handler passes DmGlobal to the session.
    DmGlobal = new TDmGlobal(owner);
    // A failing creation handler is reported and the module still exists.
    ErrorDisplay::guarded([] { DmGlobal->DataModuleCreate(); });
    return DmGlobal;
}
