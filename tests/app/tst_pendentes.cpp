/*
 * Tests the dispatch desk's pending-invoices window and its day close against a seeded database.
 * Each test builds its own ScanFixture, scans some volumes and then drives the windows through the
 * main window's actions. The helpers below open a window and wait on Atualizando() or Fechando()
 * until its background work ends. Fechar collects the carriers printed from the fechado signal.
 * When a row is in the LENTO table, the trigger from Lentidao slows every new connection. This
 * lets refresh and close be caught while running, so their cancelling and their freedom from UI
 * stalls can be measured with StallMeter.
 */
#include "RespostasModais.h"
#include "ScanFixture.h"
#include "StallMeter.h"
#include "TestDatabase.h"
#include "app/FExpedora.h"
#include "app/FFechamentoDia.h"
#include "app/FPendentes.h"
#include "app/FechamentoExpedicao.h"
#include "app/FechamentosDia.h"
#include "platform/core/Job.h"
#include "platform/db/SQLConnection.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The date is worked out by the database, so issue dates stay relative to the day the test runs.
// For example, 10 gives dateadd(-10 day to current_date).
QString DiasAtras(int dias) { return QStringLiteral("dateadd(-%1 day to current_date)").arg(dias); }

// A second carrier on branch 1 and issue dates for the fixture's invoices:
// 200 ten days ago, 300 (branch 2, no carrier) five, 12345 one, 400 and 500
// today; 999 has none.
QStringList Emissoes()
{
    // The new invoice 500 has carrier 11 and 4 volumes. 201 is also set ten days back, although
    // the heading names only 200. Invoice 999 is left without a date, so it lands in the tree's
    // "sem data" group.
    return {
        "insert into FORNECEDOR (CODIGO, NOME) values (11, 'TRANSP B')",
        "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, TRANSP_NS, QTVOLUME_NS) "
        "values (1, '500', '1', 90, 'CLIENTE B', 11, 4)",
        "update NOTASAI set DATA_NS = " + DiasAtras(10) + " where DOCTO_NS = '200'",
        "update NOTASAI set DATA_NS = " + DiasAtras(10) + " where DOCTO_NS = '201'",
        "update NOTASAI set DATA_NS = " + DiasAtras(5) + " where DOCTO_NS = '300'",
        "update NOTASAI set DATA_NS = " + DiasAtras(1) + " where DOCTO_NS = '12345'",
        "update NOTASAI set DATA_NS = current_date where DOCTO_NS in ('400', '500')",
    };
}

// While a row is in LENTO, every new attachment spends two seconds in an
// ON CONNECT trigger: the worker's own connection then takes long enough
// for a blocked window to show.
QStringList Lentidao()
{
    // SET TERM is needed because the trigger body holds semicolons. The loop re-reads 'NOW' each
    // pass and spins until 2000 ms have gone by. Tests insert into LENTO only after start and
    // after the window is open, so the fixture's own connections stay fast.
    return {"create table LENTO (X integer)",
            "SET TERM ^ ;\ncreate trigger T_LENTO on connect as declare t0 timestamp; begin "
            "if (exists(select 1 from LENTO)) then begin t0 = cast('NOW' as timestamp); "
            "while (datediff(millisecond from t0 to cast('NOW' as timestamp)) < 2000) do t0 = t0; end end^\n"
            "SET TERM ; ^"};
}

QAction *Acao(const char *nome)
{
    // Looks the action up by object name in the main window; the result is null if no such action
    // exists.
    return frmExpedora->findChild<QAction *>(QString::fromLatin1(nome));
}

TfrmPendentes *AbrirPendentes()
{
    // The window loads its list in the background, so this waits until Atualizando() turns false.
    // The QTRY macro returns from its function on failure, which needs a void function; wrapping
    // it in a lambda lets this helper still return the window pointer.
    Acao("acPendentes")->trigger();
    auto *janela = frmExpedora->findChild<TfrmPendentes *>();
    if (janela)
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!janela->Atualizando(), 10000); }();
    return janela;
}

