/*
 * Closes a dispatch day for one branch. Executar reads the day's shipments grouped by carrier and
 * compares each carrier's totals with the close already stored. It emits a manifest only for
 * carriers that are new or whose totals changed, then records the close in one transaction.
 * LerEmbarques builds one Carga per carrier, holding the summary and the manifest rows in Campos
 * order. CarregarLayout loads the report once, and Emitir feeds it each carrier's rows in turn as
 * an in-memory data source. Gravar runs last, so the stored close changes only after every
 * manifest went out, and the next close compares against it.
 */
#include "app/FechamentoExpedicao.h"

#include <QWidget>

#include "app/ConexaoPropria.h"
#include "platform/core/Exception.h"
#include "platform/core/Job.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "reports/RomaneioEmbarque.h"
#include "reports/TdmFastReport.h"
#include "reports/engine/DataSource.h"
#include "reports/engine/Exports.h"
#include "reports/engine/LayoutError.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPrinter.h"

#include <QDir>
#include <QPrinter>
#include <map>

namespace FechamentoExpedicao {

namespace {

// Date format of the progress and error messages and of the DATA_EMBARQUE report variable.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
// Column order of every manifest row: LerEmbarques reads each name with FieldByName and fills rows
// in this order, and Emitir declares the data source with the same list, so values and column
// names stay aligned only while both use it.
const QStringList Campos = {QStringLiteral("DT_EMBARQUE_EM"), QStringLiteral("USUARIO_EM"), QStringLiteral("FILIAL_NS"),
                            QStringLiteral("DOCTO_NS"),       QStringLiteral("SERIE_NS"),   QStringLiteral("CODIGO_NS"),
                            QStringLiteral("NOME_NS"),        QStringLiteral("TRANSP_NS"),  QStringLiteral("TRANSPORTADORA"),
                            QStringLiteral("VOLUMES"),        QStringLiteral("PARES")};

// One carrier's shipments of the day, as its manifest lists them.
struct Carga {
    // Totals compared with the stored close by Mudou and written by Gravar: notas counts query
    // rows and volumes sums VOLUMES.
    TFechamentosDia::Linha resumo;
    // One value list per shipment, in Campos order, handed to the report as a data row.
    QVector<QVariantList> linhas;
};

// Runs the manifest query over the half-open range from midnight of the day to midnight of the
// next, for the branch, and groups rows by TRANSP_NS. std::map keeps carriers sorted by code,
// which is the order Executar emits manifests in.
std::map<int, Carga> LerEmbarques(TCRSQLConnection *conexao, const QDate &dia, int filial)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    q.SQL = RomaneioEmbarque::SqlEmbarques(true);
    q.ParamByName(QStringLiteral("INICIO")).setAsDateTime(QDateTime(dia, QTime(0, 0)));
    q.ParamByName(QStringLiteral("FIM")).setAsDateTime(QDateTime(dia.addDays(1), QTime(0, 0)));
    q.ParamByName(QStringLiteral("FILIAL")).setAsInteger(filial);
    q.Open();
    std::map<int, Carga> cargas;
    for (; !q.Eof(); q.Next()) {
        const int transp = q.FieldByName(QStringLiteral("TRANSP_NS")).AsInteger();
        // operator[] creates a zeroed Carga the first time a carrier code appears, so the counters
        // below start from 0.
        Carga &c = cargas[transp];
        const QDateTime quando = q.FieldByName(QStringLiteral("DT_EMBARQUE_EM")).AsDateTime();
        const qint64 volumes = q.FieldByName(QStringLiteral("VOLUMES")).AsLargeInt();
        c.resumo.transp = transp;
        c.resumo.transportadora = q.FieldByName(QStringLiteral("TRANSPORTADORA")).AsString();
        // Each query row counts as one invoice; e.g. three rows with 2, 5 and 1 volumes give notas
        // 3 and volumes 8.
        c.resumo.notas += 1;
        c.resumo.volumes += volumes;
        // A default QDateTime is invalid, so the first row always sets the latest time and later
        // rows replace it only when newer.
        if (!c.resumo.ultimoEmbarque.isValid() || quando > c.resumo.ultimoEmbarque)
            c.resumo.ultimoEmbarque = quando;
        QVariantList linha;
        for (const QString &campo : Campos) {
            const TField f = q.FieldByName(campo);
            // The shipment time is the value already read above, counts go in as 64-bit integers,
            // and the three code columns stay null instead of turning into 0 when the database
            // holds null; everything else goes in as text.
            if (campo == QLatin1String("DT_EMBARQUE_EM"))
                linha << quando;
            else if (campo == QLatin1String("VOLUMES") || campo == QLatin1String("PARES"))
                linha << f.AsLargeInt();
            else if (campo == QLatin1String("FILIAL_NS") || campo == QLatin1String("CODIGO_NS")
                     || campo == QLatin1String("TRANSP_NS"))
                linha << (f.IsNull() ? QVariant() : QVariant(f.AsInteger()));
            else
                linha << f.AsString();
        }
        c.linhas.append(linha);
    }
    return cargas;
}

// Whether a carrier needs a new manifest: only the invoice count, the volume total and the latest
// shipment time are compared, so a change of carrier name alone does not count.
bool Mudou(const TFechamentosDia::Linha &antes, const TFechamentosDia::Linha &agora)
{
    return antes.notas != agora.notas || antes.volumes != agora.volumes
           || antes.ultimoEmbarque != agora.ultimoEmbarque;
}

// Returns ARQUIVO_RP of the first REPORTS row the where clause selects, with :VALOR bound to
// valor, or an empty array when no row matches. The clause may carry its own ordering and row
// limit.
QByteArray LayoutGravado(TCRSQLConnection *conexao, const QString &condicao, const QString &valor)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    q.SQL << QStringLiteral("select ARQUIVO_RP from REPORTS where ") + condicao;
    q.ParamByName(QStringLiteral("VALOR")).setAsString(valor);
    q.Open();
    return q.Eof() ? QByteArray() : q.FieldByName(QStringLiteral("ARQUIVO_RP")).Value().toByteArray();
}

