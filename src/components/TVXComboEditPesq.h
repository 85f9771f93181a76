#pragma once

#include "components/TVXConfigPesq.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <QDialog>
#include <QTableView>
#include "platform/db/ClientDataSet.h"
class TCRSQLConnection;
class TDataFieldLink;

// The lookup edit: an edit with a search button (also Alt+Down) that opens the
// search window registered for its kind of code and writes the chosen code
// back; it may hold one code or a comma-separated list, accept only digits,
// show the typed code's description in another edit and check, on leaving it
// for another control of its window, that the code exists. Codes typed by the user reach the database as bound
// parameters only; table and column names come from the edit's own settings.
class TVXComboEditPesqBase : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QObject *SqlConnection READ SqlConnectionObject WRITE setSqlConnectionObject)
public:
    ~TVXComboEditPesqBase() override;

    TVXTabelaPesquisa Tabelas = tpCliente;
    const QString &CodigoTabela() const { return m_codigoTabela; }
    void setCodigoTabela(const QString &codigo);
    QString CodigoProdutos;
    bool PermitirApenasUmCodigo = false;
    TCRSQLConnection *SqlConnection() const { return m_conexao; }
    void setSqlConnection(TCRSQLConnection *conexao) { m_conexao = conexao; }
    TCRSQLConnection *Descricao_SqlConnection() const { return m_conexao; }
    void setDescricao_SqlConnection(TCRSQLConnection *conexao) { m_conexao = conexao; }
    QObject *SqlConnectionObject() const;
    void setSqlConnectionObject(QObject *conexao);
    TVXConfigPesq *ConfigPesquisa = nullptr;
    bool PermitirApenasNumeros = false;
    bool Descricao_Ativar = false;
    QString Descricao_Tabela;
    QString Descricao_CampoPesquisa;
    QString Descricao_CampoRetorno;
    QLineEdit *Descricao_Edit = nullptr;
    bool Descricao_ValidarCodigo = false;

    // Code the generic finder is told for a kind ("" when it has none).
    static QString CodigoFinder(TVXTabelaPesquisa tipo);

    void AbrirPesquisa();
    void RecuperarCodigo();
    bool CodigoJaInformado(const QString &codigo) const;
    // The codes as quoted SQL literals for an "in" list ('12', '15'); quotes
    // inside a code are doubled.
    QString CodigosSQL() const;
    virtual void BuscarDescricao();
    // True when the code exists (or there is nothing to check).
    bool ValidarCodigo();

    // The window of the last search (kept until the edit goes).
    QDialog *UltimaPesquisa() const { return m_ultima; }

Q_SIGNALS:
    // A search window is about to be shown modally (tests answer it).
    void pesquisaAberta(QDialog *janela);

protected:
    explicit TVXComboEditPesqBase(QWidget *parent);
    // Index and code of the general table, per enumeration of the descendant.
    virtual const QStringList &CodigosTabelas() const = 0;
    int m_tabelaGeral = 0;
    void setTabelaGeral(int valor);

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Runs the description query; returns false when the configuration is
    // incomplete (already reported).
    bool ConsultarDescricao(QString &descricao);
    void ProcurarDescricao();

private:
    QString Consulta(const QString &colunas, bool comProdutos) const;
    void PrepararJanela(QDialog *janela) const;
    QStringList Itens() const;

    TCRSQLConnection *m_conexao = nullptr;
    QString m_codigoTabela;
    QPointer<QDialog> m_ultima;
    QPointer<QTableView> m_grade;
    QPointer<TClientDataSet> m_dataSetGrade;
    QString m_campoChave;
};

class TVXComboEditPesq : public TVXComboEditPesqBase {
    Q_OBJECT
public:
    enum TVXListaTabelas {
        ltNenhumaTabela,
        ltAliqPorEstado,
        ltBanco,
        ltCadastroDeFacas,
        ltCentroDeCusto,
        ltClassificacaoFiscal,
        ltColecao,
        ltComponenteFichaTecnica,
        ltCondicoesPagamento,
        ltCodReferencia,
        ltCores,
        ltDefeito,
        ltDefinicaoTamanho,
        ltDepartamentos,
        ltEmbalagem,
        ltFavorecidos,
        ltGradePadrao,
        ltGrauDificuldade,
        ltGrupoDeCliente,
        ltGrupoMPrimaInventario,
        ltGrupoMPrima,
        ltGrupoProduto,
        lbHistoricoDespesas,
        ltIndice,
        ltLinhaDeProduto,
        ltMarca,
        ltMotivoCancelamentoPedido,
        ltMotivoAbatimento,
        ltMotivoDevolucaoAutorizados,
        ltNaturezaDeOperacao,
        ltNumeroTamanho,
        ltOcorrenciasDoRetorno,
        ltPais,
        ltPlanoDeContaContabilAuxiliar,
        ltPrevisaoEntregaPedido,
        ltPrioridadePedido,
        ltRegiao,
        ltSetores,
        ltSetoresFicha,
        ltSituacaoDocto,
        ltSolucaoConcertosDev,
        ltSubRegiao,
        ltSubGrupoMPrima,
        ltTabelaDeOperacoesProducao,
        ltTabelaDePrazos,
        ltTamanhoExportacao,
        ltTamanhoCaixas,
        ltTipoCCCliente,
        ltTipoCCFornecedor,
        ltTipoCCRepresentante,
        ltTipoContaCorrenteRepres,
        ltTipoDeBaixaIntegrada,
        ltTipoCliente,
        ltTipoCobranca,
        ltTipoDeContato,
        ltTipoDeDobra,
        ltTipoDeDuplicata,
        ltTipoDeEmbalagemDeCaixaColetiva,
        ltTipoDeEmbalagemDeCaixaUnit,
        ltTipoDeEndereco,
        ltTipoDeFornecedor,
        ltTipoDeFrete,
        ltTipoDeMateriaPrima,
        ltTipoDeMoeda,
        ltTipoDeOcorrenciaCartaCorrecao,
        ltTipoDePadronizacao,
        ltTipoDePedidoVenda,
        ltTipoDeRepresentante,
        ltTipoDeServicoExterno,
        ltTipoEspecieDocto,
        ltTipoFiscalItem,
        ltTipoLancamentoBancario,
        ltTipoMovtoEstoque,
        ltTipoPedCompra,
        ltTipoTabelaDePrecos,
        ltTributacaoIcms,
        ltUnidadeMedida,
        ltVarianteLogisticaDun14,
        ltEquipamentoFaca,
        ltTipoRetrabalho,
        ltMotivoEntSaiMp,
        ltFranqueadoCli,
        ltTipoClassifTitulo,
        ltTipoSola,
        ltMotivoDevolCheque,
        ltClassificacaoCliente,
        ltRedeSocial,
        ltCategoria,
        ltSubGrupoProduto,
        ltGrupoCodContabil,
        ltTipoFichaFacaCorte,
        ltEmLinhaProduto
    };
    Q_ENUM(TVXListaTabelas)

