/*
 * Helpers for tests that need a live database server. They read the server address and database
 * folder from environment variables, run the server's control scripts, build a database from
 * generated data, and read or clear the NOTASAI_EMBARQUE table. When those variables are unset,
 * motivoParaPular gives a non-empty reason to skip, so callers check it first. The path from
 * criarBanco is what conectar, limparEmbarques and embarques take, always joined to the address as
 * "address:path". File and creation failures throw Exception, while controlar and matar return an
 * empty array on success and a message otherwise.
 */
#include "ServidorTeste.h"

#include "TestDatabase.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <csignal>

namespace ServidorTeste {

namespace {

// Paths are built under the source tree's scripts folder.
QString script(const char *nome)
{
    return TestDatabase::sourceDir() + QStringLiteral("/scripts/") + QString::fromLatin1(nome);
}

void gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    // A failed open or a short write both throw.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw Exception(QStringLiteral("não foi possível gravar ") + arquivo);
}

} // namespace

QString motivoParaPular()
{
    if (endereco().isEmpty() || pastaBancos().isEmpty())
        return QStringLiteral("No Firebird server for tests: run scripts/firebird-server start and export its "
                              "scripts/firebird-server env (EXPEDORA_FB_SERVER, EXPEDORA_FB_SERVER_DIR, ISC_USER, "
                              "ISC_PASSWORD).");
    // An empty reason means both variables are set and the tests can run.
    return QString();
}

QString endereco()
{
    return qEnvironmentVariable("EXPEDORA_FB_SERVER");
}

QString pastaBancos()
{
    return qEnvironmentVariable("EXPEDORA_FB_SERVER_DIR");
}

QByteArray controlar(const QString &comando)
{
    QProcess p;
    // Standard output and error are merged so that a failure message carries both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script("firebird-server"), {comando});
    // Waits up to 90 s. A timeout, a crash or a non-zero exit each return the script's output as
    // the message.
    if (p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QByteArray();
    return "firebird-server " + comando.toUtf8() + " failed: " + p.readAll();
}

QByteArray matar()
{
    // The server root can be overridden through the environment; the pid file is read from there.
    const QString raiz = qEnvironmentVariable("EXPEDORA_FB_SERVER_ROOT", QStringLiteral("/tmp/expedora-fbserver"));
    QFile arquivoPid(raiz + QStringLiteral("/firebird.pid"));
    if (!arquivoPid.open(QIODevice::ReadOnly))
        return "no pid file in " + raiz.toUtf8();
    const pid_t pid = pid_t(arquivoPid.readAll().trimmed().toLongLong());
    // An empty or unreadable pid parses as 0. kill with 0 or a negative pid would signal a whole
    // process group, and 1 is init, so any pid of 1 or less is refused.
    if (pid <= 1 || ::kill(pid, SIGKILL) != 0)
        return "could not kill the server's pid " + QByteArray::number(pid);
    QElapsedTimer espera;
    espera.start();
    // gone, or a zombie nobody reaps: either way it serves no more
    while (QFile::exists(QStringLiteral("/proc/%1/exe").arg(pid)) && espera.elapsed() < 30000)
        QThread::msleep(50);
    return QByteArray();
}

QString criarBanco(const QString &nome, int notas, int itensPorNota)
{
    // Closing does not remove the temporary file. It stays on disk until dados is destroyed at
    // return, so create-db can still read it by name.
    QTemporaryFile dados;
    if (!dados.open())
        throw Exception(QStringLiteral("sem arquivo temporário"));
    QProcess gerador;
    gerador.start(script("make-scan-data"), {QString::number(notas), QString::number(itensPorNota)});
    if (!gerador.waitForFinished(60000) || gerador.exitCode() != 0)
        throw Exception(QStringLiteral("make-scan-data falhou: ") + QString::fromUtf8(gerador.readAllStandardError()));
    // The generator's standard output is the data file's whole content.
    dados.write(gerador.readAllStandardOutput());
    dados.close();

    const QString caminho = QDir(pastaBancos()).filePath(nome);
    QProcess criador;
    criador.setProcessChannelMode(QProcess::MergedChannels);
    // create-db gets the database as "address:path" plus the data file, and has up to 3 minutes to
    // finish.
    criador.start(script("create-db"), {endereco() + QLatin1Char(':') + caminho, dados.fileName()});
    if (!criador.waitForFinished(180000) || criador.exitCode() != 0)
        throw Exception(QStringLiteral("create-db falhou: ") + QString::fromUtf8(criador.readAll()));
    return caminho;
}

std::unique_ptr<TCRSQLConnection> conectar(const QString &caminho)
{
    auto c = std::make_unique<TCRSQLConnection>();
    c->DriverName = QStringLiteral("DevartInterBase");
    c->LoginPrompt = false;
    // Only sets the parameters; the user defaults when ISC_USER is unset, and the password comes
    // from ISC_PASSWORD.
    c->Params << QStringLiteral("Database=") + endereco() + QLatin1Char(':') + caminho
              << QStringLiteral("User_Name=") + qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"))
              << QStringLiteral("Password=") + qEnvironmentVariable("ISC_PASSWORD")
              << QStringLiteral("SQLDialect=3");
    return c;
}

void escreverPastaPrograma(const QString &pasta, const QString &caminho)
{
    QDir().mkpath(pasta);
    gravar(QDir(pasta).filePath(QStringLiteral("Parametros.ini")),
           "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=" + endereco().toUtf8() + ':'
               + caminho.toUtf8() + "\n");
    gravar(QDir(pasta).filePath(QStringLiteral("Chaves.ini")),
           "[CHAVE]\n1=" + qEnvironmentVariable("ISC_PASSWORD").toUtf8() + "\n");
}

void limparEmbarques(const QString &caminho)
{
    auto c = conectar(caminho);
    TSQLQuery q;
    q.SQLConnection = c.get();
    // Deletes every row, so the next test starts from an empty table.
    q.SQL << QStringLiteral("delete from NOTASAI_EMBARQUE");
    q.ExecSQL();
}

QStringList embarques(const QString &caminho)
{
    auto c = conectar(caminho);
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << QStringLiteral("select FILIAL_EM || '-' || DOCTO_EM || '-' || SERIE_EM NOTA from NOTASAI_EMBARQUE");
    q.Open();
    QStringList notas;
    for (; !q.Eof(); q.Next())
        notas << q.FieldByName(QStringLiteral("NOTA")).AsString();
    q.Close();
    // Rows read as FILIAL-DOCTO-SERIE and are sorted, so comparisons do not depend on the server's
    // row order.
    notas.sort();
    return notas;
}

} // namespace ServidorTeste
