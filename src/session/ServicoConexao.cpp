/*
 * Connects the session through the connection service. ConectarPeloServico loads the companies
 * from the given host and picks a main database of the first company. It writes that entry's host
 * and password, and the first catalogue entry's host, to the out parameters. Any error is shown in
 * a message box and, like a cancelled choice, ends the process through terminateProcess, which
 * setExitHandler can redirect.
 */
#include "session/ServicoConexao.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/ui/MessageBox.h"
#include "session/ZPXConnection.h"

#include <QDialog>
#include <cstdio>
#include <cstdlib>

namespace {

std::function<void(int)> &exitHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

void terminateProcess(int code)
{
    // With a handler installed, it runs instead of exiting and control comes back to the caller,
    // which is why ConectarPeloServico returns right after each call.
    if (exitHandler()) {
        exitHandler()(code);
        return;
    }
    // Nothing is open yet that needs closing; static clean-up behind a live
    // application object is what could fail here.
    std::fflush(nullptr);
    // _Exit skips atexit handlers and static destructors; the fflush before it writes out buffered
    // C stream output first.
    std::_Exit(code);
}

// The entry to work with, or none when the user cancelled the choice.
const TDatabaseInfo *escolherBanco(TZPXConnection &cliente, const TCompanyInfo &primeira, bool &cancelado)
{
    const QList<const TDatabaseInfo *> principais = TZPXConnection::BancosDoTipo(primeira, TDatabaseKind::Main, 0);
    if (principais.isEmpty())
        throw Exception(QStringLiteral("A empresa %1 não possui banco de dados principal.").arg(primeira.Name));
    // The suite's own launcher always takes the first database.
    const bool launcher = AppPaths::executableFileName().toLower() == QLatin1String("zpx.exe");
    // The choice is offered only outside the launcher and with two or more main entries. With
    // exactly one entry, or in the launcher, the first is taken.
    if (!launcher && principais.size() >= 2) {
        if (cliente.SelecionarBanco(TDatabaseKind::Main) != QDialog::Accepted) {
            cancelado = true;
            return nullptr;
        }
    } else {
        cliente.setBancoSelecionado(principais.first());
    }
    if (!cliente.BancoSelecionado())
        throw Exception(QStringLiteral("Nenhum banco de dados foi selecionado."));
    return cliente.BancoSelecionado();
}

} // namespace

void ConectarPeloServico(TZPXConnection &cliente, const QString &host, QString &pathDB, QString &pathDBCatalogo,
                         QString &senha)
{
    QString erro;
    try {
        cliente.setHost(host);
        cliente.CarregarBancos();
        if (cliente.CompanyCount() == 0)
            throw Exception(QStringLiteral("Não foi possível obter a lista de empresas do servidor de conexões %1.")
                                .arg(host));
        const TCompanyInfo &primeira = cliente.Company(0);
        bool cancelado = false;
        const TDatabaseInfo *banco = escolherBanco(cliente, primeira, cancelado);
        if (cancelado) {
            terminateProcess(0);
            return;
        }
        pathDB = banco->Host;
        // pathDBCatalogo is left as it was when the company has no catalogue entry.
        if (const TDatabaseInfo *catalogo = TZPXConnection::PrimeiroBancoDoTipo(primeira, TDatabaseKind::Catalogue, 0, false))
            pathDBCatalogo = catalogo->Host;
        senha = banco->Password;
        return;
    } catch (const Exception &e) {
        erro = e.message();
    } catch (const std::exception &e) {
        erro = QString::fromLocal8Bit(e.what());
    }
    MessageBox::show(QStringLiteral("Falha ao conectar."), erro, QMessageBox::Critical);
    // Exits with code 0 here, the same as for a cancelled choice.
    terminateProcess(0);
}

namespace ServicoConexao {

void setExitHandler(std::function<void(int)> handler) { exitHandler() = std::move(handler); }

} // namespace ServicoConexao
