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

// Each folder of the name percent-encoded: a blank or "#" stays part of the name.
QString CaminhoNaUrl(const QString &arquivo)
{
    QStringList partes = QString(arquivo).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (QString &parte : partes)
        parte = QString::fromLatin1(NetEncoding::urlEncode(parte));
    return partes.join(QLatin1Char('/'));
}

} // namespace

// Reports the progress of one transfer to the list, on the list's thread.
class TUpdateService {
public:
    TUpdateService(TVXDownloadList *lista, TVXDownloadItem *item) : m_lista(lista), m_item(item) {}

    void OnProgress(qint64 position, qint64 max)
    {
        if (position == m_position && max == m_max)
            return;
        m_position = position;
        m_max = max;
        QMetaObject::invokeMethod(
            m_lista, [lista = m_lista, item = m_item, max, position] { emit lista->OnProgress(item, max, position); },
            Qt::QueuedConnection);
    }

private:
    TVXDownloadList *m_lista;
    TVXDownloadItem *m_item;
    qint64 m_position = -1;
    qint64 m_max = -1;
};

// Fetches one item on a thread of its own and hands the result back to the
// list's thread.
class TThreadUpdate : public QThread {
public:
    TThreadUpdate(TVXDownloadList *lista, TVXDownloadItem *item, TPedido pedido)
        : m_lista(lista), m_item(item), m_pedido(std::move(pedido)), m_servico(lista, item)
    {
    }
    // Gives up the transfer (the list is going away).
    void Cancelar() { m_cancelar = true; }

protected:
    void run() override
    {
        const QString erro = Baixar();
        QMetaObject::invokeMethod(
            m_lista, [lista = m_lista, item = m_item, erro] { lista->Concluido(item, erro); }, Qt::QueuedConnection);
    }

private:
    // The error text, empty when the file is in place.
    QString Baixar()
    {
        try {
            const QString pasta = QFileInfo(m_pedido.caminho).absolutePath();
            if (!QDir().mkpath(pasta))
                return QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta);
            QSaveFile arquivo(m_pedido.caminho);
            if (!arquivo.open(QIODevice::WriteOnly))
                return QStringLiteral("Não foi possível gravar %1: %2").arg(m_pedido.caminho, arquivo.errorString());
            HttpClient cliente;
            cliente.setExtraCaFile(m_pedido.certificadoCA);
            cliente.setReadTimeout(TempoLeituraMs);
            cliente.setDeadline(TempoTotalMs);
            cliente.setMaxAnswerSize(MaiorArquivo);
            cliente.setHeader("Cache-Control", "no-cache"); // always the published file, never a cached copy
            cliente.setProgressHook([this](qint64 recebido, qint64 total, qint64, qint64) {
                m_servico.OnProgress(recebido, total);
                return !m_cancelar.load();
            });
            cliente.download(m_pedido.url, arquivo);
            // only a complete file takes the target's place
            if (!arquivo.commit())
                return QStringLiteral("Não foi possível gravar %1: %2").arg(m_pedido.caminho, arquivo.errorString());
            return QString();
        } catch (const Exception &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QString::fromLocal8Bit(e.what());
        }
    }

    TVXDownloadList *m_lista;
    TVXDownloadItem *m_item;
    TPedido m_pedido;
    TUpdateService m_servico;
    std::atomic<bool> m_cancelar = false;
};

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
        m_thread->Cancelar();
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
    m_thread = std::make_unique<TThreadUpdate>(this, item, std::move(pedido));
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
