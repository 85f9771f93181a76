#include "support/VXDownloadList.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetEncoding.h"
#include "support/ServicosZenvik.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

namespace {

// Published files may be large and links slow: generous limits, but limits.
constexpr qint64 MaiorArquivo = qint64(512) * 1024 * 1024;
constexpr int TempoLeituraMs = 60000;
constexpr int TempoTotalMs = 60 * 60 * 1000;

// What a worker needs, copied: the item is not read from another thread.
struct TPedido {
    QString url;
    QString caminho;
    QString certificadoCA;
};

QString Baixar(const TPedido &pedido, const std::atomic<bool> &cancelar,
               const std::function<void(qint64, qint64)> &progresso)
{
    try {
        if (!QDir().mkpath(QFileInfo(pedido.caminho).absolutePath()))
            return QStringLiteral("Não foi possível criar a pasta %1.").arg(QFileInfo(pedido.caminho).absolutePath());
        QSaveFile arquivo(pedido.caminho);
        if (!arquivo.open(QIODevice::WriteOnly))
            return QStringLiteral("Não foi possível gravar %1: %2").arg(pedido.caminho, arquivo.errorString());
        HttpClient cliente;
        cliente.setExtraCaFile(pedido.certificadoCA);
        cliente.setReadTimeout(TempoLeituraMs);
        cliente.setDeadline(TempoTotalMs);
        cliente.setMaxAnswerSize(MaiorArquivo);
        cliente.setHeader("Cache-Control", "no-cache"); // always the published file, never a cached copy
        qint64 ultimo = -1;
        cliente.setProgressHook([&](qint64 recebido, qint64 total, qint64, qint64) {
            if (recebido != ultimo) {
                ultimo = recebido;
                progresso(total, recebido);
            }
            return !cancelar.load();
        });
        cliente.download(pedido.url, arquivo);
        if (!arquivo.commit())
            return QStringLiteral("Não foi possível gravar %1: %2").arg(pedido.caminho, arquivo.errorString());
        return QString();
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

// Each folder of the name percent-encoded: a blank or "#" stays part of the name.
QString CaminhoNaUrl(const QString &arquivo)
{
    QStringList partes = QString(arquivo).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (QString &parte : partes)
        parte = QString::fromLatin1(NetEncoding::urlEncode(parte));
    return partes.join(QLatin1Char('/'));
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

TVXDownloadList::~TVXDownloadList()
{
    if (m_thread) {
        m_cancelar->store(true);
        m_thread->wait();
    }
}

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
    m_cancelar = std::make_shared<std::atomic<bool>>(false);
    auto cancelar = m_cancelar;
    m_thread.reset(QThread::create([this, item, pedido, cancelar] {
        const QString erro = ::Baixar(pedido, *cancelar, [this, item](qint64 total, qint64 recebido) {
            QMetaObject::invokeMethod(this, [this, item, total, recebido] { emit OnProgress(item, total, recebido); },
                                      Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(this, [this, item, erro] { Concluido(item, erro); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void TVXDownloadList::Concluido(TVXDownloadItem *item, const QString &erro)
{
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    if (!erro.isEmpty())
        emit OnDownloadError(item, erro);
    Proximo();
}
