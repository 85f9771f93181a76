/*
 * Keeps a ticket's attachments as rows of an in-memory dataset keyed by local path.
 * AdicionarAnexo, IncluirSe and Limpar edit the rows, and GuardarToken records a file's upload
 * token on its row. Arquivos copies the rows out, working out each file's content type at copy
 * time. Uploads turns such copies into the JSON list sent with the ticket, and TipoExecutavel
 * judges a file first by its suffix and then by its contents.
 */
#include "support/AnexosTicket.h"

#include "platform/db/ClientDataSet.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QStringList>

namespace {
const QString Caminho = QStringLiteral("CAMINHO_ARQUIVO");
const QString Nome = QStringLiteral("NOME_ARQ");
const QString Token = QStringLiteral("TOKEN");
} // namespace

TAnexosTicket::TAnexosTicket(QObject *owner) : QObject(owner)
{
    cdsAnexo = new TClientDataSet(this);
    cdsAnexo->setObjectName(QStringLiteral("cdsAnexo"));
    cdsAnexo->FieldDefs().Add(Caminho, ftString, 1000);
    cdsAnexo->FieldDefs().Add(Nome, ftString, 255);
    cdsAnexo->FieldDefs().Add(Token, ftString, 255);
    // The dataset must exist before FieldByName can set the labels; the token column is hidden
    // from grids.
    cdsAnexo->CreateDataSet();
    cdsAnexo->FieldByName(Caminho)->DisplayLabel = QStringLiteral("Arquivo");
    cdsAnexo->FieldByName(Nome)->DisplayLabel = QStringLiteral("Nome Arquivo");
    cdsAnexo->FieldByName(Token)->Visible = false;
}

QString TAnexosTicket::NomeAnexo(const QString &caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    QString resultado;
    // Example: "C:/tmp/Relatório final.pdf" gives "Relatoriofinal.pdf": the folder goes, ó
    // decomposes into o plus a combining accent that is dropped, and the blank is removed.
    for (const QChar c : nome) {
        if (c < QLatin1Char(' '))
            continue;
        // the base letter of an accented one (decomposition, marks dropped)
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        for (const QChar b : base)
            if (b.category() != QChar::Mark_NonSpacing && b != QLatin1Char(' '))
                resultado += b;
    }
    return resultado;
}

void TAnexosTicket::AdicionarAnexo(const QString &caminho)
{
    // Duplicates are judged by the exact path string; a new row starts with an empty token.
    if (cdsAnexo->Locate(Caminho, caminho))
        return;
    cdsAnexo->Append();
    cdsAnexo->FieldByName(Caminho)->setAsString(caminho);
    cdsAnexo->FieldByName(Nome)->setAsString(NomeAnexo(caminho));
    cdsAnexo->FieldByName(Token)->setAsString(QString());
    cdsAnexo->Post();
}

void TAnexosTicket::IncluirSe(bool sim, const QString &caminho)
{
    // An empty path is ignored both when adding and when removing.
    if (caminho.isEmpty())
        return;
    if (sim)
        AdicionarAnexo(caminho);
    else if (cdsAnexo->Locate(Caminho, caminho))
        cdsAnexo->Delete();
}

void TAnexosTicket::Limpar() { cdsAnexo->EmptyDataSet(); }

QList<TAnexosTicket::TArquivo> TAnexosTicket::Arquivos() const
{
    QList<TArquivo> arquivos;
    const int caminho = cdsAnexo->FieldByName(Caminho)->Index();
    const int nome = cdsAnexo->FieldByName(Nome)->Index();
    const int token = cdsAnexo->FieldByName(Token)->Index();
    // Reads by row number, with the field indices looked up once; TipoConteudo inspects the file
    // on disk at this moment.
    for (int linha = 0; linha < cdsAnexo->RecordCount(); ++linha) {
        const QString arquivo = cdsAnexo->valueAt(linha, caminho).toString();
        arquivos << TArquivo{arquivo, cdsAnexo->valueAt(linha, nome).toString(), TipoConteudo(arquivo),
                             cdsAnexo->valueAt(linha, token).toString()};
    }
    return arquivos;
}

void TAnexosTicket::GuardarToken(const QString &caminho, const QString &token)
{
    // A path that is not in the table is ignored.
    if (!cdsAnexo->Locate(Caminho, caminho))
        return;
    cdsAnexo->Edit();
    cdsAnexo->FieldByName(Token)->setAsString(token);
    cdsAnexo->Post();
}

QJsonArray TAnexosTicket::Uploads() const { return Uploads(Arquivos()); }

QJsonArray TAnexosTicket::Uploads(const QList<TArquivo> &arquivos)
{
    QJsonArray uploads;
    // One object per file in row order; a file not yet uploaded is sent with an empty token
    // string.
    for (const TArquivo &a : arquivos)
        uploads.append(QJsonObject{{QStringLiteral("token"), a.Token},
                                   {QStringLiteral("filename"), a.Nome},
                                   {QStringLiteral("content_type"), a.Tipo}});
    return uploads;
}

QStringList TAnexosTicket::Nomes() const
{
    QStringList nomes;
    const int nome = cdsAnexo->FieldByName(Nome)->Index();
    for (int linha = 0; linha < cdsAnexo->RecordCount(); ++linha)
        nomes << cdsAnexo->valueAt(linha, nome).toString();
    return nomes;
}

QString TipoConteudo(const QString &caminho)
{
    return QMimeDatabase().mimeTypeForFile(caminho).name();
}

bool TipoExecutavel(const QString &arquivo)
{
    static const QStringList extensoes{
        // programs and installers
        "exe", "com", "scr", "pif", "msi", "msp", "msix", "appx", "appimage", "run", "bin", "deb", "rpm", "apk",
        "dmg", "pkg", "app", "dll", "so", "cpl", "sys", "drv", "ocx",
        // shell, batch and scripts
        "sh", "bash", "zsh", "csh", "ksh", "fish", "command", "bat", "cmd", "ps1", "psm1", "psd1", "vbs", "vbe",
        "js", "jse", "mjs", "wsf", "wsh", "wsc", "hta", "py", "pyw", "pl", "rb", "php", "lua", "tcl", "reg", "inf",
        "msc", "scf", "gadget", "ws",
        // shortcuts and launchers
        "lnk", "url", "desktop", "website", "library-ms",
        // archives that run on opening
        "jar", "jnlp", "xpi", "sfx", "iso", "img", "vhd", "vhdx"};
    const QFileInfo info(arquivo);
    // The suffix is the text after the last dot, lowered, so SETUP.EXE matches while
    // archive.tar.gz is checked as gz.
    if (extensoes.contains(info.suffix().toLower()))
        return true;
    // whatever its name says, contents that the system would run
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const char *executavel : {"application/x-executable", "application/x-sharedlib", "application/x-msdownload",
                                   "application/x-ms-dos-executable", "application/x-shellscript",
                                   "application/x-desktop", "application/java-archive", "application/x-elf"})
        if (tipo.inherits(QString::fromLatin1(executavel)))
            return true;
    return false;
}