// The manifest layout of the scan window: the one named so, else its first
// standard layout.
void CarregarLayout(rpt::Report &relatorio, TCRSQLConnection *conexao, const QString &relatorioBase)
{
    // Among the layouts of the manifest form, the one described as 'Romaneio de Embarque' comes
    // first, then higher PADRAO_RP, then the lowest CODIGO_RP; rows 1 keeps only that one.
    const QByteArray xml = LayoutGravado(
        conexao,
        QStringLiteral("FORMULARIO_RP = :VALOR order by case when DESCRICAO_RP = 'Romaneio de Embarque' then 0 "
                       "else 1 end, PADRAO_RP desc, CODIGO_RP rows 1"),
        RomaneioEmbarque::Formulario);
    // An empty result stops the whole close before anything is printed or recorded.
    if (xml.isEmpty())
        throw Exception(QStringLiteral("Não existe nenhum relatório configurado para o formulário \"%1\".")
                            .arg(RomaneioEmbarque::Formulario));
    // Templates the layout refers to are fetched by file name when the report asks for them. A
    // non-empty relatorioBase replaces every requested name, so all of them resolve to the base
    // layout. The connection pointer and relatorioBase are captured by value.
    relatorio.setTemplateLoader([conexao, relatorioBase](const QString &nome) {
        return LayoutGravado(conexao, QStringLiteral("NOMEARQUIVO_RP = :VALOR"),
                             relatorioBase.isEmpty() ? nome : relatorioBase);
    });
    try {
        relatorio.load(xml);
    } catch (const rpt::LayoutError &e) {
        throw Exception(QStringLiteral("O romaneio de embarque não pôde ser lido: %1").arg(e.message()));
    }
}

