/*
 * Runs one registry query on the job's thread: the answer is saved to a new file in PastaTemp,
 * parsed, and that file removed. Any failure other than a cancel is written to an ERRO file
 * instead and yields empty outputs.
 */
#include "registry/ConsultaThread.h"

#include "platform/core/Exception.h"
#include "platform/core/Job.h"
#include "support/HttpZpx.h"
#include "support/Relogio.h"

#include <QDir>
#include <QFile>

namespace {

// Files are created, never overwritten: an existing name is an error.
void gravarNovo(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    // NewOnly makes an existing file an error instead of truncating it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, f.errorString()));
    if (f.write(conteudo) != conteudo.size() || !f.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

} // namespace

QString TConsultaThread::CarimboTempo(const QDateTime &momento)
{
    static const QDate base(1899, 12, 30);
    const double dias = double(base.daysTo(momento.date())) + momento.time().msecsSinceStartOfDay() / 86400000.0;
    // Example: noon on 31/12/1899 is 1 + 0.5 days, giving "1,50000". Five decimals of a day step
    // by 0.864 seconds.
    return QString::number(dias, 'f', 5).replace(QLatin1Char('.'), QLatin1Char(','));
}

TDadosConsulta TConsultaThread::Executar(TEntrada entrada, JobControl &controle)
{
    const QString carimbo = CarimboTempo(Relogio::Agora());
    const QDir pasta(entrada.PastaTemp);
    entrada.Cliente.setProgressHook(controle.transferHook());
    try {
        if (!pasta.exists() && !QDir().mkpath(pasta.path()))
            throw Exception(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta.path()));
        const QString resposta
            = ConsultarEmpresa(entrada.Cliente, entrada.CodEmpresa, entrada.Token, entrada.Cnpj, entrada.Usuario);
        // Checked before writing, so a cancelled query leaves no answer file.
        controle.checkCanceled();
        const QString arquivo = pasta.filePath(QStringLiteral("ConsultaSintegra-%1-%2.txt").arg(entrada.Cnpj, carimbo));
        gravarNovo(arquivo, resposta.toUtf8());
        TDadosConsulta saida = LerRespostaConsulta(resposta.toUtf8());
        // Removed only after parsing; if LerRespostaConsulta throws, the answer file stays beside
        // the error file.
        QFile::remove(arquivo);
        return saida;
    } catch (const std::exception &e) {
        // Rethrows a cancel, so it ends the job instead of producing an error file.
        controle.checkCanceled();
        const QString texto = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message()
                                                                 : QString::fromUtf8(e.what());
        try {
            // Uses the same timestamp as the answer file; a second failure for the same CNPJ
            // within one 0.864-second step finds the name taken and is dropped by the inner catch.
            gravarNovo(pasta.filePath(QStringLiteral("ConsultaSintegra-ERRO-%1-%2.txt").arg(entrada.Cnpj, carimbo)),
                       texto.toUtf8());
        } catch (const std::exception &) {
            // nowhere left to tell it: the edits come back empty all the same
        }
        return TDadosConsulta();
    }
}
