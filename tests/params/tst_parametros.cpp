/*
 * Tests the parameter catalogue from ParametrosSistema and how TParametro reads and writes values.
 * The first group only reads the shared catalogue: counts, known declarations, the per-window
 * lists and their order, option parsing and refusal of bad catalogue text, using empty
 * TParametrosSistema instances for built cases. The second group gets a fresh database from
 * ParamsFixture and checks LerValor, rewrites by Gravar, entries in LOG_ALTERACOES, that the
 * password stays out of them, and that a failed audit leaves the stored value unchanged.
 */
#include "ParamsFixture.h"

#include "params/TParametro.h"
#include "params/TParametrosSistema.h"
#include "platform/core/Exception.h"
#include "session/Sistema.h"

#include <QBuffer>
#include <QSet>
#include <QtTest>

namespace {

// Keeps order and duplicates, so comparisons check both.
QStringList nomes(const QList<TParametro *> &lista)
{
    QStringList out;
    for (const TParametro *p : lista)
        out << p->Nome;
    return out;
}

// Splits Formularios on ',' without trimming, so a window after ", " keeps its leading blank;
// callers pass an uppercase window that matches exactly. Returns null when none matches.
TParametro *declaracao(const QString &grupo, const QString &nome, const QString &formulario)
{
    for (TParametro *p : ParametrosSistema()->Parametros)
        if (p->Grupo == grupo && p->Nome == nome && p->Formularios.split(QLatin1Char(',')).contains(formulario))
            return p;
    return nullptr;
}

// The SMTP windows as written in the catalogue; declaracoesConhecidas compares it uppercased with
// Formularios and brancosEntreAsJanelas splits it into rows.
const QString JanelasSmtp = QStringLiteral("frmEmailClientesEnvio, frmEmailPedidos, frmEnviarEmailFatRepres, "
                                           "frmEnviarEmailPadrao, frmNFSeEmailEnvio, frmOcorCliEMail");

} // namespace

class TstParametros : public QObject {
    Q_OBJECT
private slots:
    void catalogoTemTodosOsGruposENomes();
    void declaracoesConhecidas_data();
    void declaracoesConhecidas();
    void parametrosDaExpedicao();
    void janelaSemParametros();
    void brancosEntreAsJanelas_data();
    void brancosEntreAsJanelas();
    void ordemComNomesRepetidos();
    void declaracoesRepetidasDoCatalogo();
    void opcoes_data();
    void opcoes();
    void catalogoInvalido();

    void lerValor_data();
    void lerValor();
    void gravarSemAlteracaoReescreveSemAuditoria();
    void gravarAlteracaoAudita();
    void gravarCriaLinhaQueFaltava();
    void senhaNaoVaiParaAuditoria();
    void falhaDaAuditoriaNaoGravaOValor();
};

void TstParametros::catalogoTemTodosOsGruposENomes()
{
    const QList<TParametro *> &todos = ParametrosSistema()->Parametros;
    QSet<QString> grupos, pares;
    int simNao = 0, texto = 0, lista = 0;
    for (const TParametro *p : todos) {
        grupos << p->Grupo;
        pares << p->Grupo + QLatin1Char('/') + p->Nome;
        QVERIFY2(!p->Descricao.isEmpty(), qPrintable(p->Nome));
        // Every declaration stores its window list in uppercase.
        QCOMPARE(p->Formularios, p->Formularios.toUpper());
        if (p->Opcoes == QStringList{"S", "N"})
            ++simNao;
        else if (p->Opcoes.isEmpty())
            ++texto;
        else
            ++lista;
    }
    QCOMPARE(grupos.size(), 252);
    // the suite's 1 414 pairs and this program's own: the operator login and
    // the days after which a pending invoice stands out
    QCOMPARE(pares.size(), 1414 + 2);
    QVERIFY(pares.contains("EXPEDORA/EXIGIR_LOGIN_OPERADOR"));
    QVERIFY(pares.contains("EXPEDORA/DIAS_ALERTA_PENDENTE"));
    // A pair can be declared again for other windows, as LOJA/TABELA_PRECO_PADRAO is, so
    // declarations outnumber pairs.
    QVERIFY(todos.size() > pares.size()); // some pairs are declared for more windows
    QVERIFY(simNao > 0 && texto > 0 && lista > 0);
    QVERIFY(pares.contains("ZENVIKADM/EXPORTAR_CLIENTES"));
    QVERIFY(pares.contains("CONHEC_FRETE/%_DIF_VR_FRETE_MAIOR_COMB"));
    QVERIFY(pares.contains("EMISNOTA/3_ULT_DIG_CFOP_PADRAO_SAIDA"));
    // the same catalogue for the whole run
    QCOMPARE(ParametrosSistema(), ParametrosSistema());
}

