/*
 * Hands the rows of a dataset to an external mail client as compose windows for the user to
 * review, instead of sending mail itself. Enviar checks the field settings through Verificar. It
 * resolves the client through Programa and LocalizarPrograma, both of which can raise before any
 * row, and removes stale temporary bodies. It then calls EnviarLinha for each row, counts the rows
 * handed over and collects the failed recipients into ErrosEmail.txt. EnviarLinha checks the
 * address and the attachments, then builds either a thunderbird -compose value with the HTML body
 * in a temporary file or xdg-email arguments with a text body. It starts the client detached.
 */
#include "mail/OleOutLook.h"

#include "mail/MensagemMime.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace {

QString CampoNaoEncontrado(const QString &tipo, const QString &nome)
{
    return QStringLiteral("Campo %1 \"%2\" não encontrado.").arg(tipo, nome);
}

// Thunderbird's compose list has no escape for quotes: a value holding one
// would end early and add options of its own.
QString ValorCompose(const QString &valor)
{
    QString v = valor;
    // Apostrophes become U+2019, which looks alike but cannot close a quoted compose value.
    v.replace(QLatin1Char('\''), QChar(0x2019));
    // Line breaks collapse to one space, so a subject stays a single value.
    v.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return v;
}

} // namespace

QString TOleOutLook::Programa()
{
    const IniFile ini(AppPaths::settingsFile());
    // A setting made only of blanks counts as unset.
    const QString configurado = ini.readString(QStringLiteral("EMAIL"), QStringLiteral("ClienteEmail"), QString()).trimmed();
    if (!configurado.isEmpty())
        return configurado;
    // Only the default is picked here; LocalizarPrograma checks that it exists.
    return QStandardPaths::findExecutable(QStringLiteral("thunderbird")).isEmpty() ? QStringLiteral("xdg-email")
                                                                                    : QStringLiteral("thunderbird");
}

QString TOleOutLook::LocalizarPrograma(const QString &programa)
{
    QString caminho;
    // A value containing '/' is a path and must be an executable file; a bare name is searched on
    // PATH.
    if (programa.contains(QLatin1Char('/'))) {
        const QFileInfo info(programa);
        if (info.isFile() && info.isExecutable())
            caminho = info.absoluteFilePath();
    } else {
        caminho = QStandardPaths::findExecutable(programa);
    }
    if (caminho.isEmpty()) {
        // The setting is read again to fit the message: a configured name points to the setting,
        // while the default case names both programs.
        const bool configurado = !IniFile(AppPaths::settingsFile())
                                      .readString(QStringLiteral("EMAIL"), QStringLiteral("ClienteEmail"), QString())
                                      .trimmed()
                                      .isEmpty();
        const QString esperado = configurado ? QStringLiteral("\"%1\" (Parametros.ini, seção [EMAIL], chave ClienteEmail)")
                                                   .arg(programa)
                                             : QStringLiteral("o Thunderbird (thunderbird) ou o xdg-email (pacote xdg-utils)");
        throw EClienteEmailAusente(
            QStringLiteral("Nenhum programa de e-mail foi encontrado nesta estação. O programa esperado é %1.").arg(esperado));
    }
    return caminho;
}

QString TOleOutLook::ArquivoErros() { return QDir(AppPaths::executableDir()).filePath(QStringLiteral("ErrosEmail.txt")); }

void TOleOutLook::Verificar() const
{
    // Missing settings are reported before missing fields; the attachment field is checked only
    // when one is named.
    if (!DataSet)
        throw EOleOutLook(QStringLiteral("Lista de emails não informada."));
    if (CampoDestinatario.isEmpty())
        throw EOleOutLook(QStringLiteral("Nome do campo \"Destinatario\" não informado."));
    if (CampoAssunto.isEmpty())
        throw EOleOutLook(QStringLiteral("Nome do campo \"Assunto\" não informado."));
    if (CampoCorpo.isEmpty())
        throw EOleOutLook(QStringLiteral("Nome do campo \"Corpo\" não informado."));
    if (!DataSet->FindField(CampoDestinatario))
        throw EOleOutLook(CampoNaoEncontrado(QStringLiteral("destinatário"), CampoDestinatario));
    if (!DataSet->FindField(CampoAssunto))
        throw EOleOutLook(CampoNaoEncontrado(QStringLiteral("assunto"), CampoAssunto));
    if (!DataSet->FindField(CampoCorpo))
        throw EOleOutLook(CampoNaoEncontrado(QStringLiteral("corpo"), CampoCorpo));
    if (!CampoAnexo.isEmpty() && !DataSet->FindField(CampoAnexo))
        throw EOleOutLook(CampoNaoEncontrado(QStringLiteral("anexo"), CampoAnexo));
}

// The HTML bodies handed to Thunderbird must outlive our call (the client
// reads them later); those of earlier days are no longer needed.
static void RemoverCorposAntigos()
{
    const QDir temp = QDir::temp();
    // Bodies modified in the last day stay, since a client may still be opening them.
    const QDateTime limite = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo &f : temp.entryInfoList({QStringLiteral("expedora-email-*.html")}, QDir::Files))
        if (f.lastModified() < limite)
            QFile::remove(f.absoluteFilePath());
}

