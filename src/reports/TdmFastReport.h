#pragma once

#include "reports/FonteDadosRelatorio.h"
#include "reports/engine/Report.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;
class TClientDataSet;

// The report runner of a window: lists the layouts stored for it, lets the
// user choose one, loads it from the database, sets the standard variables,
// applies the stored sort order, shows the report and puts the window's
// dataset back as it was. It also opens a layout in the designer and stores
// it again, prints in jobs of records and exports for e-mail.
class TdmFastReport : public QObject {
    Q_OBJECT
public:
    // owner: the calling window (painting frozen while the runner works).
    explicit TdmFastReport(QWidget *owner);
    ~TdmFastReport() override;

    TClientDataSet *DataSetPrincipal() const { return m_dataSetPrincipal; }
    void setDataSetPrincipal(TClientDataSet *dataSet);

    QString Titulo;
    QString Formulario;
    int CodigoRelatorio = 0;
    QString RelatorioBase;
    QString NomeEmpresa;
    QString CodEmpresa;
    bool EmailPadrao = false;
    // Read for the PDF export; the platform's PDF writer always embeds the
    // fonts a document uses (it has no way to leave them out).
    bool EmbutirFontesPdf = false;
    bool PreviewProprio = false;
    QList<QPair<QString, QString>> VariaveisExtras;
    QString AssuntoEmail;
    bool ModoDesenho = false;
    QString Ordenacao;
    QString OrdenacaoInicial;
    QString ModoOrdenacao;

    // The sort order of one report dataset of the loaded layout
    // (REPORTS_ORDENACAO), with the dataset's own order before the run.
    struct TOrdemDataSet {
        QString FRX_USER_NAME_RO;
        QString ORDENACAO_RO;
        QString ORDEM_ORIG;
        QString INDEX_NAME_ORIG;
    };
    QList<TOrdemDataSet> cdsRepOrd;

    // A data source of the calling window disconnected from its dataset
    // while a layout runs with several datasets.
    struct TFonteDesligada {
        QString NOME_DATASOURCE;
        QString NOME_CLIENTDATASET;
        QString NOME_OWNER;
    };
    QList<TFonteDesligada> cdsListaDataSource;
    // Datasets whose details are report datasets of the window: they keep
    // their data sources during the run.
    QStringList ListaMestres;

    rpt::Report frxReport;
    TClientDataSet *cdsRepForm;

    void ImprimirRelatorio();
    void DesenharRelatorio(int codigo);
    // False when no layout has that code (or file name): the report keeps
    // its previous content. Throws when the stored layout cannot be read.
    bool CarregarRelatorio(rpt::Report &report, int codigo, const QString &nomeArquivo);
    void ImprimirEmLotes(int registrosPorLote);

    bool frxDesignerSaveReport(rpt::Report &report);
    // The layout's sort dialog, offered while a layout is designed to the
    // users allowed to change sort orders.
    void frxReportDblClickObject();
    bool AutorizadoOrdenar() const;
    QByteArray frxReportLoadTemplate(const QString &nomeArquivo);
    // Exports the prepared report to a PDF and an HTML file in the Email
    // folder and hands them to the e-mail window or the mail client.
    void ExportarEmail();

    QString cdsRepFormPADRAO_RPGetText(const QVariant &valor) const;

    // Prints the prepared report (the standard preview's print button);
    // paginaAtual is the page the preview shows (from 0), offered in the
    // print dialog.
    void Imprimir(int paginaAtual = -1);

    // Seams for printing: the print dialog (true = go on; what it sets on the
    // printer, range, current page, copies and collation, is what prints),
    // and what is done to the printer before each job prints.
    using DialogoImpressao = std::function<bool(QPrinter &printer, QWidget *parent, int paginas, int paginaAtual)>;
    static DialogoImpressao &DialogoImpressaoPadrao();
    static std::function<void(QPrinter &)> &AntesDeImprimir();

    // The texts of the variables in the layout now (for the designer).
    static QString Aspas(const QString &texto);

private:
    QWidget *Dono() const { return m_dono; }
    void CarregarRepForm();
    void Executar(bool desenhar);
    void DefinirVariaveis();
    void PrepararOrdenacao();
    void RestaurarOrdenacao();
    void PrepararOrdenacaoTD();
    void CarregarRepOrd(int codigo);
    void GravarRepOrd(int codigo);
    // The window's data sources (grid models) stop following their
    // datasets while they are re-sorted and read by the report; masters of
    // detail datasets keep theirs.
    void DesligarFontes();
    void ReligarFontes();
    // "frxDBDataset1" is the main dataset; other names are report datasets
    // of the owner window.
    TClientDataSet *DataSetDoRelatorio(const QString &nome) const;
    void AnexarDataSetsDoDono();
    TOrdemDataSet *OrdemDe(const QString &nome);
    QStringList CamposDe(const QString &nome) const;
    void MarcarAlterado();
    void AplicarOrdenacao(TClientDataSet *dataSet, const QString &ordem);
    void MostrarRelatorio();
    void AbrirDesigner();
    void ImprimirLote(QPrinter &printer, bool comDialogo, int paginaAtual = -1);
    int NovoCodigo();
    void GravarRelatorio(int codigo, bool novo, const QString &descricao, const QByteArray &layout);

    QPointer<QWidget> m_dono;
    TClientDataSet *m_dataSetPrincipal = nullptr;
    TFonteDadosRelatorio frxDBDataset;
    std::unique_ptr<QPrinter> m_impressora;
    bool m_fontesDesligadas = false;
    QStringList m_fontesDoDono;
    QStringList m_listaTD;
    QPointer<QWidget> m_designer;
    // Files of the e-mail export not yet handed over to be sent (the mail
    // client reads them later): removed when the preview closes.
    QStringList m_arquivosEmail;
    void RemoverArquivosEmail();
};