// Rows of the tree as "indent + text|notas|volumes", invoices with their code only.
QStringList Arvore(QTreeWidget *arvore)
{
    QStringList linhas;
    // Walks the tree depth first, two spaces per level, joining columns 0, 3 and 4. Invoice rows
    // leave column 3 empty, which gives lines such as "    999-1-1||7".
    std::function<void(QTreeWidgetItem *, int)> visitar = [&](QTreeWidgetItem *item, int nivel) {
        linhas << QString(nivel * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('|') + item->text(3)
                      + QLatin1Char('|') + item->text(4);
        for (int i = 0; i < item->childCount(); ++i)
            visitar(item->child(i), nivel + 1);
    };
    for (int i = 0; i < arvore->topLevelItemCount(); ++i)
        visitar(arvore->topLevelItem(i), 0);
    return linhas;
}

QTreeWidgetItem *Nota(QTreeWidget *arvore, const QString &codigo)
{
    // The match is exact and searches the whole tree. The result is null once the invoice is no
    // longer pending, which the refresh checks rely on.
    const QList<QTreeWidgetItem *> achados = arvore->findItems(codigo, Qt::MatchExactly | Qt::MatchRecursive);
    return achados.isEmpty() ? nullptr : achados.first();
}

QStringList Destacadas(QTreeWidget *arvore)
{
    QStringList codigos;
    // Only leaves that have both the UserRole+1 flag and a background colour set count as
    // highlighted. The codes are sorted so the comparison does not depend on tree order.
    for (QTreeWidgetItem *item : arvore->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (item->childCount() == 0 && item->data(0, Qt::UserRole + 1).toBool()
            && item->background(0).color() != QColor())
            codigos << item->text(0);
    codigos.sort();
    return codigos;
}

TfrmFechamentoDia *AbrirFechamento(const QString &pasta)
{
    // Choosing PDF and a folder makes the close write one file per carrier into the fixture's
    // folder, which Arquivos and TextoDoPdf then read.
    Acao("acFechamento")->trigger();
    auto *janela = frmExpedora->findChild<TfrmFechamentoDia *>();
    if (janela) {
        janela->rbPdf->setChecked(true);
        janela->edPasta->setText(pasta);
    }
    return janela;
}

QStringList Fechar(TfrmFechamentoDia *janela)
{
    QStringList impressas;
    // The lambda captures the local list by reference, so the connection is removed before
    // returning; later closes on the same window would otherwise write into a dead variable. If
    // fechado is never emitted, the result is an empty list.
    const QMetaObject::Connection ligacao =
        QObject::connect(janela, &TfrmFechamentoDia::fechado, janela,
                         [&impressas](const FechamentoExpedicao::Resultado &r) { impressas = r.impressas; });
    janela->btFechar->click();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!janela->Fechando(), 20000); }();
    QObject::disconnect(ligacao);
    return impressas;
}

// With EXPEDORA_SCREENSHOT_DIR set, the window as the README shows it.
void Retratar(QWidget *janela, const QString &nome)
{
    const QString pasta = qEnvironmentVariable("EXPEDORA_SCREENSHOT_DIR");
    // Without the variable this does nothing. Otherwise the window is shown and fully exposed
    // before grab, so the picture is not blank.
    if (pasta.isEmpty())
        return;
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela));
    QVERIFY(janela->grab().save(pasta + "/" + nome));
}

QStringList Arquivos(const QString &pasta)
{
    // Returns only files, sorted by name, so results can be compared with lists built in
    // alphabetical order.
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestPendentes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test starts with an empty message record, so counts of boxes see only that test's
    // messages.
    void init() { MessageBox::clearRecorded(); }
    void agrupaPorTransportadoraEDia();
    void destacaAsAtrasadas_data();
    void destacaAsAtrasadas();
    void duploCliqueMostraOsItens();
    void atualizaSemTravarAJanela();
    void cancelarAtualizacao();
    void fechamentoGravaPorTransportadora();
    void refechamentoImprimeSoAsAlteradas();
    void refechamentoRecusadoNaoFazNada();
    void fechamentoCanceladoNaoGrava();
    void bancoAntigoGanhaATabela();
};

