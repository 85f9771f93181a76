/*
 * Tests TProgresso, the wait indicator placed over a window while a report is generated. By
 * default it covers the window with a sheet (Folha) that draws a square of frames following the
 * percentage done, hides the button panel, and repeats the message in a text line at the bottom.
 * ModoAnimado(false) switches to a progress bar and a status label on the panel instead. Finalizar
 * deletes the sheet and gives the panel back as it was. ContarRegistros and TotalPorConsulta count
 * the rows of a query to set the total. Each test starts from the 800×600 window that init builds
 * and cleanup deletes.
 */
#include "TestDatabase.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "reports/Progresso.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestProgresso : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void frameSquare_data();
    void frameSquare();
    void framesFollowThePercentage();
    void atMost101Repaints();
    void sheetCoversTheWindowAndHidesThePanel();
    void sheetFollowsTheWindowsSize();
    void finishingGivesThePanelBack();
    void barModeShowsThePercentage();
    void messageGoesToTheTextLine();
    void countOfAQuery_data();
    void countOfAQuery();

private:
    QWidget *m_janela = nullptr;
    QWidget *m_painel = nullptr;
    QPushButton *m_botao = nullptr;
};

// The panel takes the window's bottom 40 pixels and holds one visible button and one hidden
// button. The hidden one lets finishingGivesThePanelBack check that finishing shows again only
// what was visible before.
void TestProgresso::init()
{
    m_janela = new QWidget;
    m_janela->resize(800, 600);
    m_painel = new QWidget(m_janela);
    m_painel->setObjectName("pnBotoes");
    m_painel->setGeometry(0, 560, 800, 40);
    m_botao = new QPushButton("Imprimir", m_painel);
    auto *oculto = new QPushButton("Oculto", m_painel);
    oculto->setObjectName("oculto");
    oculto->hide();
    m_janela->show();
}

void TestProgresso::cleanup()
{
    // Deleting the window also deletes the panel and both buttons, since it parents them, so each
    // test starts from a fresh set of widgets.
    delete m_janela;
}

void TestProgresso::frameSquare_data()
{
    QTest::addColumn<QSize>("cliente");
    QTest::addColumn<QRect>("quadrado");
    // The expected squares fit a side of min(300, width, height − 24), centred above a 24-pixel
    // text line. For 800×600: x = (800 − 300) / 2 = 250 and y = (600 − 24 − 300) / 2 = 138. For
    // 400×250 the side is 250 − 24 = 226 and x = 87. For 200×600 the width bounds the side at 200.
    QTest::newRow("800x600") << QSize(800, 600) << QRect(250, 138, 300, 300);
    QTest::newRow("400x250") << QSize(400, 250) << QRect(87, 0, 226, 226);
    QTest::newRow("narrow") << QSize(200, 600) << QRect(0, 188, 200, 200);
}

void TestProgresso::frameSquare()
{
    QFETCH(QSize, cliente);
    QFETCH(QRect, quadrado);
    // The static calculation and the square of a sheet built on a window of that size must agree.
    QCOMPARE(TProgresso::RetanguloQuadro(cliente), quadrado);
    m_janela->resize(cliente);
    TProgresso p(m_painel, true);
    QCOMPARE(p.Folha()->Retangulo(), quadrado);
}

void TestProgresso::framesFollowThePercentage()
{
    TProgresso p(m_painel, true);
    p.DefinirTotal(250);
    QVector<int> quadros;
    // Entry i is read after i + 1 steps out of 250, and the frame is the whole percentage. 2 steps
    // give 0.8, so 0; 3 give 1.2, so 1; 125 give 50; 249 give 99.6, so 99. Steps past the total
    // stay at 100.
    for (int i = 0; i < 260; ++i) {
        p.Avancar();
        quadros << p.Folha()->Quadro();
    }
    QCOMPARE(quadros.at(0), 0);
    QCOMPARE(quadros.at(1), 0);
    QCOMPARE(quadros.at(2), 1);
    QCOMPARE(quadros.at(124), 50);
    QCOMPARE(quadros.at(248), 99);
    QCOMPARE(quadros.at(249), 100);
    QCOMPARE(quadros.at(259), 100);
    // never backwards
    for (int i = 1; i < quadros.size(); ++i)
        QVERIFY(quadros.at(i) >= quadros.at(i - 1));
}

void TestProgresso::atMost101Repaints()
{
    TProgresso p(m_painel, true);
    p.DefinirTotal(5000);
    // 5000 steps cross each whole percent once, every 50 steps, which gives 100 changes after the
    // first frame.
    for (int i = 0; i < 5000; ++i)
        p.Avancar();
    // frame 0 at creation, then one repaint per percentage change
    QCOMPARE(p.Folha()->Repinturas(), 101);
}