void TstParametros::declaracoesConhecidas_data()
{
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("formularios");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QStringList>("opcoes");
    const QStringList sn{"S", "N"};
    QTest::newRow("som") << "EXPEDORA" << "DESABILITAR_SOM_MENSAGEM" << "frmExpedora"
                         << "Desabilita a emissão de som na exibição das mensagens." << sn;
    QTest::newRow("pedido cliente")
        << "EXPEDORA" << "VALIDAR_NUMERO_PEDIDO_CLIENTE" << "frmExpedora,frmConfItensPedEcommerce"
        << "Ativa a validação do número do pedido do cliente, não permitindo assim bipar o mesmo pedido em notas "
           "fiscais diferentes. Necessário quando utilizado com os integradores de marketplace."
        << sn;
    QTest::newRow("smtp autenticar")
        << "SMTP" << "AUTENTICAR" << JanelasSmtp
        << "Tipo de Autenticação de Login do Email. 0 - Sem Autenticação, 1 -Com Autenticação" << QStringList{"0", "1"};
    QTest::newRow("smtp ssl") << "SMTP" << "SSL" << JanelasSmtp << "Conexão SSL." << sn;
    QTest::newRow("smtp senha") << "SMTP" << "SENHA" << JanelasSmtp << "Senha de Login para Acessar o Email"
                                << QStringList{};
    QTest::newRow("relatorio base") << "CONFIG_RELATORIOS" << "RELATORIO_BASE" << "frmFastRepSelec"
                                    << "Relatório Base a ser Impresso." << QStringList{"2"};
    QTest::newRow("nome empresa") << "CONFIG_RELATORIOS" << "NOME_EMPRESA"
                                  << "frmImprimirTabelaPreco, frmRelDuplicRepres, frmImpressaoPedVenda, frmFastRepSelec"
                                  << "Define o Nome da Empresa que será Impressa." << QStringList{};
    QTest::newRow("proxy") << "WEBSERVICES_ZPX" << "PROXY_SERVER"
                           << "frmCadConhecFrete, frmAtendimentos, frmAtualizarCadClienteSintegra, frmPesquisarSintegra"
                           << "Servidor para Configuração do Proxy" << QStringList{};
    QTest::newRow("loja exportar") << "LOJA" << "TABELA_PRECO_PADRAO" << "frmExportarProdutos"
                                   << "Código da Tabela de Preço Padrão para Exportação os Produtos para Loja Virtual"
                                   << QStringList{};
    QTest::newRow("loja pesquisa") << "LOJA" << "TABELA_PRECO_PADRAO" << "frmFindProd"
                                   << "Código da Tabela de Preço Padrão para Pesquisa dos Produtos para Loja Virtual"
                                   << QStringList{};
    QTest::newRow("smtp de envio")
        << "ALT_DT_ENTREGA" << "SMTP_CONFIG_ENVIO_EMAIL" << "frmAlteraDtEntrega"
        << "Define o SMTP de Configuração do Envio de Email. Por Padrão será utilizado a configuração SMTP."
        << QStringList{"SMTP", "SMTP_NF", "SMTP_B2B", "SMTP_AVISO_DUP", "SMTP_COBRANCA_BOLETO", "SMTP_PEDCOMPRA",
                       "SMTP_DUPCLI"};
    QTest::newRow("backup apagar") << "BACKUP" << "APAGAR_REGISTROS_LOG" << "frmBackup"
                                   << "Define se irá apagar os registros do log. O Padrão é APAGAR" << sn;
}

void TstParametros::declaracoesConhecidas()
{
    QFETCH(QString, grupo);
    QFETCH(QString, nome);
    QFETCH(QString, formularios);
    QFETCH(QString, descricao);
    QFETCH(QStringList, opcoes);
    const TParametro *achado = nullptr;
    // Matches the whole uppercased window list, because a repeated pair differs only there; if
    // several match, the last one is kept.
    for (const TParametro *p : ParametrosSistema()->Parametros)
        if (p->Grupo == grupo && p->Nome == nome && p->Formularios == formularios.toUpper())
            achado = p;
    QVERIFY(achado);
    QCOMPARE(achado->Descricao, descricao);
    QCOMPARE(achado->Opcoes, opcoes);
}

