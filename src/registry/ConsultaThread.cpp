#include "registry/ConsultaThread.h"

#include "platform/core/Exception.h"
#include "support/HttpZpx.h"
#include "support/Relogio.h"

#include <QDir>
#include <QFile>

namespace {

// Files are created, never overwritten: an existing name is an error.
void gravarNovo(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, f.errorString()));
    if (f.write(conteudo) != conteudo.size() || !f.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

} // namespace

TConsultaThread::TConsultaThread(TEntrada entrada, QObject *receptor, TRetorno retorno)
    : m_entrada(std::move(entrada)), m_receptor(receptor), m_retorno(std::move(retorno))
{
    connect(this, &QThread::finished, this, [this] {
        if (m_receptor && m_retorno)
            m_retorno(m_saida, m_sucesso);
        deleteLater();
    });
}

QString TConsultaThread::CarimboTempo(const QDateTime &momento)
{
    static const QDate base(1899, 12, 30);
    const double dias = double(base.daysTo(momento.date())) + momento.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(dias, 'f', 5).replace(QLatin1Char('.'), QLatin1Char(','));
}

void TConsultaThread::run()
{
    Executar();
}

void TConsultaThread::Executar()
{
    m_saida = TDadosConsulta();
    m_sucesso = false;
    const QString carimbo = CarimboTempo(Relogio::Agora());
    const QDir pasta(m_entrada.PastaTemp);
    try {
        if (!pasta.exists() && !QDir().mkpath(pasta.path()))
            throw Exception(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta.path()));
        const QString resposta = ConsultarEmpresa(*m_entrada.Cliente, m_entrada.CodEmpresa, m_entrada.Token,
                                                  m_entrada.Cnpj, m_entrada.Usuario);
        const QString arquivo = pasta.filePath(
            QStringLiteral("ConsultaSintegra-%1-%2.txt").arg(m_entrada.Cnpj, carimbo));
        gravarNovo(arquivo, resposta.toUtf8());
        m_saida = LerRespostaConsulta(resposta.toUtf8());
        QFile::remove(arquivo);
        m_sucesso = true;
    } catch (const std::exception &e) {
        m_saida = TDadosConsulta();
        const QString texto = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message()
                                                                 : QString::fromUtf8(e.what());
        try {
            gravarNovo(pasta.filePath(QStringLiteral("ConsultaSintegra-ERRO-%1-%2.txt").arg(m_entrada.Cnpj, carimbo)),
                       texto.toUtf8());
        } catch (const std::exception &) {
            // nowhere left to tell it: the edits come back empty all the same
        }
    }
}
