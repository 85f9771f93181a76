#pragma once

#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/IbAcesso.h"
#include "session/Sistema.h"

// A program folder with a fresh database and a session started the way the
// main window starts it: connections created and configured, data modules
// created. The access-control database is the main database file itself.
class SessaoTeste {
public:
    static QByteArray iniPadrao()
    {
        return "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n"
               "[Paths]\nDB=MONO:expedora.fdb\nACESSO=MONO:expedora.fdb\n";
    }

    explicit SessaoTeste(const QByteArray &ini = iniPadrao(), const QStringList &sqlInicial = {})
    {
        MessageBox::startRecording();
        MessageBox::clearRecorded();
        folder.writeSettings(ini);
        banco = folder.createDatabase();
        if (!sqlInicial.isEmpty())
            TestDatabase::exec(banco, sqlInicial);
        TSistema *s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        s->CriarDataModules();
    }
    ~SessaoTeste() { LiberarSistema(); }

    TSistema *sistema() const { return Sistema(); }
    TdmIbAcesso *acesso() const { return qobject_cast<TdmIbAcesso *>(Sistema()->dmIbAcesso); }
    // Rows of a select as "a|b|c" texts, read on the session's own
    // connection (the embedded engine lets one process attach many times).
    QStringList linhas(const QString &select) const;

    TestFolder folder;
    QString banco;
};

inline QStringList SessaoTeste::linhas(const QString &select) const
{
    return TestDatabase::rows(Sistema()->ConexaoDB, select);
}