// Builds a data source named frxDBDataset1 from the carrier's rows and puts it on the shared
// report. It prepares the report and either writes a PDF into pedido.pasta or prints on a QPrinter
// with the print dialog turned off.
void Emitir(const Pedido &pedido, rpt::Report &relatorio, const Carga &carga, Resultado &resultado)
{
    rpt::MemoryDataSource dados(QStringLiteral("frxDBDataset1"), Campos);
    for (const QVariantList &linha : carga.linhas)
        dados.appendRow(linha);
    // Drops any source of the same name left on the report, so the prepared manifest holds only
    // this carrier's rows.
    relatorio.removeDataSource(dados.name());
    // The report gets the address of this local object, which is removed again below before the
    // function returns.
    relatorio.addDataSource(&dados);
    const rpt::PreparedReport &pronto = relatorio.prepare();
    if (pedido.destino == Destino::Pdf) {
        const QString arquivo =
            QDir(pedido.pasta).filePath(NomeArquivo(pedido.dia, pedido.filial, carga.resumo.transportadora));
        rpt::PdfExport::write(pronto, arquivo, QStringLiteral("Romaneio de Embarque"));
        resultado.arquivos << arquivo;
    } else {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setDocName(QStringLiteral("Romaneio de Embarque - ") + carga.resumo.transportadora);
        rpt::PrintOptions opcoes;
        opcoes.showDialog = false;
        rpt::ReportPrinter::print(pronto, impressora, opcoes);
    }
    relatorio.removeDataSource(dados.name());
    // Recorded for printer and PDF alike; arquivos receives only the PDF paths.
    resultado.impressas << carga.resumo.transportadora;
}

// Records the close in one transaction. It first deletes stored rows of carriers that no longer
// shipped on the day, then upserts one row per current carrier keyed by day, branch and carrier,
// stamped with the server's current time. Unchanged carriers are rewritten too, so every row of
// the day carries the latest close time, which TFechamentosDia::FechadoEm relies on. Any failure
// rolls everything back and rethrows.
void Gravar(TCRSQLConnection *conexao, const Pedido &pedido, const std::map<int, Carga> &cargas,
            const QVector<TFechamentosDia::Linha> &anteriores)
{
    conexao->StartTransaction();
    try {
        TSQLQuery q;
        q.SQLConnection = conexao;
        for (const TFechamentosDia::Linha &antiga : anteriores) {
            // Carriers still present are rewritten by the upsert below, so only the ones that
            // vanished are deleted.
            if (cargas.count(antiga.transp))
                continue;
            q.SQL.clear();
            q.SQL << QStringLiteral("delete from EXPEDICAO_FECHAMENTO where DATA_FE = :DIA and FILIAL_FE = :FILIAL")
                  << QStringLiteral("  and TRANSP_FE = :TRANSP");
            q.ParamByName(QStringLiteral("DIA")).setAsDateTime(QDateTime(pedido.dia, QTime(0, 0)));
            q.ParamByName(QStringLiteral("FILIAL")).setAsInteger(pedido.filial);
            q.ParamByName(QStringLiteral("TRANSP")).setAsInteger(antiga.transp);
            q.ExecSQL();
        }
        for (const auto &[transp, carga] : cargas) {
            q.SQL.clear();
            q.SQL << QStringLiteral("update or insert into EXPEDICAO_FECHAMENTO (DATA_FE, FILIAL_FE, TRANSP_FE,")
                  << QStringLiteral("  TRANSPORTADORA_FE, NOTAS_FE, VOLUMES_FE, ULTIMO_EMBARQUE_FE, USUARIO_FE,")
                  << QStringLiteral("  DT_FECHAMENTO_FE)")
                  << QStringLiteral("values (:DIA, :FILIAL, :TRANSP, :NOME, :NOTAS, :VOLUMES, :ULTIMO, :USUARIO,")
                  << QStringLiteral("  cast('NOW' as timestamp))")
                  << QStringLiteral("matching (DATA_FE, FILIAL_FE, TRANSP_FE)");
            q.ParamByName(QStringLiteral("DIA")).setAsDateTime(QDateTime(pedido.dia, QTime(0, 0)));
            q.ParamByName(QStringLiteral("FILIAL")).setAsInteger(pedido.filial);
            q.ParamByName(QStringLiteral("TRANSP")).setAsInteger(transp);
            // The name is cut to 60 characters and the user to 20, the widths of TRANSPORTADORA_FE
            // and USUARIO_FE.
            q.ParamByName(QStringLiteral("NOME")).setAsString(carga.resumo.transportadora.left(60));
            q.ParamByName(QStringLiteral("NOTAS")).setAsInteger(carga.resumo.notas);
            q.ParamByName(QStringLiteral("VOLUMES")).setAsInteger(int(carga.resumo.volumes));
            q.ParamByName(QStringLiteral("ULTIMO")).setAsDateTime(carga.resumo.ultimoEmbarque);
            q.ParamByName(QStringLiteral("USUARIO")).setAsString(pedido.usuario.left(20));
            q.ExecSQL();
        }
        conexao->Commit();
    } catch (...) {
        conexao->Rollback();
        throw;
    }
}

} // namespace