void TestPendentes::agrupaPorTransportadoraEDia()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes());
    f.start();
    // 201 belongs to TRANSP A. Once it is shipped, that carrier's totals below count only 200,
    // 12345 and 400.
    f.scan("201-1-1"); // shipped: no longer pending
    TfrmPendentes *janela = AbrirPendentes();
    QVERIFY(janela);
    janela->tvPendentes->expandAll();
    const QString d10 = QDate::currentDate().addDays(-10).toString("dd/MM/yyyy");
    const QString d5 = QDate::currentDate().addDays(-5).toString("dd/MM/yyyy");
    const QString d1 = QDate::currentDate().addDays(-1).toString("dd/MM/yyyy");
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    // The totals trace as follows. SEM TRANSPORTADORA holds 999 with 7 volumes and 300 with 5, so
    // 2 notes and 12 volumes. TRANSP A holds 1 + 3 + 2 = 6 volumes over 3 notes. TRANSP B holds
    // 500 with 4. That gives 6 invoices and 22 volumes in the status line. The undated group comes
    // before the dated ones, and days run oldest first.
    QCOMPARE(Arvore(janela->tvPendentes), (QStringList{
                                              "SEM TRANSPORTADORA|2|12",
                                              "  sem data|1|7",
                                              "    999-1-1||7",
                                              "  " + d5 + "|1|5",
                                              "    300-2-2||5",
                                              "TRANSP A|3|6",
                                              "  " + d10 + "|1|1",
                                              "    200-1-1||1",
                                              "  " + d1 + "|1|3",
                                              "    12345-1-1||3",
                                              "  " + hoje + "|1|2",
                                              "    400-1-1||2",
                                              "TRANSP B|1|4",
                                              "  " + hoje + "|1|4",
                                              "    500-1-1||4",
                                          }));
    // Column 1 shows the customer as code, " - ", then name.
    QCOMPARE(Nota(janela->tvPendentes, "12345-1-1")->text(1), QStringLiteral("77 - CLIENTE X"));
    Retratar(janela, "pendentes.png");
    QVERIFY2(janela->lbStatus->text().startsWith("6 nota(s), 22 volume(s) a embarcar"),
             qPrintable(janela->lbStatus->text()));

    // a scan elsewhere shows on the next refresh
    f.scan("12345-1-1");
    // The tree is not refreshed on its own; only the button picks up the scan. Top-level row 1 is
    // TRANSP A, which then drops from 3 notes to 2.
    janela->btAtualizar->click();
    QTRY_VERIFY_WITH_TIMEOUT(!janela->Atualizando(), 10000);
    QVERIFY(!Nota(janela->tvPendentes, "12345-1-1"));
    QCOMPARE(janela->tvPendentes->topLevelItem(1)->text(3), QStringLiteral("2"));
}

void TestPendentes::destacaAsAtrasadas_data()
{
    QTest::addColumn<QString>("parametro");
    QTest::addColumn<QStringList>("destacadas");
    // 200 and 201 are 10 days old, 300 five, 12345 one; 400 and 500 are today's, 999 has no date
    QTest::newRow("padrão de 3 dias") << QString() << QStringList{"200-1-1", "201-1-1", "300-2-2"};
    // A value that is not a number falls back to the same 3 days.
    QTest::newRow("texto inválido, o padrão") << QString("abc") << QStringList{"200-1-1", "201-1-1", "300-2-2"};
    QTest::newRow("7 dias") << QString("7") << QStringList{"200-1-1", "201-1-1"};
    // An invoice exactly 5 days old is not highlighted at 5, so only an age strictly greater than
    // the setting counts.
    QTest::newRow("5 dias: o quinto dia não passa") << QString("5") << QStringList{"200-1-1", "201-1-1"};
    // At 0 even yesterday's 12345 is late. Today's 400 and 500 are not, and 999, with no date, is
    // never highlighted.
    QTest::newRow("0 dias") << QString("0") << QStringList{"12345-1-1", "200-1-1", "201-1-1", "300-2-2"};
}