void TstParametros::parametrosDaExpedicao()
{
    // The lookup ignores case, so both spellings must give the same list.
    for (const QString &janela : {QStringLiteral("frmExpedora"), QStringLiteral("FRMEXPEDORA")}) {
        const QList<TParametro *> lista = ParametrosSistema()->ParametrosDoFormulario(janela);
        QCOMPARE(nomes(lista), (QStringList{"VALIDAR_NUMERO_PEDIDO_CLIENTE", "EXIGIR_LOGIN_OPERADOR",
                                            "DIAS_ALERTA_PENDENTE", "DESABILITAR_SOM_MENSAGEM"}));
        for (const TParametro *p : lista) {
            QCOMPARE(p->Grupo, QStringLiteral("EXPEDORA"));
            // the number of days is free text, the rest yes/no
            const QStringList esperadas =
                p->Nome == QLatin1String("DIAS_ALERTA_PENDENTE") ? QStringList() : QStringList{"S", "N"};
            QCOMPARE(p->Opcoes, esperadas);
        }
    }
    // the list refers to the catalogue's own parameters
    QCOMPARE(ParametrosSistema()->ParametrosDoFormulario("frmExpedora").first(),
             declaracao("EXPEDORA", "VALIDAR_NUMERO_PEDIDO_CLIENTE", "FRMEXPEDORA"));
}

void TstParametros::janelaSemParametros()
{
    // An unknown or null window gives an empty list, not an error.
    QVERIFY(ParametrosSistema()->ParametrosDoFormulario("frmQueNaoExiste").isEmpty());
    QVERIFY(ParametrosSistema()->ParametrosDoFormulario(QString()).isEmpty());
}

void TstParametros::brancosEntreAsJanelas_data()
{
    QTest::addColumn<QString>("janela");
    // Splitting on ", " removes the blanks, so each SMTP window must still be found although the
    // catalogue writes blanks before names.
    for (const QString &j : JanelasSmtp.split(QStringLiteral(", ")))
        QTest::newRow(qPrintable(j)) << j;
}

void TstParametros::brancosEntreAsJanelas()
{
    QFETCH(QString, janela);
    const QList<TParametro *> lista = ParametrosSistema()->ParametrosDoFormulario(janela);
    QCOMPARE(nomes(lista), (QStringList{"VERSAO_SSL", "USUARIO", "SSL", "SENHA", "PORTA", "NOME_REMETENTE", "HOST",
                                       "EMAIL_REMETENTE", "AUTENTICAR"}));
    for (const TParametro *p : lista)
        QCOMPARE(p->Grupo, QStringLiteral("SMTP"));
}

void TstParametros::ordemComNomesRepetidos()
{
    TParametrosSistema catalogo(TParametrosSistema::TConteudo::Vazio);
    // Blanks around each window are trimmed, so " frmX " counts as frmX.
    TParametro *a1 = catalogo.Adicionar("G1", "ALFA", " frmX ,frmY", "primeira");
    TParametro *z = catalogo.Adicionar("G1", "zeta", "frmX", "minúsculas");
    TParametro *b = catalogo.Adicionar("G1", "BETA", "frmY;frmX", "lista com ponto e vírgula");
    // "frmx" counts as frmX because matching ignores case.
    TParametro *a2 = catalogo.Adicionar("G2", "ALFA", "frmx", "outro grupo");
    TParametro *d = catalogo.Adicionar("G1", "DELTA", "frmX,,frmX", "janela duas vezes");
    TParametro *a3 = catalogo.Adicionar("G1", "ALFA", "FRMX", "repetida");
    TParametro *c = catalogo.Adicionar("G1", "beta", "frmX", "minúsculas entre maiúsculas");

    // descending ignoring case; equal names follow in reverse declaration;
    // a window written twice lists the parameter twice; "frmY;frmX" is one name
    QCOMPARE(catalogo.ParametrosDoFormulario("frmX"), (QList<TParametro *>{z, d, d, c, a3, a2, a1}));
    QCOMPARE(catalogo.ParametrosDoFormulario("frmY"), (QList<TParametro *>{a1}));
    QCOMPARE(catalogo.ParametrosDoFormulario("FRMY;FRMX"), (QList<TParametro *>{b}));
}