TEntregaClienteEmail TOleOutLook::Enviar()
{
    Verificar();
    const QString programa = LocalizarPrograma(Programa());
    RemoverCorposAntigos();
    TEntregaClienteEmail entrega;
    // Each row runs inside its own try, so one failing row does not stop the rest. Its trimmed
    // recipient, possibly empty, goes to the error list.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        const QString destino = DataSet->FieldByName(CampoDestinatario)->AsString().trimmed();
        try {
            QStringList anexos;
            if (!CampoAnexo.isEmpty())
                for (const QString &a : DataSet->FieldByName(CampoAnexo)->AsString().split(QLatin1Char(';')))
                    if (!a.trimmed().isEmpty())
                        anexos << a.trimmed().remove(QLatin1Char('"'));
            EnviarLinha(programa, destino, DataSet->FieldByName(CampoAssunto)->AsString(),
                        DataSet->FieldByName(CampoCorpo)->AsString(), anexos);
            ++entrega.Entregues;
        } catch (const Exception &) {
            entrega.Erros << destino;
        }
    }
    if (!entrega.Erros.isEmpty()) {
        // The file is written only when some row failed. QSaveFile replaces it only on commit, and
        // any failure reason is reported back instead of raised.
        QSaveFile arquivo(ArquivoErros());
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Text) ||
            arquivo.write((entrega.Erros.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !arquivo.commit())
            entrega.FalhaArquivoErros = arquivo.errorString();
    }
    return entrega;
}

void TOleOutLook::ComporMensagem(const QString &destino, const QString &assunto, const QString &corpo,
                                 const QStringList &anexos) const
{
    // The program is resolved on each call, so a changed setting takes effect; this can raise
    // EClienteEmailAusente.
    EnviarLinha(LocalizarPrograma(Programa()), destino, assunto, corpo, anexos);
}

void TOleOutLook::EnviarLinha(const QString &programa, const QString &destino, const QString &assunto,
                              const QString &corpo, const QStringList &anexos) const
{
    // An empty recipient is allowed. Any other passes the same check as mail headers, so it holds
    // no quote or comma that could start another compose option.
    if (!destino.isEmpty())
        TMensagemMime::ExigirEndereco(destino);
    for (const QString &a : anexos)
        if (!QFileInfo(a).isFile())
            throw EOleOutLook(QStringLiteral("Anexo não encontrado: %1").arg(a));
    QStringList argumentos;
    // The mode follows the executable's file name, case-insensitively:
    // "/opt/Thunderbird/thunderbird-bin" uses -compose.
    const bool thunderbird = QFileInfo(programa).fileName().contains(QLatin1String("thunderbird"), Qt::CaseInsensitive);
    // The HTML body goes through a file of its own: the command line stays
    // short and the body needs no quoting.
    if (thunderbird) {
        // The XXXXXX becomes unique characters, and the name matches the pattern that
        // RemoverCorposAntigos cleans up.
        QTemporaryFile corpoHtml(QDir::temp().filePath(QStringLiteral("expedora-email-XXXXXX.html")));
        corpoHtml.setAutoRemove(false); // the client reads it after we return
        if (!corpoHtml.open())
            throw EOleOutLook(corpoHtml.errorString());
        corpoHtml.write(corpo.toUtf8());
        corpoHtml.close();
        QStringList arquivos;
        for (const QString &a : anexos)
            arquivos << QUrl::fromLocalFile(QFileInfo(a).absoluteFilePath()).toString(QUrl::FullyEncoded);
        // The recipient is not passed through ValorCompose because it was already validated; the
        // message value is the temporary file's path.
        QString compose = QStringLiteral("to='%1',subject='%2',format=html,message='%3'")
                              .arg(destino, ValorCompose(assunto), corpoHtml.fileName());
        if (!arquivos.isEmpty())
            compose += QStringLiteral(",attachment='%1'").arg(arquivos.join(QLatin1Char(',')));
        argumentos << QStringLiteral("-compose") << compose;
    } else {
        // xdg-email receives a text body derived from the HTML. Each value is a separate argument,
        // and the recipient comes last or is left out when empty.
        argumentos << QStringLiteral("--utf8") << QStringLiteral("--subject") << assunto << QStringLiteral("--body")
                   << TConteudoMime::TextoDoHtml(corpo);
        for (const QString &a : anexos)
            argumentos << QStringLiteral("--attach") << QFileInfo(a).absoluteFilePath();
        if (!destino.isEmpty())
            argumentos << destino;
    }
    // Detached: the client keeps its compose windows when this program ends,
    // and a client starting for the first time holds nobody up.
    if (!QProcess::startDetached(programa, argumentos))
        throw EOleOutLook(QStringLiteral("Não foi possível iniciar o programa de e-mail %1.").arg(programa));
}