// Every character other than a letter, digit, blank or hyphen becomes an underscore. Runs of
// blanks then collapse and the name is cut to 60 characters; e.g. carrier "A/B Ltda." on branch 2
// gives "Romaneio <yyyy-MM-dd> filial 2 A_B Ltda_.pdf".
QString NomeArquivo(const QDate &dia, int filial, const QString &transportadora)
{
    QString nome;
    for (const QChar c : transportadora)
        nome += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return QStringLiteral("Romaneio %1 filial %2 %3.pdf")
        .arg(dia.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(filial)
        .arg(nome.simplified().left(60));
}

// Runs read, compare, emit, record in that order on one connection of its own. A day with no
// shipment from the branch throws before any layout is loaded. A re-close with no change prints
// nothing but still rewrites the close time.
Resultado Executar(const Pedido &pedido, JobControl &controle)
{
    controle.report(QStringLiteral("Lendo os embarques de %1...").arg(pedido.dia.toString(FormatoData)));
    const auto conexao = ConexaoPropria::Abrir(pedido.conexao);
    const std::map<int, Carga> cargas = LerEmbarques(conexao.get(), pedido.dia, pedido.filial);
    if (cargas.empty())
        throw Exception(QStringLiteral("Nenhum embarque da filial %1 em %2.")
                            .arg(pedido.filial)
                            .arg(pedido.dia.toString(FormatoData)));
    // The stored close is read before anything is written, so the comparison sees the previous
    // close.
    const QVector<TFechamentosDia::Linha> anteriores = TFechamentosDia(conexao.get()).Linhas(pedido.dia, pedido.filial);
    QVector<const Carga *> aEmitir;
    for (const auto &[transp, carga] : cargas) {
        // transp is copied by an init-capture because a structured binding cannot be captured by
        // name before C++20.
        auto antes = std::find_if(anteriores.begin(), anteriores.end(),
                                  [transp = transp](const TFechamentosDia::Linha &l) { return l.transp == transp; });
        // A carrier is emitted when it has no stored row or its totals differ; e.g. stored 4
        // invoices and 10 volumes against 5 and 12 now prints it again.
        if (antes == anteriores.end() || Mudou(*antes, carga.resumo))
            aEmitir << &carga;
    }
    Resultado resultado;
    // Counts every carrier with shipments, including those skipped as unchanged.
    resultado.transportadoras = int(cargas.size());
    if (!aEmitir.isEmpty()) {
        // One report and one layout serve every carrier; only the data source changes between
        // manifests.
        rpt::Report relatorio;
        CarregarLayout(relatorio, conexao.get(), pedido.relatorioBase);
        relatorio.clearVariables();
        relatorio.setVariable(QStringLiteral("TITULO_RELATORIO"), TdmFastReport::Aspas(QStringLiteral("Romaneio de Embarque")));
        relatorio.setVariable(QStringLiteral("NOME_EMPRESA"), TdmFastReport::Aspas(pedido.nomeEmpresa));
        relatorio.setVariable(QStringLiteral("COD_EMPRESA"), TdmFastReport::Aspas(pedido.codEmpresa));
        relatorio.setVariable(QStringLiteral("CODIGO_RELATORIO"), QStringLiteral("0"));
        relatorio.setVariable(QStringLiteral("DATA_EMBARQUE"), TdmFastReport::Aspas(pedido.dia.toString(FormatoData)));
        // The export folder is created, with any missing parents, before the first PDF is written.
        if (pedido.destino == Destino::Pdf)
            QDir().mkpath(pedido.pasta);
        for (int i = 0; i < aEmitir.size(); ++i) {
            // Checked before each manifest, so a cancel takes effect between carriers.
            controle.checkCanceled();
            controle.report(QStringLiteral("Romaneio de %1").arg(aEmitir[i]->resumo.transportadora), i, aEmitir.size());
            Emitir(pedido, relatorio, *aEmitir[i], resultado);
        }
    }
    // the close is recorded once every manifest went out; a cancel before leaves the day as it was
    controle.checkCanceled();
    Gravar(conexao.get(), pedido, cargas, anteriores);
    return resultado;
}

} // namespace FechamentoExpedicao