void TestPendentes::destacaAsAtrasadas()
{
    QFETCH(QString, parametro);
    QFETCH(QStringList, destacadas);
    QStringList dados = Emissoes();
    // isNull and not isEmpty, so only the default row skips the insert; an empty text would still
    // be stored.
    if (!parametro.isNull())
        dados << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('EXPEDORA', 'DIAS_ALERTA_PENDENTE', '"
                     + parametro + "')";
    ScanFixture f(ScanFixture::defaultSettings(), dados);
    f.start();
    TfrmPendentes *janela = AbrirPendentes();
    QVERIFY(janela);
    QCOMPARE(Destacadas(janela->tvPendentes), destacadas);
}

void TestPendentes::duploCliqueMostraOsItens()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes());
    f.start();
    TfrmPendentes *janela = AbrirPendentes();
    QVERIFY(janela);
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela));
    janela->tvPendentes->expandAll();
    QTreeWidgetItem *nota = Nota(janela->tvPendentes, "12345-1-1");
    QVERIFY(nota);
    QStringList itens;
    QString titulo;
    // The single handler reads columns 0 and 2 of each item row and closes the dialog itself. A
    // second dialog would find no handler, and vistos would show it.
    RespostasModais resp({[&](QWidget *w) {
        titulo = w->windowTitle();
        auto *tabela = w->findChild<QTableWidget *>("tbItens");
        for (int r = 0; tabela && r < tabela->rowCount(); ++r)
            itens << tabela->item(r, 0)->text() + "|" + tabela->item(r, 2)->text();
        w->findChild<QPushButton *>("btFechar")->click();
    }});
    janela->tvPendentes->scrollToItem(nota);
    const QRect onde = janela->tvPendentes->visualItemRect(nota);
    // The single click selects the row before the double click, both aimed at the centre of the
    // row's visible rectangle after scrolling to it.
    QTest::mouseClick(janela->tvPendentes->viewport(), Qt::LeftButton, {}, onde.center());
    QTest::mouseDClick(janela->tvPendentes->viewport(), Qt::LeftButton, {}, onde.center());
    QTRY_COMPARE(resp.vistos, QStringList{"frmItensNota"});
    QCOMPARE(titulo, QStringLiteral("Itens da Nota Fiscal 12345-1-1"));
    QCOMPARE(itens, (QStringList{"1|700", "2|800"}));
    // a carrier row only opens or closes
    const QPoint transp = janela->tvPendentes->visualItemRect(janela->tvPendentes->topLevelItem(0)).center();
    QTest::mouseClick(janela->tvPendentes->viewport(), Qt::LeftButton, {}, transp);
    QTest::mouseDClick(janela->tvPendentes->viewport(), Qt::LeftButton, {}, transp);
    // Gives a wrongly opened dialog time to appear before the count is checked; a carrier row only
    // toggles its expansion.
    QTest::qWait(100);
    QCOMPARE(resp.vistos.size(), 1);
}

