#include "support/AnexosTicket.h"

#include "platform/db/ClientDataSet.h"
#include "support/ClienteTickets.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QMimeDatabase>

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
    cdsAnexo->CreateDataSet();
    cdsAnexo->FieldByName(Caminho)->DisplayLabel = QStringLiteral("Arquivo");
    cdsAnexo->FieldByName(Nome)->DisplayLabel = QStringLiteral("Nome Arquivo");
    cdsAnexo->FieldByName(Token)->Visible = false;
}

QString TAnexosTicket::NomeAnexo(const QString &caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    QString resultado;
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
    if (caminho.isEmpty())
        return;
    if (sim)
        AdicionarAnexo(caminho);
    else if (cdsAnexo->Locate(Caminho, caminho))
        cdsAnexo->Delete();
}

void TAnexosTicket::Limpar() { cdsAnexo->EmptyDataSet(); }

void TAnexosTicket::EnviarAnexos(TClienteTickets &cliente)
{
    cdsAnexo->DisableControls();
    struct Reativar {
        TClientDataSet *cds;
        ~Reativar()
        {
            cds->First();
            cds->EnableControls();
        }
    } reativar{cdsAnexo};
    for (cdsAnexo->First(); !cdsAnexo->Eof(); cdsAnexo->Next()) {
        if (!cdsAnexo->FieldByName(Token)->AsString().isEmpty())
            continue;
        const QString token =
            cliente.EnviarArquivo(cdsAnexo->FieldByName(Caminho)->AsString(), cdsAnexo->FieldByName(Nome)->AsString());
        cdsAnexo->Edit();
        cdsAnexo->FieldByName(Token)->setAsString(token);
        cdsAnexo->Post();
    }
}

QJsonArray TAnexosTicket::Uploads() const
{
    QJsonArray uploads;
    const int caminho = cdsAnexo->FieldByName(Caminho)->Index();
    const int nome = cdsAnexo->FieldByName(Nome)->Index();
    const int token = cdsAnexo->FieldByName(Token)->Index();
    for (int linha = 0; linha < cdsAnexo->RecordCount(); ++linha)
        uploads.append(QJsonObject{{QStringLiteral("token"), cdsAnexo->valueAt(linha, token).toString()},
                                   {QStringLiteral("filename"), cdsAnexo->valueAt(linha, nome).toString()},
                                   {QStringLiteral("content_type"),
                                    TipoConteudo(cdsAnexo->valueAt(linha, caminho).toString())}});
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