void TstParametros::declaracoesRepetidasDoCatalogo()
{
    const QList<TParametro *> setor = ParametrosSistema()->ParametrosDoFormulario("frmEstProdProcAtuProdSetor");
    // frmEstProdProcAtuProdSetor gets BAIXA_PARCIAL from its own declaration, a different object
    // from the frmAtuProducao one.
    QCOMPARE(nomes(setor), QStringList{"BAIXA_PARCIAL"});
    QVERIFY(nomes(ParametrosSistema()->ParametrosDoFormulario("frmAtuProducao")).contains("BAIXA_PARCIAL"));
    QVERIFY(setor.first() != declaracao("ATU_PRODUCAO", "BAIXA_PARCIAL", "FRMATUPRODUCAO"));

    const QList<TParametro *> loja = ParametrosSistema()->ParametrosDoFormulario("frmFindProd");
    // Only the search declaration of LOJA/TABELA_PRECO_PADRAO is listed for frmFindProd, not the
    // export one.
    QCOMPARE(loja.size(), 1);
    QVERIFY(loja.first()->Descricao.contains("Pesquisa dos Produtos"));
}

void TstParametros::opcoes_data()
{
    // Options split on '|' and line breaks, each trimmed, empty pieces dropped.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("simples") << "0|1" << QStringList{"0", "1"};
    QTest::newRow("separadores seguidos") << "A||B|" << QStringList{"A", "B"};
    QTest::newRow("começa com separador") << "|A" << QStringList{"A"};
    QTest::newRow("brancos em volta") << " A | B C |C " << QStringList{"A", "B C", "C"};
    // "\r\n" counts as one break, giving A and B with no empty option between them.
    QTest::newRow("quebra de linha") << "A\r\nB|C\nD" << QStringList{"A", "B", "C", "D"};
    QTest::newRow("uma opção") << "2" << QStringList{"2"};
}

void TstParametros::opcoes()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, esperado);
    TParametrosSistema catalogo(TParametrosSistema::TConteudo::Vazio);
    TParametro *p = catalogo.AdicionarLista("G", "P", "frmA, frmB", "d", texto);
    QCOMPARE(p->Opcoes, esperado);
    // The window list is uppercased but its blanks are kept.
    QCOMPARE(p->Formularios, QStringLiteral("FRMA, FRMB"));
    QCOMPARE(catalogo.Parametros, QList<TParametro *>{p});
}

void TstParametros::catalogoInvalido()
{
    // Declarar reads tab-separated lines of kind, group, name, windows, description and options,
    // skipping '#' lines and blank lines.
    TParametrosSistema catalogo(TParametrosSistema::TConteudo::Vazio);
    QByteArray conteudo = "# comentário\n\nsimnao\tG\tA\tfrmA\tdescrição\t\nlista\tG\tB\tfrmA\td\tX|Y\n";
    QBuffer bom(&conteudo);
    bom.open(QIODevice::ReadOnly);
    catalogo.Declarar(bom);
    QCOMPARE(catalogo.Parametros.size(), 2);
    QCOMPARE(catalogo.Parametros.at(0)->Descricao, QStringLiteral("descrição"));
    QCOMPARE(catalogo.Parametros.at(1)->Opcoes, (QStringList{"X", "Y"}));

    // One line lacks the description and option columns, the other has kind "numero"; each must
    // make Declarar throw Exception.
    for (QByteArray ruim : {QByteArray("texto\tG\tA\tfrmA\n"), QByteArray("numero\tG\tA\tfrmA\td\t\n")}) {
        QBuffer b(&ruim);
        b.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(Exception, catalogo.Declarar(b));
    }
}

void TstParametros::lerValor_data()
{
    QTest::addColumn<QString>("armazenado");
    QTest::addColumn<bool>("comLinha");
    QTest::addColumn<QString>("lido");
    // A NULL value and a missing row both read as an empty string.
    QTest::newRow("valor") << "S" << true << "S";
    QTest::newRow("nulo") << QString() << true << "";
    QTest::newRow("sem linha") << QString() << false << "";
}