void TestPendentes::atualizaSemTravarAJanela()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes() + Lentidao());
    f.start();
    TfrmPendentes *janela = AbrirPendentes();
    QVERIFY(janela);
    // LENTO is filled only after the first load, so it is the refresh's own connection that takes
    // the two seconds.
    TestDatabase::exec(f.dbPath(), {"insert into LENTO values (1)"});
    f.scan("500-1-1");
    StallMeter medidor;
    janela->btAtualizar->click();
    QVERIFY(janela->Atualizando());
    QVERIFY(!janela->btAtualizar->isEnabled());
    // the scan window goes on recording meanwhile
    f.scan("400-1-1");
    QCOMPARE(f.text("edDocto"), QStringLiteral("400"));
    QVERIFY(f.message()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!janela->Atualizando(), 15000);
    // A gap under 1000 ms while the refresh waited about 2000 ms on its connection shows that the
    // work ran off the UI thread.
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
    QVERIFY(janela->btAtualizar->isEnabled());
    // 500 was shipped before the click, so the finished refresh drops it.
    QVERIFY(!Nota(janela->tvPendentes, "500-1-1"));
}

void TestPendentes::cancelarAtualizacao()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes() + Lentidao());
    f.start();
    TfrmPendentes *janela = AbrirPendentes();
    QVERIFY(janela);
    janela->show();
    const int linhas = janela->tvPendentes->topLevelItemCount();
    TestDatabase::exec(f.dbPath(), {"insert into LENTO values (1)"});
    f.scan("500-1-1");
    janela->btAtualizar->click();
    QVERIFY(janela->Atualizando());
    QElapsedTimer relogio;
    relogio.start();
    // Escape must end the refresh faster than the slowed connection could. The window stays open
    // with its old tree, so 500 is still listed.
    QTest::keyClick(janela, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!janela->Atualizando(), 2000);
    QVERIFY(relogio.elapsed() < 2000);
    // the window stays, with the list it had
    QVERIFY(janela->isVisible());
    QCOMPARE(janela->tvPendentes->topLevelItemCount(), linhas);
    QVERIFY(Nota(janela->tvPendentes, "500-1-1"));
    QVERIFY(janela->btAtualizar->isEnabled());
    // The abandoned work still finishes on its own; the test waits, up to 10 s, until no Job work
    // remains.
    QTRY_COMPARE_WITH_TIMEOUT(Job::activeWorks(), 0, 10000);
}

void TestPendentes::fechamentoGravaPorTransportadora()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes() + ScanFixture::standardLayouts());
    f.start();
    f.scan("12345-1-1");
    f.scan("200-1-1");
    f.scan("500-1-1");
    // This is branch 2 while the close is for branch 1, so neither file nor row counts 300.
    f.scan("300-2-2"); // another branch: not in this close
    const QString pasta = f.folder.path() + "/romaneios";
    TfrmFechamentoDia *janela = AbrirFechamento(pasta);
    QVERIFY(janela);
    QCOMPARE(janela->deDia->date(), QDate::currentDate());
    QCOMPARE(Fechar(janela), (QStringList{"TRANSP A", "TRANSP B"}));
    const QDate hoje = QDate::currentDate();
    // One file per carrier, named by NomeArquivo from the day, the branch and the carrier's name.
    QCOMPARE(Arquivos(pasta), (QStringList{FechamentoExpedicao::NomeArquivo(hoje, 1, "TRANSP A"),
                                           FechamentoExpedicao::NomeArquivo(hoje, 1, "TRANSP B")}));
    const QString texto = TextoDoPdf(pasta + "/" + FechamentoExpedicao::NomeArquivo(hoje, 1, "TRANSP A"));
    QVERIFY2(texto.contains("CLIENTE X") && texto.contains("LOJA Y") && !texto.contains("CLIENTE B"),
             qPrintable(texto));
    QVERIFY(texto.contains("Motorista:"));
    // TRANSP A has 12345 and 200, so 2 notes and 3 + 1 = 4 volumes; TRANSP B has 500 with 4.
    // USUARIO_FE is empty because no operator logged in.
    QCOMPARE(TestDatabase::column(f.dbPath(),
                                  "select DATA_FE || '|' || FILIAL_FE || '|' || TRANSP_FE || '|' || TRANSPORTADORA_FE "
                                  "|| '|' || NOTAS_FE || '|' || VOLUMES_FE || '|' || coalesce(USUARIO_FE, '') "
                                  "from EXPEDICAO_FECHAMENTO order by TRANSP_FE"),
             (QStringList{hoje.toString("yyyy-MM-dd") + "|1|10|TRANSP A|2|4|",
                          hoje.toString("yyyy-MM-dd") + "|1|11|TRANSP B|1|4|"}));
    // One box sums up the close by listing the carriers printed.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded().first().text.contains("Romaneios: TRANSP A, TRANSP B."));
    Retratar(janela, "fechamento-dia.png");

    // the history's question: which shipments came after their day's close
    f.scan("400-1-1");
    TFechamentosDia fechamentos(Sistema()->ConexaoDB);
    const QStringList momentos =
        TestDatabase::column(f.dbPath(), "select DOCTO_EM || '|' || DT_EMBARQUE_EM from NOTASAI_EMBARQUE order by 1");
    auto quando = [&](const QString &docto) {
        for (const QString &m : momentos)
            if (m.startsWith(docto + "|"))
                return QDateTime::fromString(m.section('|', 1).left(19), "yyyy-MM-dd hh:mm:ss");
        return QDateTime();
    };
    QVERIFY(fechamentos.FechadoEm(1, quando("12345")).has_value());
    QVERIFY(!fechamentos.DepoisDoFechamento(1, quando("12345")));
    // Shipment times are cut to whole seconds, so 400's moment may fall in the same second as the
    // close; one more second makes it surely later.
    QVERIFY(fechamentos.DepoisDoFechamento(1, quando("400").addSecs(1)));
    QVERIFY(!fechamentos.FechadoEm(2, quando("300")).has_value()); // branch 2 stays open
    // The day before has no close for the branch.
    QVERIFY(!fechamentos.FechadoEm(1, quando("400").addDays(-1)).has_value());
}

