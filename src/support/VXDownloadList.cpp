#include "support/VXDownloadList.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetEncoding.h"
#include "platform/core/Job.h"
#include "platform/ui/ErrorDisplay.h"
#include "support/RespostaHttp.h"
#include "support/ServicosZenvik.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Published files may be large and links slow: a transfer fails only when
// nothing moves for this long (the user may cancel sooner).
constexpr qint64 MaiorArquivo = qint64(512) * 1024 * 1024;
constexpr int TempoSemProgressoMs = 60000;

// What a job needs, copied: the item is not read from another thread.
struct TPedido {
    QString url;
    QString caminho;
    QString certificadoCA;
};

// Each folder of the name percent-encoded: a blank or "#" stays part of the name.
QString CaminhoNaUrl(const QString &arquivo)
{
    QStringList partes = QString(arquivo).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (QString &parte : partes)
        parte = QString::fromLatin1(NetEncoding::urlEncode(parte));
    return partes.join(QLatin1Char('/'));
}

// Fetches one file on the job's worker; the error text, empty when the file
// is in place. Only a complete file takes the target's place.
QString BaixarArquivo(const TPedido &pedido, const JobControl &controle)
{
    try {
        const QString pasta = QFileInfo(pedido.caminho).absolutePath();
        if (!QDir().mkpath(pasta))
            return QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta);
        QSaveFile arquivo(pedido.caminho);
        if (!arquivo.open(QIODevice::WriteOnly))
            return QStringLiteral("Não foi possível gravar %1: %2").arg(pedido.caminho, arquivo.errorString());
        HttpClient cliente;
        cliente.setExtraCaFile(pedido.certificadoCA);
        cliente.setReadTimeout(TempoSemProgressoMs);
        cliente.setDeadline(0);
        cliente.setMaxAnswerSize(MaiorArquivo);
        cliente.setHeader("Cache-Control", "no-cache"); // always the published file, never a cached copy
        cliente.setProgressHook([controle](qint64 recebido, qint64 total, qint64, qint64) {
            controle.report(QString(), recebido, total);
            return !controle.isCanceled();
        });
        const HttpResponse resposta = cliente.download(pedido.url, arquivo);
        if (resposta.statusCode != 200)
            return QStringLiteral("Resposta inesperada de %1: %2").arg(pedido.url, RespostaHttp::Descrever(resposta));
        controle.checkCanceled();
        if (!arquivo.commit())
            return QStringLiteral("Não foi possível gravar %1: %2").arg(pedido.caminho, arquivo.errorString());
        return QString();
    } catch (const EJobCanceled &) {
        throw;
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

} // namespace

QString TVXDownloadItem::DisplayName() const
{
    return Arquivo.isEmpty() ? QStringLiteral("Novo arquivo") : Arquivo;
}

TVXDownloadItem *TVXDownloadCollection::Add()
{
    m_itens.push_back(std::make_unique<TVXDownloadItem>());
    return m_itens.back().get();
}

TVXDownloadList::TVXDownloadList(QObject *owner) : QObject(owner)
{
    try {
        UrlServidor = TServicosZenvik::Carregar().UrlDownloads();
    } catch (const Exception &) {
        // an invalid address is reported by each download that needs it
    }
}

TVXDownloadList::~TVXDownloadList() = default; // a running job goes with the list, cancelled

QString TVXDownloadList::CaminhoLocal(const TVXDownloadItem &item)
{
    static const QRegularExpression app(QStringLiteral("%APP%"), QRegularExpression::CaseInsensitiveOption);
    QString pasta = QString(item.Destino).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString programa = AppPaths::executableDir();
    if (!programa.endsWith(QLatin1Char('/')))
        programa += QLatin1Char('/');
    pasta = QDir::cleanPath(pasta.replace(app, programa)); // "%APP%\\x" leaves a doubled separator
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta + QFileInfo(QString(item.Arquivo).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

void TVXDownloadList::Iniciar()
{
    if (m_emAndamento)
        throw Exception(QStringLiteral("Os arquivos já estão sendo baixados."));
    m_emAndamento = true;
    m_atual = -1;
    Proximo();
}

void TVXDownloadList::Proximo()
{
    int proximo = m_atual + 1;
    while (proximo < m_arquivos.Count() && !m_arquivos.Items(proximo)->Enabled)
        ++proximo;
    m_atual = proximo;
    if (proximo < m_arquivos.Count()) {
        Baixar(m_arquivos.Items(proximo));
        return;
    }
    m_emAndamento = false;
    emit OnDownloadComplete();
}

void TVXDownloadList::Baixar(TVXDownloadItem *item)
{
    // nothing to fetch, or a file kept as it is: no request at all
    const QString caminho = CaminhoLocal(*item);
    if (item->Arquivo.isEmpty() || item->Destino.isEmpty()
        || (item->Tipo == tdBaixarInexistente && QFileInfo::exists(caminho))) {
        QMetaObject::invokeMethod(this, [this, item] { Concluido(item, QString()); }, Qt::QueuedConnection);
        return;
    }
    if (UrlServidor.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, item] {
                Concluido(item, QStringLiteral("Endereço de downloads não configurado: informe [%1] Downloads ou "
                                               "Servicos no arquivo Parametros.ini.")
                                    .arg(QString::fromLatin1(TServicosZenvik::SecaoEnderecos)));
            },
            Qt::QueuedConnection);
        return;
    }
    TPedido pedido{UrlServidor + CaminhoNaUrl(item->Arquivo), caminho, TServicosZenvik::Carregar().CertificadoCA()};
    m_job = Job::start(
        this, [pedido](JobControl &c) { return BaixarArquivo(pedido, c); },
        [this, item](const QString &erro) { Concluido(item, erro); });
    m_job->onFailed([this, item](const std::exception &e) { Concluido(item, ErrorDisplay::textOf(e)); });
    connect(m_job, &Job::progressed, this,
            [this, item](const QString &, qint64 posicao, qint64 maximo) { emit OnProgress(item, maximo, posicao); });
    connect(m_job, &Job::finished, m_job, &QObject::deleteLater);
}

void TVXDownloadList::Cancelar()
{
    if (!m_emAndamento)
        return;
    if (m_job)
        m_job->cancel(); // the transfer stops; the file being fetched is not kept
    m_emAndamento = false;
    m_atual = m_arquivos.Count();
    emit OnDownloadCanceled();
}

void TVXDownloadList::Concluido(TVXDownloadItem *item, const QString &erro)
{
    if (!m_emAndamento)
        return;
    if (!erro.isEmpty())
        emit OnDownloadError(item, erro);
    Proximo();
}
