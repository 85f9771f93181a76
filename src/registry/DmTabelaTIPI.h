#pragma once

#include "dbaccess/VXClientDataSet.h"
#include "platform/core/Job.h"
#include "platform/db/SQLQuery.h"
#include "platform/net/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class TProgresso;
class TVXDownloadList;

// Data of the tax classification window: sections and items of TABELA_TIPI,
// item maintenance with its audit, the refresh from the maker's published
// files and, on the maker's workstations, the generation of the list file
// from the Omie ERP's public NCM service.
class TdmTabelaTIPI : public QObject {
    Q_OBJECT
public:
    static constexpr int LinhasPorLote = 500;

    explicit TdmTabelaTIPI(QObject *owner = nullptr);
    ~TdmTabelaTIPI() override;

    void DataModuleCreate();
    void AtualizarSecoes();
    void AbrirItens(const QString &secao);
    // Starts the refresh as a job of this module: the files are fetched on a
    // worker, then imported here, on the window's thread. The display belongs
    // to the module from here: it is finished and freed when the run ends,
    // fails or is cancelled. Refused while a refresh runs.
    Job *AtualizarTabela(TProgresso *progresso);
    bool AtualizacaoEmAndamento() const { return m_atualizacao != nullptr; }
    void ImportarListaNCM();
    void AtualizarUnidades();
    bool IncluirNCM(const QString &codigo, const QString &descricao, const QString &unidade);
    void ExcluirNCM();
    void GerarListaNCM(TProgresso *progresso);
    // One page of the Omie NCM list appended to lista; returns the page count.
    int BaixarPaginaNCM(int pagina, QStringList &lista);

    static QString PastaTabela();
    // The Omie service's address (settings, section API_NCM, key Host).
    static QString HostOmie();

    TSQLQuery *sqlAtuRegTabelaTipi;
    TSQLQuery *sqlUpdUnTrib;
    TVXClientDataSet *cdsSecao;
    TVXClientDataSet *cdsTabTipi;
    TClientDataSet *cdsTabNCM;
    // The published files: their address and where each is kept.
    TVXDownloadList *dwTabelaTipi;
    HttpClient Conexao;

Q_SIGNALS:
    // The refresh ended: imported, failed (the error was shown) or cancelled.
    void AtualizacaoConcluida();

private:
    void ImportarArquivos();
    void FimAtualizacao();
    void AplicarItens();
    bool NCMCadastrado(const QString &codigo) const;

    QString m_appKey;
    QString m_appSecret;
    QPointer<TProgresso> m_progresso;
    QPointer<Job> m_atualizacao;
};