void TestPendentes::refechamentoImprimeSoAsAlteradas()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes() + ScanFixture::standardLayouts());
    f.start();
    f.scan("12345-1-1");
    f.scan("500-1-1");
    const QString pasta = f.folder.path() + "/romaneios";
    TfrmFechamentoDia *janela = AbrirFechamento(pasta);
    QCOMPARE(Fechar(janela), (QStringList{"TRANSP A", "TRANSP B"}));
    const QString antes = TestDatabase::scalar(f.dbPath(), "select max(DT_FECHAMENTO_FE) from EXPEDICAO_FECHAMENTO");
    // The files are removed so the listing after the re-close shows only what that close printed.
    for (const QString &a : Arquivos(pasta))
        QFile::remove(pasta + "/" + a);
    // Close times are compared at second resolution, so the wait makes the second close's time
    // differ from the first.
    QTest::qWait(1100); // the close time moves on
    f.scan("200-1-1"); // TRANSP A after the close
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    // The close asks first because the day is already closed; the Yes answer lets it go on. Two
    // boxes follow, the question and the summary, and only TRANSP A, which gained 200, is printed
    // again.
    QCOMPARE(Fechar(janela), QStringList{"TRANSP A"});
    QCOMPARE(MessageBox::recorded().size(), 2);
    QCOMPARE(MessageBox::recorded().first().title, QStringLiteral("Confirmação"));
    QVERIFY(MessageBox::recorded().first().text.contains("já foi fechada"));
    QCOMPARE(Arquivos(pasta), QStringList{FechamentoExpedicao::NomeArquivo(QDate::currentDate(), 1, "TRANSP A")});
    // Still two rows, one per carrier: TRANSP A now counts 12345 and 200 with 4 volumes, and
    // TRANSP B keeps 1 note and 4 volumes.
    QCOMPARE(TestDatabase::column(f.dbPath(), "select TRANSP_FE || '|' || NOTAS_FE || '|' || VOLUMES_FE from "
                                              "EXPEDICAO_FECHAMENTO order by TRANSP_FE"),
             (QStringList{"10|2|4", "11|1|4"}));
    // The minimum rising above the earlier maximum means both rows got the new close time, TRANSP
    // B's too, even though it was not printed.
    QVERIFY(TestDatabase::scalar(f.dbPath(), "select min(DT_FECHAMENTO_FE) from EXPEDICAO_FECHAMENTO") > antes);

    // nothing changed since: nothing printed, the close is told so
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QCOMPARE(Fechar(janela), QStringList{});
    QVERIFY(MessageBox::recorded().last().text.contains("Nenhuma transportadora com alterações"));
}

