#include "TestFolder.h"
#include "mail/OleOutLook.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"

#include <QFile>
#include <QtTest>

namespace {

// A mail client that writes its arguments, one a line, to calls.txt and
// fails for the address falha@cliente.com.br.
QString ProgramaFalso(const TestFolder &pasta, const QString &nome)
{
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/calls.txt\"; done\n"
            "echo --- >> \"$(dirname \"$0\")/calls.txt\"\n"
            "case \"$*\" in *falha@cliente.com.br*) exit 3;; esac\nexit 0\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return caminho;
}

QString Ler(const QString &arquivo)
{
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void Criar(TClientDataSet &cds, const QStringList &destinos, const QString &anexo)
{
    cds.FieldDefs().Add("DESTINO", ftString, 255);
    cds.FieldDefs().Add("ASSUNTO", ftString, 255);
    cds.FieldDefs().Add("MENSAGEM", ftMemo);
    cds.FieldDefs().Add("ANEXO", ftString, 255);
    cds.CreateDataSet();
    for (const QString &d : destinos) {
        cds.Append();
        cds.FieldByName("DESTINO")->setAsString(d);
        cds.FieldByName("ASSUNTO")->setAsString("Relatório 'mensal'");
        cds.FieldByName("MENSAGEM")->setAsString("<p>Relatório em <b>Anexo</b>...</p>");
        cds.FieldByName("ANEXO")->setAsString(anexo);
        cds.Post();
    }
}

} // namespace

class TestOleOutLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verificacoes_data();
    void verificacoes();
    void thunderbirdRecebeCadaLinhaEErrosVaoParaOArquivo();
    void xdgEmailRecebeTextoEAnexo();
};

void TestOleOutLook::verificacoes_data()
{
    QTest::addColumn<bool>("semDataSet");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QString>("mensagem");
    const QStringList ok{"DESTINO", "ASSUNTO", "MENSAGEM", "ANEXO"};
    QTest::newRow("sem lista") << true << ok << "Lista de emails não informada.";
    QTest::newRow("destinatário") << false << QStringList{"", "ASSUNTO", "MENSAGEM", ""}
                                  << "Nome do campo \"Destinatario\" não informado.";
    QTest::newRow("assunto") << false << QStringList{"DESTINO", "", "MENSAGEM", ""} << "Nome do campo \"Assunto\" não informado.";
    QTest::newRow("corpo") << false << QStringList{"DESTINO", "ASSUNTO", "", ""} << "Nome do campo \"Corpo\" não informado.";
    QTest::newRow("destinatário ausente") << false << QStringList{"PARA", "ASSUNTO", "MENSAGEM", ""}
                                          << "Campo destinatário \"PARA\" não encontrado.";
    QTest::newRow("assunto ausente") << false << QStringList{"DESTINO", "TITULO", "MENSAGEM", ""}
                                     << "Campo assunto \"TITULO\" não encontrado.";
    QTest::newRow("corpo ausente") << false << QStringList{"DESTINO", "ASSUNTO", "TEXTO", ""}
                                   << "Campo corpo \"TEXTO\" não encontrado.";
    QTest::newRow("anexo ausente") << false << QStringList{"DESTINO", "ASSUNTO", "MENSAGEM", "ARQ"}
                                   << "Campo anexo \"ARQ\" não encontrado.";
}

void TestOleOutLook::verificacoes()
{
    QFETCH(bool, semDataSet);
    QFETCH(QStringList, campos);
    QFETCH(QString, mensagem);
    TClientDataSet cds;
    Criar(cds, {}, QString());
    TOleOutLook o;
    o.DataSet = semDataSet ? nullptr : &cds;
    o.CampoDestinatario = campos[0];
    o.CampoAssunto = campos[1];
    o.CampoCorpo = campos[2];
    o.CampoAnexo = campos[3];
    try {
        o.Enviar();
        QFAIL("no error");
    } catch (const EOleOutLook &e) {
        QCOMPARE(e.message(), mensagem);
    }
}

void TestOleOutLook::thunderbirdRecebeCadaLinhaEErrosVaoParaOArquivo()
{
    TestFolder pasta;
    const QString programa = ProgramaFalso(pasta, "thunderbird");
    pasta.writeSettings("[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
    QFile anexo(pasta.filePath("rel.pdf"));
    anexo.open(QIODevice::WriteOnly);
    anexo.write("%PDF");
    anexo.close();
    TClientDataSet cds;
    Criar(cds, {"a@cliente.com.br", "falha@cliente.com.br", "x@y.com,',to='intruso@fora.com", "b@cliente.com.br"},
          anexo.fileName());
    TOleOutLook o{&cds, "DESTINO", "ASSUNTO", "MENSAGEM", "ANEXO"};
    const QStringList erros = o.Enviar();
    QCOMPARE(erros, (QStringList{"falha@cliente.com.br", "x@y.com,',to='intruso@fora.com"}));
    QCOMPARE(Ler(TOleOutLook::ArquivoErros()), QString("falha@cliente.com.br\nx@y.com,',to='intruso@fora.com\n"));
    const QStringList chamadas = Ler(pasta.filePath("calls.txt")).split("---\n", Qt::SkipEmptyParts);
    QCOMPARE(chamadas.size(), 3); // the invalid address never reaches the program
    const QStringList primeira = chamadas[0].split('\n', Qt::SkipEmptyParts);
    QCOMPARE(primeira.size(), 2);
    QCOMPARE(primeira[0], QString("-compose"));
    QVERIFY(primeira[1].startsWith("to='a@cliente.com.br',subject='Relatório ’mensal’',format=html,message='"));
    QVERIFY(primeira[1].endsWith(",attachment='" + QUrl::fromLocalFile(anexo.fileName()).toString(QUrl::FullyEncoded) + "'"));
    const QString corpo = primeira[1].section("message='", 1).section('\'', 0, 0);
    QCOMPARE(Ler(corpo), QString("<p>Relatório em <b>Anexo</b>...</p>"));
    QFile::remove(corpo);
}

void TestOleOutLook::xdgEmailRecebeTextoEAnexo()
{
    TestFolder pasta;
    ProgramaFalso(pasta, "xdg-email");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", pasta.path().toUtf8() + ':' + path);
    TClientDataSet cds;
    Criar(cds, {"a@cliente.com.br"}, QString());
    TOleOutLook o{&cds, "DESTINO", "ASSUNTO", "MENSAGEM", QString()};
    const QStringList erros = o.Enviar();
    qputenv("PATH", path);
    QVERIFY(erros.isEmpty());
    QVERIFY(!QFile::exists(TOleOutLook::ArquivoErros()));
    QCOMPARE(Ler(pasta.filePath("calls.txt")),
             QString("--utf8\n--subject\nRelatório 'mensal'\n--body\nRelatório em Anexo...\na@cliente.com.br\n---\n"));
}

QTEST_GUILESS_MAIN(TestOleOutLook)
#include "tst_oleoutlook.moc"