void TstParametros::lerValor()
{
    QFETCH(QString, armazenado);
    QFETCH(bool, comLinha);
    QFETCH(QString, lido);
    ParamsFixture f;
    if (comLinha)
        f.gravar("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", armazenado);
    TParametro p("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "FRMEXPEDORA", "d");
    // The preset shows LerValor overwrites Valor even when nothing is stored.
    p.Valor = "antigo";
    QCOMPARE(p.LerValor(), lido);
    QCOMPARE(p.Valor, lido);
}

void TstParametros::gravarSemAlteracaoReescreveSemAuditoria()
{
    ParamsFixture f;
    f.gravar("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "S");
    TParametro p("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "FRMEXPEDORA", "d");
    // LerValor sets Valor as well, so Valor equals ValorLido here.
    p.ValorLido = p.LerValor();
    p.Gravar();
    QCOMPARE(f.valor("EXPEDORA", "DESABILITAR_SOM_MENSAGEM"), QStringLiteral("S"));
    // The unchanged value is still written once, yet no audit entry is added.
    QCOMPARE(f.escritas("EXPEDORA", "DESABILITAR_SOM_MENSAGEM"), 1);
    QVERIFY(f.auditoria().isEmpty());
}

void TstParametros::gravarAlteracaoAudita()
{
    ParamsFixture f;
    f.gravar("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "S");
    // This user goes into USUARIO_LG of the entry.
    Sistema()->Usuario = "OPERADOR";
    TParametro p("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "FRMEXPEDORA", "d");
    p.ValorLido = p.LerValor();
    p.Valor = "N";
    p.Gravar();
    QCOMPARE(f.valor("EXPEDORA", "DESABILITAR_SOM_MENSAGEM"), QStringLiteral("N"));
    // The entry is group, table PARAM, parameter name, user, old value, new value.
    QCOMPARE(f.auditoria(), QStringList{"EXPEDORA|PARAM|DESABILITAR_SOM_MENSAGEM|OPERADOR|S|N"});

    // the comparison is case-sensitive: "n" is a change too
    p.ValorLido = "N";
    p.Valor = "n";
    p.Gravar();
    QCOMPARE(f.auditoria().size(), 2);
    QCOMPARE(f.auditoria().last(), QStringLiteral("EXPEDORA|PARAM|DESABILITAR_SOM_MENSAGEM|OPERADOR|N|n"));
}

void TstParametros::gravarCriaLinhaQueFaltava()
{
    ParamsFixture f;
    TParametro p("SMTP", "HOST", "FRMEMAILPEDIDOS", "d");
    p.ValorLido = p.LerValor();
    p.Gravar();
    // The missing row is inserted with an empty string, not NULL, which would read "<nulo>"; empty
    // equals empty, so nothing is audited.
    QCOMPARE(f.valor("SMTP", "HOST"), QString(""));
    QVERIFY(f.auditoria().isEmpty());
}

void TstParametros::senhaNaoVaiParaAuditoria()
{
    ParamsFixture f;
    f.gravar("SMTP", "SENHA", "velha");
    TParametro p("SMTP", "SENHA", "FRMEMAILPEDIDOS", "d");
    p.ValorLido = p.LerValor();
    p.Valor = "nova-secreta";
    p.Gravar();
    QCOMPARE(f.valor("SMTP", "SENHA"), QStringLiteral("nova-secreta"));
    const QStringList log = f.auditoria();
    // The password change is still audited once, but neither value appears.
    QCOMPARE(log.size(), 1);
    QVERIFY(!log.first().contains("velha"));
    QVERIFY(!log.first().contains("nova-secreta"));
    QVERIFY(log.first().startsWith("SMTP|PARAM|SENHA|"));
}

void TstParametros::falhaDaAuditoriaNaoGravaOValor()
{
    // The added trigger raises on every insert into LOG_ALTERACOES.
    ParamsFixture f({"create exception E_SEM_LOG 'auditoria recusada'",
                     "SET TERM ^ ;\ncreate trigger T_SEM_LOG for LOG_ALTERACOES before insert as begin "
                     "exception E_SEM_LOG; end^\nSET TERM ; ^"});
    f.gravar("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "S");
    TParametro p("EXPEDORA", "DESABILITAR_SOM_MENSAGEM", "FRMEXPEDORA", "d");
    p.ValorLido = p.LerValor();
    p.Valor = "N";
    // Gravar must throw when the audit insert fails, and PARAM keeps "S", so the value is not
    // written without its audit entry.
    QVERIFY_THROWS_EXCEPTION(Exception, p.Gravar());
    QCOMPARE(f.valor("EXPEDORA", "DESABILITAR_SOM_MENSAGEM"), QStringLiteral("S"));
}

QTEST_MAIN(TstParametros)
#include "tst_parametros.moc"