void TestPendentes::refechamentoRecusadoNaoFazNada()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes() + ScanFixture::standardLayouts());
    f.start();
    f.scan("12345-1-1");
    const QString pasta = f.folder.path() + "/romaneios";
    TfrmFechamentoDia *janela = AbrirFechamento(pasta);
    QCOMPARE(Fechar(janela), QStringList{"TRANSP A"});
    const QStringList linhas = TestDatabase::column(f.dbPath(), "select DT_FECHAMENTO_FE from EXPEDICAO_FECHAMENTO");
    QFile::remove(pasta + "/" + Arquivos(pasta).first());
    f.scan("200-1-1");
    MessageBox::clearRecorded();
    // Answering No means the close never starts, so Fechando is false right after the click. The
    // question is the only box; no file is written and the close times stay as they were.
    MessageBox::setNextAnswer(QMessageBox::No);
    janela->btFechar->click();
    QVERIFY(!janela->Fechando());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(Arquivos(pasta), QStringList{});
    QCOMPARE(TestDatabase::column(f.dbPath(), "select DT_FECHAMENTO_FE from EXPEDICAO_FECHAMENTO"), linhas);
}

void TestPendentes::fechamentoCanceladoNaoGrava()
{
    ScanFixture f(ScanFixture::defaultSettings(), Emissoes() + ScanFixture::standardLayouts() + Lentidao());
    f.start();
    f.scan("12345-1-1");
    const QString pasta = f.folder.path() + "/romaneios";
    TfrmFechamentoDia *janela = AbrirFechamento(pasta);
    QVERIFY(janela);
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela));
    // LENTO is filled after the window is shown, so only the close's own work is slowed.
    TestDatabase::exec(f.dbPath(), {"insert into LENTO values (1)"});
    StallMeter medidor;
    janela->btFechar->click();
    QVERIFY(janela->Fechando());
    QVERIFY(!janela->btFechar->isEnabled());
    // The 300 ms wait lets the work get under way before Escape is sent.
    QTest::qWait(300);
    QElapsedTimer relogio;
    relogio.start();
    QTest::keyClick(janela, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!janela->Fechando(), 2000);
    QVERIFY(relogio.elapsed() < 2000);
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
    QVERIFY(janela->btFechar->isEnabled());
    // the work ends on its own; nothing was printed nor recorded
    QTRY_COMPARE_WITH_TIMEOUT(Job::activeWorks(), 0, 10000);
    QCOMPARE(Arquivos(pasta), QStringList{});
    // The count goes through the application's connection, after the abandoned work has ended.
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "select count(*) from EXPEDICAO_FECHAMENTO"), QStringList{"0"});
}

void TestPendentes::bancoAntigoGanhaATabela()
{
    // a database from before this version: the table is dropped, the first start makes it again
    ScanFixture f(ScanFixture::defaultSettings(), {"drop table EXPEDICAO_FECHAMENTO"});
    // Confirms through the system catalogue that the seed's drop took effect before start.
    QCOMPARE(TestDatabase::scalar(f.dbPath(), "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = "
                                              "'EXPEDICAO_FECHAMENTO'"),
             QStringLiteral("0"));
    f.start();
    // The query succeeds and finds no rows, so start has made the table again, empty.
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "select count(*) from EXPEDICAO_FECHAMENTO"), QStringList{"0"});
}

QTEST_MAIN(TestPendentes)
#include "tst_pendentes.moc"
