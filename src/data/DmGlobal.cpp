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

TDmGlobal *DmGlobal = nullptr;

namespace {

// Fields of the dataset's current order, in field order.
QStringList camposDoIndiceAtual(TClientDataSet *dataSet)
{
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
    sqlCampoChavePrimaria->SQL << QStringLiteral("select idx.RDB$FIELD_NAME NOME_CAMPO")
                               << QStringLiteral("from RDB$RELATION_CONSTRAINTS tc")
                               << QStringLiteral("join RDB$INDEX_SEGMENTS idx on (idx.RDB$INDEX_NAME = tc.RDB$INDEX_NAME)")
                               << QStringLiteral("where tc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")
                               << QStringLiteral("and tc.RDB$RELATION_NAME = :NOME_TABELA")
                               << QStringLiteral("order by idx.RDB$FIELD_POSITION");
}

TDmGlobal::~TDmGlobal()
{
    if (DmGlobal == this)
        DmGlobal = nullptr;
}

void TDmGlobal::DataModuleCreate()
{
    if (DmGlobal)
        Sistema()->ConectarDataModule(DmGlobal);
    ConfigurarPesquisas();
}

void TDmGlobal::ConfigurarPesquisas()
{
    // The registry is filled by the lookup kinds' search windows; none is
    // registered yet.
}

// The module is bound while the session starts, before the main window has
// created the connections; a component found unbound later is bound then.
void TDmGlobal::garantirConexao()
{
    if (!stpGravarLog->SQLConnection || !sqlCampoChavePrimaria->SQLConnection)
        Sistema()->ConectarDataModule(this);
}

void TDmGlobal::CamposChavePrimaria(const QString &tabela, QStringList &lista)
{
    garantirConexao();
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
    ExecutarGravarLog(stpGravarLog, CortarLog(chave, LimitesLog::Chave), CortarLog(tabela, LimitesLog::Tabela),
                      CortarLog(campo, LimitesLog::Campo), CortarLog(sistema->Usuario, LimitesLog::Usuario),
                      sistema->DataHoraServidor(), CortarLog(valorAnterior, LimitesLog::Valor),
                      CortarLog(valorAtual, LimitesLog::Valor));
}

void TDmGlobal::GravarLogDataSet(const QString &tabela, TClientDataSet *dataSet)
{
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
    CamposChaveLog(dataSet, campos, tabela);
    TLogDataSet(*this, tabela, *alteracoes, campos).Gravar();
}

void TDmGlobal::CamposChaveLog(TClientDataSet *dataSet, QStringList &lista, const QString &tabela)
{
    const QStringList fixos = ChavesLog::CamposFixos(tabela.toUpper());
    if (!fixos.isEmpty()) {
        lista << fixos;
        return;
    }
    CamposChavePrimaria(tabela, lista);
    if (lista.isEmpty() && dataSet)
        lista << camposDoIndiceAtual(dataSet);
}

void TDmGlobal::RegistrarCampoLog(TListaCamposLog &lista, const QString &operacao, const TDataField *campo)
{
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
    slot.Alterado = false;
    slot.Inserido = false;
    slot.Excluido = false;
    if (operacao == QLatin1String("I")) {
        slot.Inserido = true;
    } else if (operacao == QLatin1String("E")) {
        slot.Excluido = true;
    } else if (campo) {
        const QString texto = campo->AsString();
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
    DmGlobal = new TDmGlobal(owner);
    // A failing creation handler is reported and the module still exists.
    ErrorDisplay::guarded([] { DmGlobal->DataModuleCreate(); });
    return DmGlobal;
}