void TestProgresso::sheetCoversTheWindowAndHidesThePanel()
{
    TProgresso p(m_painel, true);
    QCOMPARE(p.Folha()->parentWidget(), m_janela);
    QCOMPARE(p.Folha()->geometry(), QRect(0, 0, 800, 600));
    QVERIFY(p.Folha()->isVisible());
    QVERIFY(!m_painel->isVisible());
    QVERIFY(!m_botao->isVisibleTo(m_painel));
    // The panel's Caption property and the sheet's lbTexto label start with the same waiting
    // message.
    QCOMPARE(m_painel->property("Caption").toString(), QString("Aguarde... Gerando Relatório"));
    QCOMPARE(p.Folha()->findChild<QLabel *>("lbTexto")->text(), QString("Aguarde... Gerando Relatório"));
    QCOMPARE(p.Folha()->Quadro(), 0);
}

void TestProgresso::sheetFollowsTheWindowsSize()
{
    TProgresso p(m_painel, true);
    m_janela->resize(400, 250);
    // Redimensionar has to be called after the window changes size. The text line then takes the
    // bottom 24 pixels (y = 250 − 24 = 226) under a recomputed square.
    p.Redimensionar();
    QCOMPARE(p.Folha()->geometry(), QRect(0, 0, 400, 250));
    QCOMPARE(p.Folha()->Retangulo(), TProgresso::RetanguloQuadro(QSize(400, 250)));
    QCOMPARE(p.Folha()->findChild<QLabel *>("lbTexto")->geometry(), QRect(0, 226, 400, 24));
}

void TestProgresso::finishingGivesThePanelBack()
{
    QPointer<TPanelDraw> folha;
    {
        TProgresso p(m_painel, false);
        folha = p.Folha();
        QCOMPARE(folha->Quadro(), -1); // first frame not asked for
        p.Finalizar();
        // Finalizar deletes the sheet itself, while the TProgresso is still in scope.
        QVERIFY(folha.isNull());
    }
    QVERIFY(m_painel->isVisible());
    QVERIFY(m_botao->isVisible());
    QVERIFY(!m_painel->findChild<QPushButton *>("oculto")->isVisible()); // hidden before, stays hidden
    QCOMPARE(m_painel->property("Caption").toString(), QString());
    // Finishing also puts the panel's font back to 8 points and leaves no progress bar among its
    // children.
    QCOMPARE(m_painel->font().pointSize(), 8);
    QVERIFY(!m_painel->findChild<QProgressBar *>());
}

void TestProgresso::barModeShowsThePercentage()
{
    TProgresso p(m_painel, false);
    p.ModoAnimado(false);
    // Bar mode enlarges the panel's font to 12 points. The bar stays hidden until the first step,
    // which with a maximum of 4 reads 1/4 = 25%.
    QCOMPARE(m_painel->font().pointSize(), 12);
    p.DefinirMaximo(4);
    QVERIFY(!p.Barra()->isVisibleTo(m_painel));
    p.Avancar();
    QVERIFY(p.Barra()->isVisibleTo(m_painel));
    QCOMPARE(p.Barra()->text(), QString("25%"));
    // In bar mode the message goes to a lbStatus label on the panel, which is made visible.
    p.Mensagem("Importando itens");
    auto *status = m_painel->findChild<QLabel *>("lbStatus");
    QCOMPARE(status->text(), QString("Importando itens"));
    QVERIFY(status->isVisibleTo(m_painel));
}

void TestProgresso::messageGoesToTheTextLine()
{
    TProgresso p(m_painel, true);
    p.Mensagem("Importando seções");
    QCOMPARE(p.Folha()->findChild<QLabel *>("lbTexto")->text(), QString("Importando seções"));
    QCOMPARE(m_painel->property("Caption").toString(), QString("Importando seções"));
}

void TestProgresso::countOfAQuery_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("esperado");
    // Three rows are inserted, and 'starting with S' keeps SP and SC, so every row expects 2. This
    // row's SQL spans two list entries, around the parameter.
    QTest::newRow("wrapped, with a parameter")
        << QStringList{"select UF_UF from UFS", "where UF_UF starting with :P"} << 2;
    // a derived table refuses a column named twice: counted by walking the query
    QTest::newRow("walked") << QStringList{"select UF_UF, UF_UF from UFS where UF_UF starting with :P"} << 2;
}

void TestProgresso::countOfAQuery()
{
    QFETCH(QStringList, sql);
    QFETCH(int, esperado);
    QTemporaryDir dir;
    const QString caminho = TestDatabase::createAt(dir.filePath("p.fdb"));
    TestDatabase::exec(caminho, {"delete from UFS", "insert into UFS (UF_UF) values ('SP')",
                                 "insert into UFS (UF_UF) values ('SC')",
                                 "insert into UFS (UF_UF) values ('RS')"});
    TCRSQLConnection *conexao = TestDatabase::openConnection(caminho);
    TSQLQuery consulta;
    consulta.SQLConnection = conexao;
    consulta.SQL = sql;
    consulta.ParamByName("P").setAsString("S");
    // The static count and the total that TotalPorConsulta sets from the same query must match.
    QCOMPARE(TProgresso::ContarRegistros(&consulta), esperado);
    TProgresso p(m_painel, false);
    p.TotalPorConsulta(&consulta);
    QCOMPARE(p.Total(), esperado);
    // The query is closed before its connection is deleted.
    consulta.Close();
    delete conexao;
}

QTEST_MAIN(TestProgresso)
#include "tst_progresso.moc"
