/*
 * Runs stored report layouts for a window. ImprimirRelatorio lists the layouts of Formulario in
 * cdsRepForm and loops on a selection dialog. Executar loads the chosen layout from REPORTS,
 * attaches the window's TfrxDBDataset sources, sets variables and sort orders, and opens the
 * preview or the designer; a local guard reattaches detached table models and restores orders
 * however it ends. ModoOrdenacao decides the sorting: "SO" when the layout has no dpOrdenacao
 * dialog, "OP" for the main dataset, and "TD" for each source that is not a detail, with orders
 * kept in REPORTS_ORDENACAO. Saving from the designer stores the layout and its orders in one
 * transaction, either over the row or under a new code. The preview adds printing and an e-mail
 * export.
 */
#include "reports/TdmFastReport.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"
#include "platform/ui/Mensagens.h"
#include "reports/DialogoOrdenacao.h"
#include "reports/EmailRelatorio.h"
#include "reports/FFastRepSaveAs.h"
#include "reports/FFastRepSalvar.h"
#include "reports/FFastRepSelec.h"
#include "reports/FPreviewFastReport.h"
#include "reports/FuncoesRelatorio.h"
#include "reports/PreparoRelatorio.h"
#include "reports/TfrxDBDataset.h"
#include "reports/engine/Exports.h"
#include "reports/engine/LayoutError.h"
#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/ReportDesigner.h"
#include "reports/engine/ui/ReportDialog.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPreviewWindow.h"
#include "reports/engine/ui/ReportPrinter.h"
#include "data/DmGlobal.h"
#include "session/Acesso.h"
#include "session/OpcoesAcesso.h"
#include "session/Sistema.h"
#include "textutil/TextoUtil.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QRandomGenerator>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace {

// Parameter group read by the constructor and by AutorizadoOrdenar.
const QString Grupo = QStringLiteral("CONFIG_RELATORIOS");
// User name of the main source: DataSetDoRelatorio maps it to m_dataSetPrincipal, and TD mode
// lists it first.
const QString NomePrincipal = QStringLiteral("frxDBDataset1");
const QString BasePadrao = QStringLiteral("RelatorioBase2.fr3");

// Freezes a window's painting for as long as it lives, also when an error
// leaves the block.
class Congelamento {
public:
    explicit Congelamento(QWidget *janela) : m_janela(janela)
    {
        if (m_janela)
            m_janela->setUpdatesEnabled(false);
    }
    ~Congelamento()
    {
        if (m_janela)
            m_janela->setUpdatesEnabled(true);
    }

private:
    // A window deleted while frozen leaves a null pointer, and the destructor then does nothing.
    QPointer<QWidget> m_janela;
};

// The runner's questions (save choice, description) appear over the window
// the user works in, the designer, not where the system puts a new window.
// They become windows of their own only as they are shown.
class CentrarAoMostrar : public QObject {
public:
    // A child of the dialog, so the filter lasts as long as the dialog does and recentres it at
    // each Show.
    CentrarAoMostrar(QWidget *janela, QWidget *referencia) : QObject(janela), m_referencia(referencia)
    {
        janela->installEventFilter(this);
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *janela = qobject_cast<QWidget *>(objeto);
        if (evento->type() == QEvent::Show && janela && janela->isWindow() && m_referencia) {
            // Worked: a reference frame at (100, 50) sized 1000×700 has its centre at (599, 399),
            // so a 400×200 dialog moves to (399, 299).
            const QRect area = m_referencia->window()->frameGeometry();
            janela->move(area.center() - QPoint(janela->width() / 2, janela->height() / 2));
        }
        // Returning false lets the Show go on as usual.
        return false;
    }

private:
    QPointer<QWidget> m_referencia;
};

void CentrarSobre(QWidget *janela, QWidget *referencia)
{
    if (referencia)
        new CentrarAoMostrar(janela, referencia);
}

// Rows of a select with bound parameters into a client dataset.
void Consultar(TClientDataSet *cds, const QString &sql, const QList<QPair<QString, QVariant>> &params = {})
{
    TSQLQuery query;
    query.SQLConnection = Sistema()->ConexaoDB;
    query.SQL << sql;
    for (const auto &p : params)
        query.ParamByName(p.first).setValue(p.second);
    TDataSetProvider provider;
    provider.setDataSet(&query);
    cds->setData(provider.GetData());
}

int ExecutarSql(const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    TSQLQuery query;
    query.SQLConnection = Sistema()->ConexaoDB;
    query.SQL << sql;
    for (const auto &p : params)
        query.ParamByName(p.first).setValue(p.second);
    return query.ExecSQL();
}

// A file name without its folder; names kept by the suite's other programs
// may carry a Windows folder.
QString SemPasta(const QString &nome)
{
    // Worked: in "C:\Relat\Base.fr3" the last backslash, at 8, lies past the colon at 1, so
    // "Base.fr3" remains; a bare name gives -1 and stays whole.
    const qsizetype barra = std::max({nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')),
                                      nome.lastIndexOf(QLatin1Char(':'))});
    return nome.mid(barra + 1);
}

// The stored layout of a code (when above 0) or of a file name; nothing when
// no row has it.
std::optional<QByteArray> LayoutGravado(int codigo, const QString &nomeArquivo)
{
    TSQLQuery query;
    query.SQLConnection = Sistema()->ConexaoDB;
    query.SQL << QStringLiteral("select ARQUIVO_RP, ORDEM_RP from REPORTS");
    // A code of 0 or below looks the layout up by file name instead.
    if (codigo > 0) {
        query.SQL << QStringLiteral("where CODIGO_RP=:CODIGO");
        query.ParamByName(QStringLiteral("CODIGO")).setAsInteger(codigo);
    } else {
        query.SQL << QStringLiteral("where NOMEARQUIVO_RP=:NOME");
        query.ParamByName(QStringLiteral("NOME")).setAsString(SemPasta(nomeArquivo));
    }
    query.Open();
    // With no row, CarregarRelatorio gives up quietly and the template loader gets empty bytes.
    if (query.IsEmpty())
        return std::nullopt;
    return query.FieldByName(QStringLiteral("ARQUIVO_RP")).Value().toByteArray();
}

// The user gave up in the print dialog: nothing to report.
class ImpressaoCancelada : public Exception {
public:
    ImpressaoCancelada() : Exception(QStringLiteral("Impressão cancelada.")) {}
};

