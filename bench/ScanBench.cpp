/*
 * Sets up a scan-window benchmark. It locates or builds the benchmark database and can copy it
 * into a local Firebird server's folder. It writes the Parametros.ini and Chaves.ini that the
 * session reads from a temporary program folder, then starts a ScanStation there. gravar and
 * executar turn a failed write or a failing helper process into Exception.
 */
#include "ScanBench.h"

#include "app/FExpedora.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "session/Sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <cstdio>

namespace {

void gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw Exception(QStringLiteral("não foi possível gravar ") + arquivo);
}

void executar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Exception(programa + QStringLiteral(" falhou"));
}

} // namespace

// The script runs only when the file is absent; an existing file is reused as it is.
QString ScanBench::arquivoBanco(const QString &tamanho)
{
    const QString build = QStringLiteral(EXPEDORA_BENCH_BUILD_DIR);
    const QString arquivo = build + QStringLiteral("/bench-data/scan-") + tamanho + QStringLiteral(".fdb");
    if (!QFile::exists(arquivo))
        executar(QStringLiteral(EXPEDORA_SOURCE_DIR "/scripts/make-bench-db"), {build, tamanho});
    return arquivo;
}

// The copy is redone when it is missing or older than the source file. The result has the form
// server:path, for example localhost:<folder>/bench-scan-1m.fdb.
QString ScanBench::bancoNoServidor(const QString &tamanho)
{
    const QString servidor = qEnvironmentVariable("EXPEDORA_FB_SERVER");
    const QString pasta = qEnvironmentVariable("EXPEDORA_FB_SERVER_DIR");
    if (servidor.isEmpty() || pasta.isEmpty())
        return QString();
    const QString origem = arquivoBanco(tamanho);
    const QString copia = QDir(pasta).filePath(QStringLiteral("bench-scan-") + tamanho + QStringLiteral(".fdb"));
    if (!QFile::exists(copia) || QFileInfo(copia).lastModified() < QFileInfo(origem).lastModified()) {
        std::fprintf(stderr, "copying %s to the server's folder\n", qPrintable(origem));
        QFile::remove(copia);
        if (!QFile::copy(origem, copia))
            throw Exception(QStringLiteral("não foi possível copiar ") + origem);
        // the server runs as its own user and must own what it opens
        executar(QStringLiteral("chown"), {QStringLiteral("firebird:firebird"), copia});
    }
    return servidor + QLatin1Char(':') + copia;
}

ScanBench::ScanBench(const QString &settingsDb)
{
    gravar(m_pasta.filePath(QStringLiteral("Parametros.ini")),
           "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=" + settingsDb.toUtf8() + "\n");
    // Chaves.ini holds key 1, which is ISC_PASSWORD or masterkey when that variable is unset.
    gravar(m_pasta.filePath(QStringLiteral("Chaves.ini")),
           "[CHAVE]\n1=" + qEnvironmentVariable("ISC_PASSWORD", QStringLiteral("masterkey")).toUtf8() + "\n");
    m_estacao = std::make_unique<ScanStation>(m_pasta.path());
    // When iniciar fails, the station is dropped so ok() reports false and the lookups are
    // skipped, since janela() dereferences the station.
    if (!m_estacao->iniciar()) {
        m_estacao.reset();
        return;
    }
    m_campo = janela()->findChild<QLineEdit *>(QStringLiteral("edCodBar"));
    m_mensagem = janela()->findChild<QLabel *>(QStringLiteral("lbMens"));
}

ScanBench::~ScanBench() = default;

// Records a shipment stamped now, by user BENCH, for each invoice whose number cast to integer
// lies in first..last inclusive.
void ScanBench::prepararEmbarques(int first, int last)
{
    TCRSQLConnection *conexao = Sistema()->ConexaoDB;
    conexao->Execute(QStringLiteral("delete from NOTASAI_EMBARQUE"), {}, false);
    conexao->Execute(QStringLiteral("insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, "
                                    "USUARIO_EM) select FILIAL_NS, DOCTO_NS, SERIE_NS, cast('NOW' as timestamp), "
                                    "'BENCH' from NOTASAI where cast(DOCTO_NS as integer) between ? and ?"),
                     {first, last}, false);
}

// The VmRSS line looks like "VmRSS:   123456 kB", which gives 123456. Returns -1 when the file
// cannot be opened or has no such line.
qint64 ScanBench::memoriaResidenteKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