    explicit TVXComboEditPesq(QWidget *parent = nullptr);

    TVXListaTabelas TabelasGerais() const { return TVXListaTabelas(m_tabelaGeral); }
    void setTabelasGerais(TVXListaTabelas valor) { setTabelaGeral(valor); }
    static const QStringList &Codigos();

protected:
    const QStringList &CodigosTabelas() const override { return Codigos(); }
};

// The data-aware twin: bound to a dataset field, one code by default, and its
// description may go to a data-aware edit instead (Descricao_DBEdit).
class TVXDBComboEditPesq : public TVXComboEditPesqBase {
    Q_OBJECT
public:
    enum TVXListaTabelas {
        ltNenhumaTabela,
        ltAliqPorEstado,
        ltBanco,
        ltCadastroDeFacas,
        ltCentroDeCusto,
        ltClassificacaoFiscal,
        ltColecao,
        ltComponenteFichaTecnica,
        ltCondicoesPagamento,
        ltCodReferencia,
        ltCores,
        ltDefeito,
        ltDefinicaoTamanho,
        ltDepartamentos,
        ltEmbalagem,
        ltFavorecidos,
        ltGradePadrao,
        ltFuncionarios,
        ltGrauDificuldade,
        ltGrupoDeCliente,
        ltGrupoMPrimaInventario,
        ltGrupoMPrima,
        ltGrupoProduto,
        lbHistoricoDespesas,
        ltIndice,
        ltLinhaDeProduto,
        ltMarca,
        ltMotivoCancelamentoPedido,
        ltMotivoAbatimento,
        ltMotivoDevolucaoAutorizados,
        ltNaturezaDeOperacao,
        ltNumeroTamanho,
        ltOcorrenciasDoRetorno,
        ltPais,
        ltPlanoDeContaContabilAuxiliar,
        ltPrevisaoEntregaPedido,
        ltPrioridadePedido,
        ltRegiao,
        ltSetores,
        ltSetoresFicha,
        ltSituacaoDocto,
        ltSolucaoConcertosDev,
        ltSubRegiao,
        ltSubGrupoMPrima,
        ltTabelaDeOperacoesProducao,
        ltTabelaDePrazos,
        ltTamanhoExportacao,
        ltTamanhoCaixas,
        ltTipoCCCliente,
        ltTipoCCFornecedor,
        ltTipoCCRepresentante,
        ltTipoContaCorrenteRepres,
        ltTipoDeBaixaIntegrada,
        ltTipoCliente,
        ltTipoCobranca,
        ltTipoDeContato,
        ltTipoDeDobra,
        ltTipoDeDuplicata,
        ltTipoDeEmbalagemDeCaixaColetiva,
        ltTipoDeEmbalagemDeCaixaUnit,
        ltTipoDeEndereco,
        ltTipoDeFornecedor,
        ltTipoDeFrete,
        ltTipoDeMateriaPrima,
        ltTipoDeMoeda,
        ltTipoDeOcorrenciaCartaCorrecao,
        ltTipoDePadronizacao,
        ltTipoDePedidoVenda,
        ltTipoDeRepresentante,
        ltTipoDeServicoExterno,
        ltTipoEspecieDocto,
        ltTipoFiscalItem,
        ltTipoLancamentoBancario,
        ltTipoMovtoEstoque,
        ltTipoPedCompra,
        ltTipoTabelaDePrecos,
        ltTributacaoIcms,
        ltUnidadeMedida,
        ltVarianteLogisticaDun14,
        ltEquipamentoFaca,
        ltTipoRetrabalho,
        ltMotivoEntSaiMp,
        ltFranqueadoCli,
        ltTipoClassifTitulo,
        ltTipoSola,
        ltEmLinhaProduto
    };
    Q_ENUM(TVXListaTabelas)

    explicit TVXDBComboEditPesq(QWidget *parent = nullptr);

    TVXListaTabelas TabelasGerais() const { return TVXListaTabelas(m_tabelaGeral); }
    void setTabelasGerais(TVXListaTabelas valor) { setTabelaGeral(valor); }
    static const QStringList &Codigos();

    // A data-aware description target: an edit with a TDataFieldLink.
    QLineEdit *Descricao_DBEdit = nullptr;
    TDataFieldLink *DataLink() const { return m_link; }
    void BuscarDescricao() override;

protected:
    const QStringList &CodigosTabelas() const override { return Codigos(); }

private:
    void Descrever(const QString &descricao);
    TDataFieldLink *m_link;
};