// A plain client dataset or the suite's own (not a further descendant): the
// kinds whose order the runner takes over and gives back.
bool ClientDataSetExato(TClientDataSet *ds)
{
    if (!ds)
        return false;
    // Compares the exact class name, so a further subclass is refused even where qobject_cast
    // would accept it.
    const QByteArray classe = ds->metaObject()->className();
    return classe == QByteArrayLiteral("TClientDataSet") || classe == QByteArrayLiteral("TVXClientDataSet");
}

// The dataset a detail follows (the master of a nested dataset field).
TClientDataSet *MestreDe(TClientDataSet *ds)
{
    return ds->DataSetField() ? ds->DataSetField()->DataSet() : nullptr;
}

// A window or data module of the program by its name: a top-level window, a
// window inside the main window's MDI area, or one of the session's modules.
QObject *ProcurarDono(const QString &nome)
{
    if (nome.isEmpty())
        return nullptr;
    // The search goes through top-level windows first, then named widgets inside them that are
    // windows or MDI sub-window contents, then the session modules. The first match wins, and null
    // modules are passed over.
    const QWidgetList janelas = QApplication::topLevelWidgets();
    for (QWidget *w : janelas)
        if (w->objectName() == nome)
            return w;
    for (QWidget *w : janelas)
        for (QWidget *f : w->findChildren<QWidget *>(nome))
            if (f->isWindow() || qobject_cast<QMdiSubWindow *>(f->parentWidget()))
                return f;
    TSistema *s = Sistema();
    for (QObject *m : {static_cast<QObject *>(DmGlobal), s->dmIBCadastros, s->dmIBTipos, s->dmIBProducao,
                       s->dmIBFinanceiro, static_cast<QObject *>(s->dmIbAcesso), s->dmIBTProd, s->dmIBFatur})
        if (m && m->objectName() == nome)
            return m;
    return nullptr;
}

TClientDataSet *ProcurarDataSet(const QString &dono, const QString &nome)
{
    QObject *o = ProcurarDono(dono);
    // An empty dataset name finds nothing, instead of any client dataset at all.
    return o && !nome.isEmpty() ? o->findChild<TClientDataSet *>(nome) : nullptr;
}

} // namespace

// The owner is both the QObject parent and m_dono, the widget searched for TfrxDBDataset sources
// and table models.
TdmFastReport::TdmFastReport(QWidget *owner)
    : QObject(owner), m_dono(owner), frxDBDataset(NomePrincipal)
{
    setObjectName(QStringLiteral("dmFastReport"));
    cdsRepForm = new TClientDataSet(this);
    cdsRepForm->setObjectName(QStringLiteral("cdsRepForm"));

    TSistema *s = Sistema();
    CodEmpresa = s->CodEmpresa;
    NomeEmpresa = s->LerParametro(Grupo, QStringLiteral("NOME_EMPRESA"));
    RelatorioBase = s->LerParametro(Grupo, QStringLiteral("RELATORIO_BASE"));
    // Each flag holds only for the exact text "S".
    EmailPadrao = s->LerParametro(Grupo, QStringLiteral("EMAIL_PADRAO")) == QLatin1String("S");
    EmbutirFontesPdf = s->LerParametro(Grupo, QStringLiteral("EMBUTIR_FONTES_PDF")) == QLatin1String("S");
    // From here on RelatorioBase is not empty, so the template loader always has a base name to
    // look up.
    if (RelatorioBase.isEmpty())
        RelatorioBase = BasePadrao;

    for (const rpt::UserFunction &f : FuncoesRelatorio::Todas())
        frxReport.registerFunction(f);
    // Templates that a layout asks for are loaded through frxReportLoadTemplate.
    frxReport.setTemplateLoader([this](const QString &nome) { return frxReportLoadTemplate(nome); });
    frxReport.addDataSource(&frxDBDataset);
}

TdmFastReport::~TdmFastReport()
{
    // E-mail files still waiting are removed and table models left detached by a run are
    // reattached, before the sources leave the report by name.
    RemoverArquivosEmail();
    ReligarFontes();
    frxReport.removeDataSource(NomePrincipal);
    for (const QString &nome : std::as_const(m_fontesDoDono))
        frxReport.removeDataSource(nome);
}

void TdmFastReport::AnexarDataSetsDoDono()
{
    if (!m_dono)
        return;
    for (TfrxDBDataset *d : m_dono->findChildren<TfrxDBDataset *>()) {
        // Names already attached, or already known to the report such as the main source, are
        // skipped, so a second run adds nothing twice.
        if (m_fontesDoDono.contains(d->UserName()) || frxReport.dataSource(d->UserName()))
            continue;
        frxReport.addDataSource(d);
        m_fontesDoDono << d->UserName();
    }
}

TClientDataSet *TdmFastReport::DataSetDoRelatorio(const QString &nome) const
{
    if (nome == NomePrincipal)
        return m_dataSetPrincipal;
    // The first owner source with that user name is used; with none, the result is null.
    if (m_dono)
        for (TfrxDBDataset *d : m_dono->findChildren<TfrxDBDataset *>())
            if (d->UserName() == nome)
                return d->DataSet();
    return nullptr;
}

void TdmFastReport::setDataSetPrincipal(TClientDataSet *dataSet)
{
    m_dataSetPrincipal = dataSet;
    frxDBDataset.setDataSet(dataSet);
}

