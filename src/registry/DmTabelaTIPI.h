#pragma once

#include "dbaccess/VXClientDataSet.h"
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

    void DataModuleCreate();
    void AtualizarSecoes();
    void AbrirItens(const QString &secao);
    // Starts the downloads; the imports follow their completion, then the
    // display is finished and freed (it belongs to the module from here).
    void AtualizarTabela(TProgresso *progresso);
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
    TVXDownloadList *dwTabelaTipi;
    HttpClient Conexao;

Q_SIGNALS:
    // The refresh's imports are done (or failed: the error was shown).
    void AtualizacaoConcluida();

private:
    void dwTabelaTipiProgress();
    void dwTabelaTipiDownloadComplete();
    void AplicarItens();

    QString m_appKey;
    QString m_appSecret;
    QPointer<TProgresso> m_progresso;
    int m_contador = 0;
};