QString TdmFastReport::Aspas(const QString &texto)
{
    QString t = texto;
    // Worked: it's becomes 'it''s'.
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString TdmFastReport::cdsRepFormPADRAO_RPGetText(const QVariant &valor) const
{
    if (valor.isNull())
        return {};
    // 0 and 1 get their labels; null and any other value show as empty.
    switch (valor.toInt()) {
    case 0: return QStringLiteral("0 - Não");
    case 1: return QStringLiteral("1 - Sim");
    default: return {};
    }
}

void TdmFastReport::CarregarRepForm()
{
    // the window's name goes as a parameter: it is never part of the text
    Consultar(cdsRepForm,
              QStringLiteral("select CODIGO_RP, DESCRICAO_RP, PADRAO_RP, ORDEM_RP, USUARIO_RP from REPORTS "
                             "where FORMULARIO_RP = :FORM order by DESCRICAO_RP"),
              {{QStringLiteral("FORM"), Formulario}});
    // Titles for the grid; a field missing from the select is skipped.
    const struct { const char *campo; const char *titulo; } titulos[] = {
        {"CODIGO_RP", "Código"}, {"DESCRICAO_RP", "Relatórios"}, {"PADRAO_RP", "Padrão"}};
    for (const auto &t : titulos)
        if (TDataField *f = cdsRepForm->FindField(QString::fromLatin1(t.campo)))
            f->DisplayLabel = QString::fromUtf8(t.titulo);
    // PADRAO_RP shows through cdsRepFormPADRAO_RPGetText instead of as a bare number.
    if (TDataField *f = cdsRepForm->FindField(QStringLiteral("PADRAO_RP")))
        f->OnGetText = [this](TDataField *campo, bool) { return cdsRepFormPADRAO_RPGetText(campo->Value()); };
}

void TdmFastReport::ImprimirRelatorio()
{
    // The manager reopens after each run. It returns only when the dialog gives code 0, or when
    // Formulario is empty or has no layouts.
    for (;;) {
        CodigoRelatorio = 0;
        // Taken each round, and only from the exact client dataset kinds; RestaurarOrdenacao gives
        // it back in OP mode.
        if (ClientDataSetExato(m_dataSetPrincipal))
            OrdenacaoInicial = m_dataSetPrincipal->IndexFieldNames();
        if (Formulario.isEmpty()) {
            Alerta(QStringLiteral("DMFastReport: Formulário de origem não informado"));
            return;
        }
        CarregarRepForm();
        if (cdsRepForm->IsEmpty()) {
            Alerta(QStringLiteral("DMFastReport: Não existe nenhum relatório configurado para o formulário \"%1\".")
                       .arg(Formulario));
            return;
        }
        {
            // Scoped so that the dialog is gone before the run opens its own windows.
            TfrmFastRepSelec selecao(this, Dono());
            selecao.setRepForm(cdsRepForm);
            // PermitirAlterar follows the current user's ProjetarRelatorios option.
            selecao.PermitirAlterar(OpcoesAcesso::UsuarioAtualTemOpcao(OpcoesAcesso::ProjetarRelatorios));
            selecao.exec();
            CodigoRelatorio = selecao.Codigo();
        }
        if (CodigoRelatorio == 0)
            return;
        // a layout that cannot be run is reported and the manager stays open
        ErrorDisplay::guarded([this] { Executar(false); });
    }
}

void TdmFastReport::DesenharRelatorio(int codigo)
{
    // Skips the selection: the list is loaded only when it is closed or empty, and then the given
    // code opens in the designer.
    if (cdsRepForm->IsEmpty() || !cdsRepForm->Active())
        CarregarRepForm();
    CodigoRelatorio = codigo;
    Executar(true);
}

void TdmFastReport::Executar(bool desenhar)
{
    // Declared first, so destroyed last: painting resumes only after the guard below has
    // reattached sources and restored orders.
    Congelamento congelado(Dono());
    ModoDesenho = desenhar;
    // Puts cdsRepForm on the chosen row; ORDEM_RP and PADRAO_RP are read from that row later, also
    // when saving.
    cdsRepForm->Locate(QStringLiteral("CODIGO_RP"), CodigoRelatorio);
    // Runs on return and on exception. Each step is guarded, so a failure is shown without
    // skipping the next step or escaping the destructor, and ModoDesenho goes back to false in
    // every case.
    struct Restauracao {
        TdmFastReport *r;
        ~Restauracao()
        {
            ErrorDisplay::guarded([this] { r->ReligarFontes(); });
            ErrorDisplay::guarded([this] { r->RestaurarOrdenacao(); });
            r->ModoDesenho = false;
        }
    } restaurar{this};
    // A code without a row ends the run here quietly; the guard still runs.
    if (!CarregarRelatorio(frxReport, CodigoRelatorio, QString()))
        return;
    AnexarDataSetsDoDono();
    Ordenacao = cdsRepForm->FieldByName(QStringLiteral("ORDEM_RP"))->AsString();
    // An empty stored order falls back to the order the dataset had before the run.
    if (Ordenacao.isEmpty())
        Ordenacao = OrdenacaoInicial;
    DefinirVariaveis();
    // Variables and orders are in place before the designer or preview opens.
    PrepararOrdenacao();
    if (desenhar)
        AbrirDesigner();
    else
        MostrarRelatorio();
}

// Returns false only when no row holds the layout. An unreadable layout throws an Exception naming
// the code, or the file name when the code is 0 or below.
bool TdmFastReport::CarregarRelatorio(rpt::Report &report, int codigo, const QString &nomeArquivo)
{
    const std::optional<QByteArray> layout = LayoutGravado(codigo, nomeArquivo);
    if (!layout)
        return false;
    try {
        report.load(*layout); // keeps the previous layout when this one cannot be read
    } catch (const rpt::LayoutError &e) {
        throw Exception(QStringLiteral("O relatório %1 não pôde ser lido: %2")
                            .arg(codigo > 0 ? QString::number(codigo) : nomeArquivo, e.message()));
    }
    return true;
}

QByteArray TdmFastReport::frxReportLoadTemplate(const QString &nomeArquivo)
{
    // the configured base layout wins over the name the layout asks for
    return LayoutGravado(0, RelatorioBase.isEmpty() ? nomeArquivo : RelatorioBase).value_or(QByteArray());
}

void TdmFastReport::DefinirVariaveis()
{
    // Cleared first, so extras from an earlier run do not linger; text values are quoted with
    // Aspas, while the code goes in bare.
    frxReport.clearVariables();
    frxReport.setVariable(QStringLiteral("TITULO_RELATORIO"), Aspas(Titulo));
    frxReport.setVariable(QStringLiteral("NOME_EMPRESA"), Aspas(NomeEmpresa));
    frxReport.setVariable(QStringLiteral("COD_EMPRESA"), Aspas(CodEmpresa));
    frxReport.setVariable(QStringLiteral("CODIGO_RELATORIO"), QString::number(CodigoRelatorio));
    for (const auto &v : VariaveisExtras)
        frxReport.setVariable(v.first, Aspas(v.second));
}

void TdmFastReport::PrepararOrdenacao()
{
    const rpt::DialogPage *dialogo = frxReport.layout().findDialog(QStringLiteral("dpOrdenacao"));
    // With no dpOrdenacao dialog in the layout the mode is "SO", and nothing is sorted or
    // restored.
    if (!dialogo) {
        ModoOrdenacao = QStringLiteral("SO");
        return;
    }
    bool variosDataSets = false;
    // The mode becomes TD as soon as any control of the dialog is named cbListaDB.
    for (const rpt::DialogControl &c : dialogo->controls)
        variosDataSets = variosDataSets || c.name == QLatin1String("cbListaDB");
    ModoOrdenacao = variosDataSets ? QStringLiteral("TD") : QStringLiteral("OP");
    if (variosDataSets) {
        PrepararOrdenacaoTD();
        return;
    }
    if (!m_dataSetPrincipal)
        return;
    // In OP mode the stored order is applied; failing that, and with no named index, the index
    // fields are cleared.
    if (!Ordenacao.isEmpty())
        AplicarOrdenacao(m_dataSetPrincipal, Ordenacao);
    else if (m_dataSetPrincipal->IndexName().isEmpty())
        m_dataSetPrincipal->setIndexFieldNames(QString());
}

void TdmFastReport::AplicarOrdenacao(TClientDataSet *dataSet, const QString &ordem)
{
    // IndexName is cleared first, so an empty order leaves no named index behind.
    dataSet->setIndexName(QString());
    if (ordem.isEmpty())
        return;
    // Worked: "NOME;CIDADE @DESC" becomes the fields "NOME;CIDADE", with the whole index
    // descending.
    const bool decrescente = ordem.contains(QLatin1String("@DESC"));
    QString campos = ordem;
    campos = campos.remove(QLatin1String("@DESC")).trimmed();
    // A random suffix from 0 to 9999 is used, for example idxRelatorio_4821, and each call adds
    // one more definition to IndexDefs.
    const QString nome = QStringLiteral("idxRelatorio_%1").arg(QRandomGenerator::global()->bounded(10000));
    dataSet->IndexDefs().Add(nome, campos, decrescente ? TIndexOptions(ixDescending) : TIndexOptions());
    // On failure the dataset is left without index fields, and the error names both the order and
    // the dataset.
    try {
        dataSet->setIndexName(nome);
    } catch (const Exception &e) {
        dataSet->setIndexFieldNames(QString());
        throw Exception(QStringLiteral("Erro ao ordernar os campos \"%1\" do \"%2\".\n%3")
                            .arg(ordem, dataSet->objectName(), e.message()));
    }
}

void TdmFastReport::CarregarRepOrd(int codigo)
{
    // Gives one row per source name of the layout; ORDEM_ORIG and INDEX_NAME_ORIG stay empty until
    // PrepararOrdenacaoTD fills them.
    cdsRepOrd.clear();
    TSQLQuery query;
    query.SQLConnection = Sistema()->ConexaoDB;
    query.SQL << QStringLiteral("select FRX_USER_NAME_RO, ORDENACAO_RO from REPORTS_ORDENACAO")
              << QStringLiteral("where COD_REPORTS_RO = :COD_REPORTS order by FRX_USER_NAME_RO");
    query.ParamByName(QStringLiteral("COD_REPORTS")).setAsInteger(codigo);
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        cdsRepOrd.append({query.FieldByName(QStringLiteral("FRX_USER_NAME_RO")).AsString(),
                          query.FieldByName(QStringLiteral("ORDENACAO_RO")).AsString(), QString(), QString()});
}

void TdmFastReport::PrepararOrdenacaoTD()
{
    CarregarRepOrd(CodigoRelatorio);
    QStringList lista;
    ListaMestres.clear();
    // The main source comes first, and only for the exact kinds; after it comes each owner source
    // that has a dataset and is not a nested detail.
    if (ClientDataSetExato(m_dataSetPrincipal))
        lista << NomePrincipal;
    if (m_dono)
        for (TfrxDBDataset *d : m_dono->findChildren<TfrxDBDataset *>()) {
            TClientDataSet *ds = d->DataSet();
            if (!ds)
                continue;
            // a detail follows its master's row: it is not sorted apart, and
            // its master keeps its data sources so that the link holds
            if (TClientDataSet *mestre = MestreDe(ds)) {
                if (!ListaMestres.contains(mestre->objectName()))
                    ListaMestres << mestre->objectName();
            } else {
                lista << d->UserName();
            }
        }
    const QString ordemRelatorio = cdsRepForm->FieldByName(QStringLiteral("ORDEM_RP"))->AsString();
    for (const QString &nome : std::as_const(lista)) {
        TClientDataSet *ds = DataSetDoRelatorio(nome);
        auto it = std::find_if(cdsRepOrd.begin(), cdsRepOrd.end(),
                               [&](const TOrdemDataSet &o) { return o.FRX_USER_NAME_RO == nome; });
        // A source without a stored row gets one: the main source takes the layout's ORDEM_RP when
        // set, and any other source takes its present IndexFieldNames.
        if (it == cdsRepOrd.end()) {
            const QString ordem =
                nome == NomePrincipal && !ordemRelatorio.isEmpty() ? ordemRelatorio : ds->IndexFieldNames();
            cdsRepOrd.append({nome, ordem, QString(), QString()});
            it = cdsRepOrd.end() - 1;
        }
        // The present order is noted for every listed source, stored row or not, so that
        // RestaurarOrdenacao can go back to it.
        it->ORDEM_ORIG = ds->IndexFieldNames();
        it->INDEX_NAME_ORIG = ds->IndexName();
    }
    // Rows added here join the loaded ones in name order, the order the select returns them in.
    std::sort(cdsRepOrd.begin(), cdsRepOrd.end(),
              [](const TOrdemDataSet &a, const TOrdemDataSet &b) { return a.FRX_USER_NAME_RO < b.FRX_USER_NAME_RO; });
    m_listaTD = lista;
    // With nothing to sort, the table models stay attached.
    if (lista.isEmpty())
        return;
    // The window's table models leave their datasets before any index changes; the guard in
    // Executar reattaches them.
    DesligarFontes();
    for (const QString &nome : std::as_const(lista)) {
        TClientDataSet *ds = DataSetDoRelatorio(nome);
        auto it = std::find_if(cdsRepOrd.begin(), cdsRepOrd.end(),
                               [&](const TOrdemDataSet &o) { return o.FRX_USER_NAME_RO == nome; });
        try {
            if (!it->ORDENACAO_RO.isEmpty())
                AplicarOrdenacao(ds, it->ORDENACAO_RO);
            else if (ds->IndexName().isEmpty())
                ds->setIndexFieldNames(QString());
        } catch (const Exception &e) {
            // the run goes on with this dataset unsorted
            Sistema()->Erro(e.message());
            it->ORDENACAO_RO.clear();
            ds->setIndexFieldNames(QString());
            // After the break, sources later in the list keep their present order.
            break;
        }
    }
}

// The pointer points into cdsRepOrd and holds only until that list changes.
TdmFastReport::TOrdemDataSet *TdmFastReport::OrdemDe(const QString &nome)
{
    for (TOrdemDataSet &o : cdsRepOrd)
        if (o.FRX_USER_NAME_RO == nome)
            return &o;
    return nullptr;
}

// Returns the field names in field order; an unknown source gives none.
QStringList TdmFastReport::CamposDe(const QString &nome) const
{
    QStringList campos;
    if (TClientDataSet *ds = DataSetDoRelatorio(nome))
        for (int i = 0; i < ds->FieldCount(); ++i)
            campos << ds->Fields(i)->FieldName();
    return campos;
}

bool TdmFastReport::AutorizadoOrdenar() const
{
    TSistema *s = Sistema();
    // One fixed user may always sort. Any other user needs the parameter set to "S" and membership
    // of the group FAST_REPORT.
    if (s->Usuario == QLatin1String("ZENVIK"))
        return true;
    return s->LerParametro(Grupo, QStringLiteral("AUTORIZ_ALTERACAO_USUARIO")) == QLatin1String("S")
        && s->UsuarioNoGrupo(QStringLiteral("FAST_REPORT"));
}

void TdmFastReport::MarcarAlterado()
{
    // The report is prepared again with the new order.
    frxReport.prepare();
    // the order is stored with the layout: closing the designer offers to save
    if (auto *designer = qobject_cast<rpt::ReportDesigner *>(m_designer.data()))
        designer->document()->markModified(QStringLiteral("Ordenação"));
}

void TdmFastReport::frxReportDblClickObject()
{
    // Runs only in the designer and only for users that AutorizadoOrdenar admits; the dialog is
    // built from the layout's dpOrdenacao page.
    if (!ModoDesenho || !AutorizadoOrdenar())
        return;
    const rpt::DialogPage *pagina = frxReport.layout().findDialog(QStringLiteral("dpOrdenacao"));
    if (!pagina)
        return;
    rpt::ReportDialog dialogo(*pagina, m_designer);
    TDialogoOrdenacao controles(dialogo);
    // If the controls are not valid, no dialog opens.
    if (!controles.valido())
        return;
    if (ModoOrdenacao == QLatin1String("OP")) {
        if (!ClientDataSetExato(m_dataSetPrincipal))
            return;
        const rpt::Band *banda = frxReport.layout().findBand(QStringLiteral("MasterData1"));
        // The fields offered are those of the source named on band MasterData1, or of the main
        // source when that band is missing.
        controles.Preencher(CamposDe(banda ? banda->dataset : NomePrincipal), Ordenacao);
        if (!dialogo.showModal())
            return;
        const QString ordem = controles.Ordem();
        // An empty choice goes back to the order from before the run.
        Ordenacao = ordem.isEmpty() ? OrdenacaoInicial : ordem;
        // the designer keeps its layout even when the dataset refuses the order
        ErrorDisplay::guarded([this] {
            AplicarOrdenacao(m_dataSetPrincipal, Ordenacao);
            MarcarAlterado();
        });
        return;
    }
    if (ModoOrdenacao != QLatin1String("TD") || !controles.cbListaDB)
        return;
    // In TD mode the combo lists the sorted sources, and picking one refills the fields and its
    // stored order. Only the source that is picked when OK is pressed takes the new order.
    auto preencher = [&](const QString &nome) {
        TOrdemDataSet *o = OrdemDe(nome);
        controles.Preencher(CamposDe(nome), o ? o->ORDENACAO_RO : QString());
    };
    controles.cbListaDB->clear();
    controles.cbListaDB->addItems(m_listaTD);
    // The dialog is the connection's context, so the connection goes with the dialog.
    QObject::connect(controles.cbListaDB, &QComboBox::currentTextChanged, &dialogo, preencher);
    if (!m_listaTD.isEmpty())
        preencher(m_listaTD.first());
    if (!dialogo.showModal())
        return;
    const QString nome = controles.cbListaDB->currentText();
    const QString ordem = controles.Ordem();
    ErrorDisplay::guarded([&] {
        // The entry is changed first, so the new order reaches REPORTS_ORDENACAO at the next save.
        if (TOrdemDataSet *o = OrdemDe(nome))
            o->ORDENACAO_RO = ordem;
        if (TClientDataSet *ds = DataSetDoRelatorio(nome))
            AplicarOrdenacao(ds, ordem);
        MarcarAlterado();
    });
}

void TdmFastReport::DesligarFontes()
{
    // The record list restarts, and the flag is set even without an owner, so ReligarFontes still
    // clears it.
    cdsListaDataSource.clear();
    m_fontesDesligadas = true;
    if (!m_dono)
        return;
    for (TDataSetTableModel *fonte : m_dono->findChildren<TDataSetTableModel *>()) {
        TClientDataSet *ds = fonte->dataSet();
        if (!ds || ListaMestres.contains(ds->objectName()))
            continue;
        const QString dono = ds->parent() ? ds->parent()->objectName() : QString();
        // only datasets of a window or data module the program knows by name
        // can be found again to be reconnected
        if (ProcurarDataSet(dono, ds->objectName()) != ds)
            continue;
        // Each model is noted by its own name, its dataset's name and the owner's name, which is
        // the only way back for ReligarFontes.
        cdsListaDataSource.append({fonte->objectName(), ds->objectName(), dono});
        fonte->setDataSet(nullptr);
    }
}

void TdmFastReport::ReligarFontes()
{
    // The flag makes a second call, such as the one from the destructor, do nothing.
    if (!m_fontesDesligadas)
        return;
    m_fontesDesligadas = false;
    // The list is taken and left empty at once. Each dataset is found again by name, and missing
    // ones are passed over.
    const QList<TFonteDesligada> linhas = std::exchange(cdsListaDataSource, {});
    for (const TFonteDesligada &l : linhas) {
        TClientDataSet *ds = ProcurarDataSet(l.NOME_OWNER, l.NOME_CLIENTDATASET);
        if (!ds)
            continue;
        // the report may have left it past its last record
        if (ds->Active() && ds->Eof())
            ds->First();
        if (m_dono)
            if (auto *fonte = m_dono->findChild<TDataSetTableModel *>(l.NOME_DATASOURCE))
                fonte->setDataSet(ds);
    }
}

void TdmFastReport::GravarRepOrd(int codigo)
{
    // Writes one upsert per entry, matched on code and source name; entries loaded for sources
    // that are no longer listed are written back too.
    for (const TOrdemDataSet &o : std::as_const(cdsRepOrd))
        ExecutarSql(QStringLiteral("update or insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, "
                                   "ORDENACAO_RO) values (0, :COD, :NOME, :ORDEM) "
                                   "matching (COD_REPORTS_RO, FRX_USER_NAME_RO)"),
                    {{QStringLiteral("COD"), codigo},
                     {QStringLiteral("NOME"), o.FRX_USER_NAME_RO},
                     {QStringLiteral("ORDEM"), o.ORDENACAO_RO}});
}

void TdmFastReport::RestaurarOrdenacao()
{
    // In TD mode only the sources sorted in this run go back: to their named index if they had
    // one, otherwise to their index fields.
    if (ModoOrdenacao == QLatin1String("TD")) {
        for (const TOrdemDataSet &o : std::as_const(cdsRepOrd)) {
            // a stored row of a dataset that was not sorted has no order of
            // before to go back to
            if (!m_listaTD.contains(o.FRX_USER_NAME_RO))
                continue;
            TClientDataSet *ds = DataSetDoRelatorio(o.FRX_USER_NAME_RO);
            if (!ds || !ds->Active())
                continue;
            try {
                if (!o.INDEX_NAME_ORIG.isEmpty())
                    ds->setIndexName(o.INDEX_NAME_ORIG);
                else
                    ds->setIndexFieldNames(o.ORDEM_ORIG);
            } catch (const std::exception &) {
                // one dataset that cannot go back does not keep the others
            }
        }
        return;
    }
    // In OP mode the main dataset goes back to OrdenacaoInicial; in SO mode nothing was changed.
    if (ModoOrdenacao != QLatin1String("SO") && ClientDataSetExato(m_dataSetPrincipal)
        && m_dataSetPrincipal->Active())
        m_dataSetPrincipal->setIndexFieldNames(OrdenacaoInicial);
}

void TdmFastReport::MostrarRelatorio()
{
    // The program's own preview window is run modally, and any error from its preparation is
    // rethrown after it closes.
    if (PreviewProprio) {
        std::unique_ptr<TfrmPreviewFastReport> preview(
            TfMdiChild::Criar<TfrmPreviewFastReport>(Dono(), QStringLiteral("/PreviewFastReport"), this));
        preview->ShowModal();
        if (const std::exception_ptr erro = preview->ErroPreparo())
            std::rethrow_exception(erro);
        return;
    }
    rpt::ReportPreviewWindow janela(frxReport, Dono());
    janela.setObjectName(QStringLiteral("frxPreviewPadrao"));
    // Prints starting from the page shown; errors are shown in the window rather than leaving it.
    janela.setPrintHandler([this, &janela] {
        ErrorDisplay::guarded([this, &janela] { Imprimir(janela.preview()->pageNumber()); });
    });
    // the e-mail export sits in the export menu beside the file formats
    if (auto *exportar = janela.findChild<QToolButton *>(QStringLiteral("btExport")); exportar && exportar->menu()) {
        QAction *email = exportar->menu()->addAction(QStringLiteral("E-mail"));
        email->setObjectName(QStringLiteral("EmailExport"));
        connect(email, &QAction::triggered, this, [this] { ErrorDisplay::guarded([this] { ExportarEmail(); }); });
    }
    // the window opens at once and shows the pages as they are done
    auto *preparo = new TPreparoRelatorio(frxReport, &janela, janela.preview(),
                                          [&janela](bool preparando) { janela.setPreparing(preparando); });
    // The connection is queued, so the window is rejected only after Terminar has returned;
    // isVisible skips a window that is already closed.
    connect(
        preparo, &TPreparoRelatorio::Interrompido, &janela,
        [&janela] {
            if (janela.isVisible())
                janela.reject();
        },
        Qt::QueuedConnection);
    preparo->Iniciar();
    janela.exec();
    // The e-mail files still waiting go first. preparo is a child of the stack window, so it is
    // still alive below and goes with the window at return.
    RemoverArquivosEmail();
    // reported as an error of the run, after the window is gone
    if (const std::exception_ptr erro = preparo->Erro())
        std::rethrow_exception(erro);
}

void TdmFastReport::RemoverArquivosEmail()
{
    // The list is taken and left empty, so a second call does not try the same files again.
    for (const QString &arquivo : std::exchange(m_arquivosEmail, {})) {
        QFile::remove(arquivo);
        QDir().rmdir(QFileInfo(arquivo).path());  // the export's own folder, once empty
    }
}

void TdmFastReport::AbrirDesigner()
{
    // The designer lives on the stack without a parent; m_designer lets the order dialog and the
    // save prompts place themselves over it.
    rpt::ReportDesigner designer(frxReport, nullptr);
    designer.setObjectName(QStringLiteral("frxDesigner"));
    m_designer = &designer;
    if (auto *barra = designer.findChild<QToolBar *>()) {
        QAction *ordenar = barra->addAction(QStringLiteral("Ordenação"));
        ordenar->setObjectName(QStringLiteral("acOrdenacao"));
        // The toolbar action reaches frxReportDblClickObject.
        connect(ordenar, &QAction::triggered, this, [this] { frxReportDblClickObject(); });
    }
    // The designer's save takes frxDesignerSaveReport's answer.
    designer.setSaveHandler([this](rpt::Report &r) { return frxDesignerSaveReport(r); });
    designer.showModal();
}

TdmFastReport::DialogoImpressao &TdmFastReport::DialogoImpressaoPadrao()
{
    // A static held by reference, so callers can replace the dialog; ImprimirLote calls whatever
    // it holds.
    static DialogoImpressao dialogo = [](QPrinter &printer, QWidget *parent, int paginas, int paginaAtual) {
        return rpt::ReportPrinter::askDialog(printer, paginas, paginaAtual, parent);
    };
    return dialogo;
}

std::function<void(QPrinter &)> &TdmFastReport::AntesDeImprimir()
{
    // Empty until set; once set, it receives each printer before its job.
    static std::function<void(QPrinter &)> antes;
    return antes;
}

void TdmFastReport::ImprimirLote(QPrinter &printer, bool comDialogo, int paginaAtual)
{
    if (AntesDeImprimir())
        AntesDeImprimir()(printer);
    // The report must already be prepared when this is called.
    const rpt::PreparedReport &preparado = *frxReport.prepared();
    if (comDialogo) {
        // each print starts from the whole report; the range of the last one is not kept
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(0, 0);
        // A refused dialog throws ImpressaoCancelada, which Imprimir and ImprimirEmLotes swallow.
        if (!DialogoImpressaoPadrao()(printer, Dono(), preparado.pageCount(), paginaAtual))
            throw ImpressaoCancelada();
    }
    // what the dialog set (range, current page, copies, collation) prints;
    // later jobs of a batch keep the first job's choices
    rpt::ReportPrinter::printAsSet(preparado, printer, paginaAtual);
}

void TdmFastReport::Imprimir(int paginaAtual)
{
    if (!frxReport.prepared())
        frxReport.prepare();
    // One printer is kept for the object's whole life, so settings carry over from one print to
    // the next, apart from the range that ImprimirLote resets.
    if (!m_impressora)
        m_impressora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    try {
        ImprimirLote(*m_impressora, true, paginaAtual);
    } catch (const ImpressaoCancelada &) {
    }
}

void TdmFastReport::ImprimirEmLotes(int registrosPorLote)
{
    // Worked: 250 records at 100 per batch make jobs of 100, 100 and 50. Each job is prepared and
    // printed on its own, and the dialog appears only before the first.
    TClientDataSet *ligado = frxDBDataset.dataSet();
    if (!ligado || registrosPorLote < 1)
        return;
    TClientDataSet clone;
    clone.CloneCursor(ligado);
    TClientDataSet lote;
    lote.setObjectName(QStringLiteral("cdsLote"));
    // The batch dataset copies each field's name, type and size.
    for (int i = 0; i < ligado->FieldCount(); ++i) {
        const TDataField *f = ligado->Fields(i);
        lote.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    }
    lote.CreateDataSet();
    // The guard binds the source back on any exit, a cancelled dialog included.
    struct Religar {
        TFonteDadosRelatorio &fonte;
        TClientDataSet *ligado;
        ~Religar() { fonte.setDataSet(ligado); }
    } religar{frxDBDataset, ligado};
    frxDBDataset.setDataSet(&lote);

    QPrinter printer(QPrinter::HighResolution);
    bool primeiro = true;
    clone.First();
    while (!clone.Eof()) {
        for (int n = 0; n < registrosPorLote && !clone.Eof(); ++n, clone.Next()) {
            lote.Append();
            for (int i = 0; i < lote.FieldCount(); ++i)
                lote.Fields(i)->setValue(clone.FieldByName(lote.Fields(i)->FieldName())->Value());
            lote.Post();
        }
        frxReport.prepare();
        try {
            ImprimirLote(printer, primeiro);
        } catch (const ImpressaoCancelada &) {
            return; // only the first job asks
        }
        primeiro = false;
        // Emptied here, so each job holds only its own records.
        lote.EmptyDataSet();
    }
}

int TdmFastReport::NovoCodigo()
{
    TSQLQuery query;
    query.SQLConnection = Sistema()->ConexaoDB;
    // Each call advances the generator by one.
    query.SQL << QStringLiteral("select gen_id(COD_REPORTS, 1) as COD from RDB$DATABASE");
    query.Open();
    return query.FieldByName(QStringLiteral("COD")).AsInteger();
}

bool TdmFastReport::frxDesignerSaveReport(rpt::Report &report)
{
    // refused before anything is asked when it could not be read back
    const QByteArray layout = report.save();
    int opcao = 0;
    {
        std::unique_ptr<TfrmFastRepSalvar> salvar(
            TfMdiChild::Criar<TfrmFastRepSalvar>(Dono(), QStringLiteral("/FastRepSalvar")));
        CentrarSobre(salvar.get(), m_designer ? m_designer.data() : Dono());
        opcao = salvar->ShowModal() == QDialog::Accepted ? salvar->Opcao() : 0;
    }
    if (opcao == 2)
        return false;
    // only an ordinary layout (0 or unmarked) is written over; a standard one,
    // or one marked otherwise, is saved as a new layout
    const QVariant marca = cdsRepForm->FieldByName(QStringLiteral("PADRAO_RP"))->Value();
    // Worked: option 0 on a row whose PADRAO_RP is null or 0 overwrites that row; option 0 on
    // PADRAO_RP 1, or any other option, makes a new layout.
    const bool sobrescrever = opcao == 0 && (marca.isNull() || marca.toInt() == 0);
    const bool td = ModoOrdenacao == QLatin1String("TD");
    // the layout and its sort orders are stored together or not at all
    TCRSQLConnection *conexao = Sistema()->ConexaoDB;
    // Any failure rolls back while a transaction is still open, then rethrows.
    auto gravar = [&](const std::function<void()> &passos) {
        conexao->StartTransaction();
        try {
            passos();
            conexao->Commit();
        } catch (...) {
            if (conexao->InTransaction())
                conexao->Rollback();
            throw;
        }
    };
    if (sobrescrever) {
        gravar([&] {
            GravarRelatorio(CodigoRelatorio, false, QString(), layout);
            if (td)
                GravarRepOrd(CodigoRelatorio);
        });
        // Updated after the commit, so the next run reads the new order without reloading.
        cdsRepForm->Edit();
        cdsRepForm->FieldByName(QStringLiteral("ORDEM_RP"))->setAsString(Ordenacao);
        cdsRepForm->Post();
    } else {
        QString descricao;
        {
            std::unique_ptr<TfrmFastRepSaveAs> desc(
                TfMdiChild::Criar<TfrmFastRepSaveAs>(Dono(), QStringLiteral("/FastRepSaveAs")));
            desc->setRepForm(cdsRepForm);
            CentrarSobre(desc.get(), m_designer ? m_designer.data() : Dono());
            desc->edDesc->setText(cdsRepForm->FieldByName(QStringLiteral("DESCRICAO_RP"))->AsString());
            if (desc->ShowModal() != QDialog::Accepted)
                return false;
            descricao = desc->edDesc->text();
        }
        // The old code is kept so that its stored orders can be copied to the new one.
        const int antigo = CodigoRelatorio;
        const int novo = NovoCodigo();
        gravar([&] {
            GravarRelatorio(novo, true, descricao, layout);
            // the sort orders go with the copy
            if (td)
                GravarRepOrd(novo);
            else
                ExecutarSql(QStringLiteral("insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, "
                                           "ORDENACAO_RO) select 0, :NOVO, FRX_USER_NAME_RO, ORDENACAO_RO "
                                           "from REPORTS_ORDENACAO where COD_REPORTS_RO = :ANTIGO"),
                            {{QStringLiteral("NOVO"), novo}, {QStringLiteral("ANTIGO"), antigo}});
        });
        // The copy becomes the current layout with PADRAO_RP 0, so the next save with option 0
        // overwrites the copy.
        CodigoRelatorio = novo;
        CarregarRepForm();
        cdsRepForm->Locate(QStringLiteral("CODIGO_RP"), novo);
    }
    return true;
}

void TdmFastReport::GravarRelatorio(int codigo, bool novo, const QString &descricao, const QByteArray &layout)
{
    // New rows get PADRAO_RP 0, SISTEMA_RP 5, the current user and time, and the present
    // Ordenacao.
    if (novo) {
        ExecutarSql(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, "
                                "DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) values (:COD, :DESCR, :ARQ, :FORM, 0, "
                                ":DT, :ORDEM, 5, :USU)"),
                 {{QStringLiteral("COD"), codigo},
                  {QStringLiteral("DESCR"), descricao},
                  {QStringLiteral("ARQ"), layout},
                  {QStringLiteral("FORM"), Formulario},
                  {QStringLiteral("DT"), QDateTime::currentDateTime()},
                  {QStringLiteral("ORDEM"), Ordenacao},
                  {QStringLiteral("USU"), Sistema()->Usuario}});
        return;
    }
    // The count of updated rows decides the outcome: anything but 1 throws.
    const int gravadas =
        ExecutarSql(QStringLiteral("update REPORTS set ARQUIVO_RP = :ARQ, DTALTER_RP = :DT, ORDEM_RP = :ORDEM "
                                   "where CODIGO_RP = :COD"),
                    {{QStringLiteral("ARQ"), layout},
                     {QStringLiteral("DT"), QDateTime::currentDateTime()},
                     {QStringLiteral("ORDEM"), Ordenacao},
                     {QStringLiteral("COD"), codigo}});
    // the row may have been deleted meanwhile (another station): nothing was
    // stored, and saying so keeps the designer open with the work
    if (gravadas != 1)
        throw Exception(QStringLiteral("O relatório %1 não existe mais no banco de dados e não foi gravado. "
                                       "Salve-o como um novo relatório.")
                            .arg(codigo));
}

void TdmFastReport::ExportarEmail()
{
    // A folder named Email beside the executable, created when it is missing.
    const QString pasta = QDir(AppPaths::executableDir()).filePath(QStringLiteral("Email"));
    if (!QDir().mkpath(pasta))
        throw Exception(QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(pasta));
    if (!frxReport.prepared())
        frxReport.prepare();
    // a folder of its own per export: two exports at once keep their
    // attachments, each named after its report
    const QString exportacao = QDir(pasta).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(exportacao))
        throw Exception(QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(exportacao));
    const QString base = QDir(exportacao).filePath(EmailRelatorio::NomeArquivo(Titulo));
    const QString pdf = base + QStringLiteral(".pdf");
    const QString html = base + QStringLiteral(".html");
    // on a worker, through a reader of its own: the preview goes on showing the pages
    std::shared_ptr<rpt::PreparedReport> paginas = rpt::PreparedReport::reader(frxReport.preparedPages());
    try {
        JobWait::run(Dono(), QStringLiteral("Exportando o relatório"), [paginas, pdf, html, titulo = Titulo](JobControl &c) {
            const int n = paginas->pageCount();
            int feitas = 0;  // pages of the files already written
            // Worked: with 10 pages, reads during the PDF report progress up to 10 of 20, and
            // reads during the HTML report 11 to 20, because feitas becomes 10 in between.
            paginas->setReadHook([&c, &feitas, n](int pagina) {
                c.checkCanceled();
                c.report(QStringLiteral("Exportando o relatório"), feitas + pagina + 1, 2 * qint64(n));
            });
            // Cancelling is checked at each page read and wherever the export calls back.
            const auto cancelado = [&c] { c.checkCanceled(); };
            rpt::exportReport(*paginas, rpt::ExportFormat::Pdf, pdf, {titulo, cancelado});
            feitas = n;
            rpt::exportReport(*paginas, rpt::ExportFormat::Html, html, {QString(), cancelado});
        });
    } catch (...) {
        // one file without the other is of no use
        QFile::remove(pdf);
        QFile::remove(html);
        QDir().rmdir(exportacao);
        throw;
    }

    TEmailRelatorio email;
    email.anexo = pdf;
    EmailRelatorio::Abridor abridor;
    // The standard window gets a fixed subject and body. Otherwise the mail client gets
    // AssuntoEmail, with the HTML file stripped of accents as the body, or an empty body when the
    // file cannot be read.
    if (EmailPadrao) {
        email.assunto = QStringLiteral("Enviar Relatório");
        email.corpo = QStringLiteral("Relatório em Anexo...");
        abridor = EmailRelatorio::JanelaPadrao();
    } else {
        email.assunto = AssuntoEmail;
        QFile f(html);
        if (f.open(QIODevice::ReadOnly))
            email.corpo = RemoverAcentos(QString::fromUtf8(f.readAll()));
        abridor = EmailRelatorio::ClienteEmail();
    }
    // the files go once handed over (the standard window has sent the
    // message or was closed), the others when the preview closes
    m_arquivosEmail << pdf << html;
    // Without an opener, the files stay where the alert says until the preview closes or this
    // object goes.
    if (!abridor) {
        Alerta(QStringLiteral("A janela de e-mail não está disponível nesta instalação. "
                              "O relatório foi exportado para \"%1\" e \"%2\".")
                   .arg(QDir::toNativeSeparators(pdf), QDir::toNativeSeparators(html)));
        return;
    }
    // A true answer removes the files and their folder at once and drops them from the list;
    // otherwise they wait for RemoverArquivosEmail.
    if (abridor(Dono(), email)) {
        QFile::remove(pdf);
        QFile::remove(html);
        QDir().rmdir(exportacao);
        m_arquivosEmail.removeAll(pdf);
        m_arquivosEmail.removeAll(html);
    }
}
