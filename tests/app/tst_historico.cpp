// The scan history (the day's shipments, filter, totals, refresh, export)
// and the audited undo of a shipment (the right, the reason, the audit in the
// delete's transaction, two stations at once).

#include "ScanFixture.h"
#include "TestDatabase.h"
#include "app/EstornoEmbarque.h"
#include "app/FExpedora.h"
#include "app/FHistoricoEmbarques.h"
#include "components/CurrencyEdit.h"
#include "components/TVXButton.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/ui/MessageBox.h"
#include "reports/FFastRepSelec.h"
#include "reports/engine/Exports.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/ReportPreviewWindow.h"
#include "session/Sistema.h"

#include "CorridaEstorno.h"
#include "RespostasModais.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// the users and their rights are in the access-control database: here the same file
QByteArray Ajustes() { return ScanFixture::defaultSettings() + "ACESSO=MONO:expedora.fdb\n"; }

QString Hoje(const char *hora)
{
    // Today's date in the yyyy-MM-dd form the inserts use, followed by the given time.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(hora);
}

// SUPER may undo shipments, JOAO may not.
QStringList Direitos()
{
    return {"insert into USUARIOS (NOME_US) values ('JOAO')",
            "insert into USUARIOS (NOME_US) values ('SUPER')",
            "insert into GRUPOS_MENU_USUARIO (USUARIO_GM, CODGRUPO_GM, DESC_GM) values ('SUPER', 1, 'EXPEDORA')",
            "insert into GRUPOS_MENU_USUARIO (USUARIO_GM, CODGRUPO_GM, DESC_GM) values ('JOAO', 1, 'EXPEDORA')",
            "insert into OPCOES_MENU_USUARIO (USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP) values ('SUPER', 1, 'ESTORNAR_EMBARQUE')",
            "insert into OPCOES_MENU_USUARIO (USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP) values ('JOAO', 1, 'SENHAS_OPERADORES')"};
}

// Shipments recorded earlier by other stations: three today, one yesterday.
QStringList EmbarquesAnteriores()
{
    // Yesterday at 17:00, so the fourth row stays out of today's list and shows only when the day
    // is changed.
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + " 17:00:00";
    // The rows are inserted in the order 00:08:00, 00:10:30, 00:09:15, so the newest-first order
    // checked later comes from the window's sorting.
    return {"insert into NOTASAI_EMBARQUE values (1, '200', '1', '" + Hoje("00:08:00") + "', 'JOAO')",
            "insert into NOTASAI_EMBARQUE values (2, '300', '2', '" + Hoje("00:10:30") + "', 'MARIA')",
            "insert into NOTASAI_EMBARQUE values (1, '400', '1', '" + Hoje("00:09:15") + "', 'JOAO')",
            "insert into NOTASAI_EMBARQUE values (1, '201', '1', '" + ontem + "', 'MARIA')"};
}

TfrmHistoricoEmbarques *Historico()
{
    // Returns the first history window among all application widgets, or nullptr when none is
    // open.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *h = qobject_cast<TfrmHistoricoEmbarques *>(w))
            return h;
    return nullptr;
}

template <typename T>
T *Controle(QWidget *janela, const char *nome)
{
    // Looks the child up by object name; gives nullptr when no child of type T has that name.
    return janela->findChild<T *>(QString::fromLatin1(nome));
}

// Column of the grid, top to bottom, as shown.
QStringList Coluna(TfrmHistoricoEmbarques *h, int coluna)
{
    QStringList valores;
    // Reads the model's display data, so values are compared as the grid shows them.
    QAbstractItemModel *m = Controle<QTableView>(h, "dbgEmbarques")->model();
    for (int i = 0; i < m->rowCount(); ++i)
        valores << m->index(i, coluna).data().toString();
    return valores;
}
// Column positions in the grid's model; the tests also use column 4 for the customer and column 5
// for the carrier.
constexpr int ColHora = 0;
constexpr int ColNota = 1;
constexpr int ColUsuario = 7;

// With EXPEDORA_SCREENSHOTS set to a folder, the windows the README shows
// are saved there as they are drawn offscreen.
void Retrato(QWidget *janela, const char *arquivo)
{
    // Nothing is saved unless the variable names a folder.
    const QString pasta = qEnvironmentVariable("EXPEDORA_SCREENSHOTS");
    if (!pasta.isEmpty())
        janela->grab().save(pasta + QLatin1Char('/') + QString::fromLatin1(arquivo));
}

// The label reads like "Notas: 3    Volumes: 8".
QString Totais(TfrmHistoricoEmbarques *h) { return Controle<QLabel>(h, "lbTotais")->text(); }

// Answers the next reason dialog with the text (or cancels it).
struct Motivo {
    // The timer starts at construction and keeps firing every 20 ms until the Motivo is destroyed,
    // so every reason dialog opened meanwhile gets the same answer. Tests scope a Motivo in braces
    // to limit it to one undo.
    explicit Motivo(QString texto, bool aceitar = true) : m_texto(std::move(texto)), m_aceitar(aceitar)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            // Ticks with no input dialog open do nothing, so the timer may start before the dialog
            // appears.
            if (!d)
                return;
            // vezes counts the dialogs answered, so a test can check the reason was asked once or
            // not at all.
            ++vezes;
            d->setTextValue(m_texto);
            Retrato(d, "estorno-motivo.png");
            // reject() plays the user cancelling the reason.
            m_aceitar ? d->accept() : d->reject();
        });
        m_timer.start(20);
    }
    int vezes = 0;

private:
    QString m_texto;
    bool m_aceitar;
    // As a member, the timer is destroyed along with the Motivo, which ends its answers.
    QTimer m_timer;
};

QStringList Auditoria(const QString &db)
{
    // One string per audit row, in insertion order: key, table, field, user, old value and new
    // value joined by bars. coalesce makes a null show as nothing between two bars.
    return TestDatabase::column(db, "select CHAVE_LG || '|' || ARQ_LG || '|' || CAMPO_LG || '|' || coalesce(USUARIO_LG, '') "
                                    "|| '|' || coalesce(VRANT_LG, '') || '|' || coalesce(VRATU_LG, '') from LOG_ALTERACOES "
                                    "order by ID_LG");
}

qint64 Total(ScanFixture &f, const char *nome)
{
    // Reads the numeric value, so totals compare as numbers instead of locale text.
    return f.janela()->findChild<TCurrencyEdit *>(QString::fromLatin1(nome))->Value();
}

} // namespace

class TestHistorico : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts recording with an empty list, so recorded() holds only that test's
        // boxes.
        MessageBox::startRecording();
        MessageBox::clearRecorded();
    }
    void cleanup()
    {
        MessageBox::stopRecording();
        MessageBox::clearRecorded();
    }
    void listsTheDayNewestFirstWithTotals();
    void filterLineNarrowsListAndTotals();
    void branchUserAndDayChoices();
    void followsThisStationAndRefreshesOnDemand();
    void exportsWhatIsShown();
    void existingDatabaseGetsTheIndex();
    void undoNeedsTheRight_data();
    void undoNeedsTheRight();
    void undoFromHistoryIsAuditedAndRescannable();
    void failedUndoChangesNothing_data();
    void failedUndoChangesNothing();
    void twoStationsUndoOnce();
};

void TestHistorico::listsTheDayNewestFirstWithTotals()
{
    // Ajustes adds the access-control database, and EmbarquesAnteriores seeds three shipments
    // today and one yesterday.
    ScanFixture f(Ajustes(), EmbarquesAnteriores());
    f.start();
    // F8 in the code field opens the history window.
    QTest::keyClick(f.edit("edCodBar"), Qt::Key_F8);
    TfrmHistoricoEmbarques *h = Historico();
    QVERIFY(h);
    QVERIFY(h->isVisible());
    // Newest first: 00:10:30, then 00:09:15, then 00:08:00.
    QCOMPARE(Coluna(h, ColNota), (QStringList{"300", "400", "200"}));
    QCOMPARE(Coluna(h, ColHora), (QStringList{"00:10:30", "00:09:15", "00:08:00"}));
    QCOMPARE(Coluna(h, ColUsuario), (QStringList{"MARIA", "JOAO", "JOAO"}));
    QAbstractItemModel *m = Controle<QTableView>(h, "dbgEmbarques")->model();
    // Row 2 is invoice 200; its customer and carrier are shown as code - name.
    QCOMPARE(m->index(2, 4).data().toString(), QString("78 - LOJA Y"));
    QCOMPARE(m->index(2, 5).data().toString(), QString("10 - TRANSP A"));
    QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QString("Transportadora"));
    // volumes 5 + 2 + 1
    QCOMPARE(Totais(h), QString("Notas: 3    Volumes: 8"));
    // the menu item opens the same window again
    f.janela()->findChild<QAction *>("acHistoricoEmbarques")->trigger();
    // The action brings back the open window instead of creating another one.
    QCOMPARE(Historico(), h);
}

void TestHistorico::filterLineNarrowsListAndTotals()
{
    ScanFixture f(Ajustes(), EmbarquesAnteriores());
    f.start();
    f.janela()->findChild<QAction *>("acHistoricoEmbarques")->trigger();
    TfrmHistoricoEmbarques *h = Historico();
    auto *filtro = Controle<QLineEdit>(h, "edFiltro");
    struct Caso {
        QString texto;
        QStringList notas;
        QString totais;
    };
    const QList<Caso> casos = {
        {"loja", {"200"}, "Notas: 1    Volumes: 1"},          // customer, any case
        {"transp a", {"400", "200"}, "Notas: 2    Volumes: 3"}, // carrier
        {"maria", {"300"}, "Notas: 1    Volumes: 5"},         // user
        {"40", {"400"}, "Notas: 1    Volumes: 2"},            // invoice number
        {"x' or 1=1 or 'a", {}, "Notas: 0    Volumes: 0"},    // a quote is text, not part of the filter
        {"", {"300", "400", "200"}, "Notas: 3    Volumes: 8"},
    };
    for (const Caso &c : casos) {
        filtro->setText(c.texto);
        QCOMPARE(Coluna(h, ColNota), c.notas);
        QCOMPARE(Totais(h), c.totais);
    }
    // No filter text, quotes included, raises an error box.
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestHistorico::branchUserAndDayChoices()
{
    ScanFixture f(Ajustes(), EmbarquesAnteriores());
    f.start();
    f.janela()->findChild<QAction *>("acHistoricoEmbarques")->trigger();
    TfrmHistoricoEmbarques *h = Historico();
    auto *usuario = Controle<QComboBox>(h, "cbUsuario");
    QCOMPARE(usuario->count(), 3); // Todos, JOAO, MARIA
    usuario->setCurrentText("JOAO");
    QCOMPARE(Coluna(h, ColNota), (QStringList{"400", "200"}));
    usuario->setCurrentIndex(0);
    Controle<QSpinBox>(h, "edFilial")->setValue(2);
    QCOMPARE(Coluna(h, ColNota), QStringList{"300"});
    // Branch 0 means all branches again.
    Controle<QSpinBox>(h, "edFilial")->setValue(0);
    Controle<QDateEdit>(h, "dtDia")->setDate(QDate::currentDate().addDays(-1));
    QCOMPARE(Coluna(h, ColNota), QStringList{"201"});
    QCOMPARE(Totais(h), QString("Notas: 1    Volumes: 2"));
    QCOMPARE(usuario->count(), 2); // Todos, MARIA
}

void TestHistorico::followsThisStationAndRefreshesOnDemand()
{
    // Invoice 1-500-1 exists but is not shipped, so "another station" can ship it later in the
    // test.
    ScanFixture f(Ajustes(), EmbarquesAnteriores()
                                 << "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, QTVOLUME_NS) "
                                    "values (1, '500', '1', 82, 'OUTRA ESTACAO', 2)");
    f.start();
    f.janela()->findChild<QAction *>("acHistoricoEmbarques")->trigger();
    TfrmHistoricoEmbarques *h = Historico();
    f.scan("12345-1-1");
    // The four seeded shipments plus this scan.
    QCOMPARE(f.shipments().size(), 5);
    // QTRY_COMPARE waits until the window follows this station's scan, which shows at the top as
    // the newest row.
    QTRY_COMPARE(Coluna(h, ColNota).value(0), QString("12345"));
    // 3 + 1 = 4 invoices, and 8 + 3 = 11 volumes.
    QCOMPARE(Totais(h), QString("Notas: 4    Volumes: 11"));
    // another station's scan shows after Atualizar (F5)
    TestDatabase::exec(f.dbPath(), {"insert into NOTASAI_EMBARQUE values (1, '500', '1', '" + Hoje("23:59:59") + "', 'ANA')"});
    // Still 4 rows: a row written from outside the window does not show until the list is
    // refreshed.
    QCOMPARE(Coluna(h, ColNota).size(), 4);
    QTest::keyClick(Controle<QLineEdit>(h, "edFiltro"), Qt::Key_F5);
    QCOMPARE(Coluna(h, ColNota).value(0), QString("500"));
    // 500 adds 2 volumes: 11 + 2 = 13.
    QCOMPARE(Totais(h), QString("Notas: 5    Volumes: 13"));
    // Size and column widths matter only for the screenshot.
    h->subWindow()->resize(900, 360);
    Controle<QTableView>(h, "dbgEmbarques")->resizeColumnsToContents();
    Retrato(h->subWindow(), "historico-embarques.png");
}

void TestHistorico::exportsWhatIsShown()
{
    // standardLayouts adds the report layouts the print button lists.
    ScanFixture f(Ajustes(), EmbarquesAnteriores() + ScanFixture::standardLayouts());
    f.start();
    f.janela()->findChild<QAction *>("acHistoricoEmbarques")->trigger();
    TfrmHistoricoEmbarques *h = Historico();
    // With the JOAO filter, 400 and 200 remain, so the export should hold 2 invoices.
    Controle<QLineEdit>(h, "edFiltro")->setText("JOAO");
    const QString arquivo = f.folder.path() + "/historico.txt";
    QStringList descricoes;
    // The answers run in order, one per modal window as it opens. The first picks the first layout
    // and previews it; the second exports the preview to text and closes it; the third cancels the
    // selection window when it comes back.
    RespostasModais resp({[&](QWidget *w) {
                              auto *m = qobject_cast<TfrmFastRepSelec *>(w);
                              QVERIFY(m);
                              QAbstractItemModel *modelo = m->dbgRepForm->model();
                              for (int i = 0; i < modelo->rowCount(); ++i)
                                  descricoes << modelo->index(i, 1).data().toString();
                              m->dbgRepForm->setCurrentIndex(modelo->index(0, 0));
                              m->btVisualizar->click();
                          },
                          [&](QWidget *w) {
                              // The file name is set before the export, so the chooser does not
                              // wait for a user.
                              rpt::FileChooser::setNextFileName(arquivo);
                              auto *janela = qobject_cast<rpt::ReportPreviewWindow *>(w);
                              // the preview opens while the pages are still being prepared
                              QTRY_VERIFY_WITH_TIMEOUT(!janela->isBusy(), 60000);
                              janela->exportTo(rpt::ExportFormat::Text);
                              // the export runs as a job: closing would stop it
                              QTRY_VERIFY_WITH_TIMEOUT(!janela->isBusy(), 60000);
                              w->close();
                          },
                          [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    Controle<QPushButton>(h, "btImprimir")->click();
    // Waits until all three modal windows have been seen and answered.
    QTRY_COMPARE(resp.vistos.size(), 3);
    QCOMPARE(descricoes, QStringList{"Histórico de Embarques"});
    QFile t(arquivo);
    QVERIFY(t.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(t.readAll());
    QVERIFY2(texto.contains("Histórico de Embarques"), qPrintable(texto));
    QVERIFY(texto.contains("LOJA Y"));
    QVERIFY(texto.contains("CHAVE COM HIFEN"));
    QVERIFY(!texto.contains("SEM PEDIDO")); // MARIA's, filtered out
    QVERIFY(texto.contains("Total: 2 nota(s)"));
    // the window's list is as it was
    QCOMPARE(Coluna(h, ColNota), (QStringList{"400", "200"}));
}

void TestHistorico::existingDatabaseGetsTheIndex()
{
    // The index is dropped from the fixture's database before start(), so its presence afterwards
    // shows start() created it.
    ScanFixture f(Ajustes(), {"drop index IDX_NOTASAI_EMBARQUE_DATA"});
    const QString indice = "select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IDX_NOTASAI_EMBARQUE_DATA'";
    QCOMPARE(TestDatabase::scalar(f.dbPath(), indice), QString("0"));
    f.start();
    // start() has created the missing index, and scanning still works afterwards.
    QCOMPARE(TestDatabase::scalar(f.dbPath(), indice), QString("1"));
    f.scan("12345-1-1");
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
}

void TestHistorico::undoNeedsTheRight_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("permitido");
    QTest::newRow("with the right") << "SUPER" << true;
    // JOAO has a right in the same menu group, but not ESTORNAR_EMBARQUE; an empty operator has no
    // rights at all.
    QTest::newRow("another right only") << "JOAO" << false;
    QTest::newRow("no operator") << "" << false;
}

// The last scan undone from the scan window: the row goes, the totals follow,
// and the audit holds who, where and why.
void TestHistorico::undoNeedsTheRight()
{
    QFETCH(QString, usuario);
    QFETCH(bool, permitido);
    ScanFixture f(Ajustes(), Direitos());
    f.start();
    // The operator is set after start() and before the scan and the undo.
    Sistema()->Usuario = usuario;
    f.scan("12345-1-1");
    // Totals compare as numbers: 3 volumes and 1500 pairs from 12345-1-1.
    QCOMPARE(Total(f, "ceTotVol"), 3);
    QCOMPARE(Total(f, "ceTotPar"), 1500);
    // The reason dialog is answered with "caixa trocada" for as long as motivo lives.
    Motivo motivo("caixa trocada");
    f.janela()->findChild<QAction *>("acEstornarEmbarque")->trigger();
    if (!permitido) {
        // Without the right, no reason is asked, one refusal box is shown, and nothing changes.
        QCOMPARE(motivo.vezes, 0);
        QCOMPARE(MessageBox::recorded().size(), 1);
        QCOMPARE(MessageBox::recorded().first().text, QString("Você não tem permissão para estornar embarques."));
        QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
        QCOMPARE(Auditoria(f.dbPath()), QStringList());
        QCOMPARE(Total(f, "ceTotVol"), 3);
        return;
    }
    QCOMPARE(motivo.vezes, 1);
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(f.shipments(), QStringList());
    QCOMPARE(Total(f, "ceTotVol"), 0);
    QCOMPARE(Total(f, "ceTotPar"), 0);
    QCOMPARE(f.text("edDocto"), QString());
    const QStringList log = Auditoria(f.dbPath());
    // Two audit rows: the deletion, then the reason.
    QCOMPARE(log.size(), 2);
    QVERIFY2(log[0].startsWith("1|12345|1|NOTASAI_EMBARQUE|EXCLUIDO|SUPER|"), qPrintable(log[0]));
    // The deletion row's new value ends with this machine's host name as the station.
    QVERIFY2(log[0].endsWith(" por SUPER|Estação: " + QSysInfo::machineHostName()), qPrintable(log[0]));
    QCOMPARE(log[1], QString("1|12345|1|NOTASAI_EMBARQUE|MOTIVO|SUPER||caixa trocada"));
    // Both rows carry a DATA_LG within the last minute of the database's current_timestamp.
    const QString quando = TestDatabase::scalar(f.dbPath(), "select count(*) from LOG_ALTERACOES where DATA_LG >= "
                                                            "dateadd(-1 minute to current_timestamp)");
    QCOMPARE(quando, QString("2"));
    // scanned again as a new shipment
    f.scan("12345-1-1");
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
    QCOMPARE(Total(f, "ceTotVol"), 3);
}

void TestHistorico::undoFromHistoryIsAuditedAndRescannable()
{
    ScanFixture f(Ajustes(), Direitos() + EmbarquesAnteriores());
    f.start();
    Sistema()->Usuario = "SUPER";
    f.scan("12345-1-1");
    f.janela()->findChild<QAction *>("acHistoricoEmbarques")->trigger();
    TfrmHistoricoEmbarques *h = Historico();
    auto *grade = Controle<QTableView>(h, "dbgEmbarques");
    // Four rows: the three seeded today plus this station's scan.
    QTRY_COMPARE(Coluna(h, ColNota).size(), 4);
    // another station's shipment (300): this window's totals are not touched
    grade->setCurrentIndex(grade->model()->index(Coluna(h, ColNota).indexOf("300"), 0));
    {
        // The braces end the Motivo, and with it its timer, before the next undo.
        Motivo motivo("nota cancelada");
        Controle<QPushButton>(h, "btEstornar")->click();
        QCOMPARE(motivo.vezes, 1);
    }
    QCOMPARE(Coluna(h, ColNota), (QStringList{"12345", "400", "200"}));
    QCOMPARE(f.shipments(), (QStringList{"1-12345-1", "1-200-1", "1-201-1", "1-400-1"}));
    // Undoing another station's shipment leaves this window's totals at 3.
    QCOMPARE(Total(f, "ceTotVol"), 3);
    // The second audit row holds the reason for undoing 300.
    QCOMPARE(Auditoria(f.dbPath()).value(1), QString("2|300|2|NOTASAI_EMBARQUE|MOTIVO|SUPER||nota cancelada"));
    // this station's own scan: the totals follow
    grade->setCurrentIndex(grade->model()->index(0, 0));
    {
        Motivo motivo("volume errado");
        Controle<QPushButton>(h, "btEstornar")->click();
    }
    // Undoing this station's own 12345 takes its 3 volumes off the window's totals.
    QCOMPARE(Total(f, "ceTotVol"), 0);
    // 400 and 200 remain: 2 + 1 = 3 volumes.
    QCOMPARE(Totais(h), QString("Notas: 2    Volumes: 3"));
    // a cancelled reason or an empty one changes nothing
    grade->setCurrentIndex(grade->model()->index(0, 0));
    {
        // Cancelling the dialog leaves everything as it was and shows no box.
        Motivo motivo("qualquer", false);
        Controle<QPushButton>(h, "btEstornar")->click();
        QCOMPARE(motivo.vezes, 1);
    }
    {
        // A reason of only blanks counts as empty and brings the single "Informe o motivo" box.
        Motivo motivo("   ");
        Controle<QPushButton>(h, "btEstornar")->click();
    }
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded().first().text.startsWith("Informe o motivo"));
    // Yesterday's 201 is still in the table; only 12345 and 300 are gone.
    QCOMPARE(f.shipments(), (QStringList{"1-200-1", "1-201-1", "1-400-1"}));
    // Four audit rows, two for each completed undo.
    QCOMPARE(Auditoria(f.dbPath()).size(), 4);
}

void TestHistorico::failedUndoChangesNothing_data()
{
    QTest::addColumn<QStringList>("falha");
    QTest::addColumn<bool>("commitRecusado");
    // The trigger raises E_LOG only when the reason row is inserted, so the undo fails partway
    // through its transaction.
    QTest::newRow("audit write fails")
        << QStringList{"create exception E_LOG 'log recusado'",
                       "SET TERM ^ ;\ncreate trigger T_LOG for LOG_ALTERACOES before insert as begin "
                       "if (new.CAMPO_LG = 'MOTIVO') then exception E_LOG; end^\nSET TERM ; ^"}
        << false;
    // Here the commit itself is refused.
    QTest::newRow("commit refused") << TestDatabase::commitFailureSql() << true;
}

void TestHistorico::failedUndoChangesNothing()
{
    QFETCH(QStringList, falha);
    QFETCH(bool, commitRecusado);
    ScanFixture f(Ajustes(), Direitos() + falha);
    f.start();
    Sistema()->Usuario = "SUPER";
    f.scan("12345-1-1");
    if (commitRecusado)
        TestDatabase::refuseCommits(Sistema()->ConexaoDB, true);
    Motivo motivo("teste");
    f.janela()->findChild<QAction *>("acEstornarEmbarque")->trigger();
    if (commitRecusado)
        TestDatabase::refuseCommits(Sistema()->ConexaoDB, false);
    QCOMPARE(motivo.vezes, 1);
    QCOMPARE(MessageBox::recorded().size(), 1);
    const QString texto = MessageBox::recorded().first().text;
    // The box states the failure and that nothing changed, followed by the database's reason.
    QVERIFY2(texto.startsWith("Estorno da Nota Fiscal 1-12345-1 não realizado; nada foi alterado."), qPrintable(texto));
    QVERIFY2(texto.contains(commitRecusado ? "commit recusado" : "log recusado"), qPrintable(texto));
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
    QCOMPARE(Auditoria(f.dbPath()), QStringList());
    QCOMPARE(Total(f, "ceTotVol"), 3);
    QCOMPARE(TestDatabase::openTransactions(Sistema()->ConexaoDB) <= 1, true); // only the shared read transaction
    // the next undo works
    Motivo outra("segunda tentativa");
    f.janela()->findChild<QAction *>("acEstornarEmbarque")->trigger();
    // With the trigger still in place, the second undo fails again and adds a second box; with
    // commits allowed, it succeeds and the shipment is gone.
    if (!commitRecusado)
        QCOMPARE(MessageBox::recorded().size(), 2); // the trigger still refuses the reason
    else
        QCOMPARE(f.shipments(), QStringList());
}

// Two stations (two attachments to the same file) undo the same shipment at
// the same moment.
void TestHistorico::twoStationsUndoOnce()
{
    // A single shipment of 1-12345-1 is seeded for both stations to undo.
    ScanFixture f(Ajustes(), {"insert into NOTASAI_EMBARQUE values (1, '12345', '1', '" + Hoje("00:08:00") + "', 'JOAO')"});
    const QString db = f.dbPath();
    // Each call of the factory opens a new connection to the same file, one per station, and
    // CorridaEstorno returns one result per station.
    const QStringList resultados = CorridaEstorno(
        [db] { return std::unique_ptr<TCRSQLConnection>(TestDatabase::openConnection(db)); }, TEmbarque{1, "12345", "1"});
    // Exactly one undo succeeds, and the other station's text names invoice 1-12345-1.
    QCOMPARE(resultados.count("ok"), 1);
    const QString recusa = resultados[resultados[0] == "ok" ? 1 : 0];
    QVERIFY2(recusa.contains("1-12345-1"), qPrintable(recusa));
    QCOMPARE(f.shipments(), QStringList());
    QCOMPARE(TestDatabase::scalar(f.dbPath(), "select count(*) from LOG_ALTERACOES where CAMPO_LG = 'EXCLUIDO'"),
             QString("1"));
    // Two audit rows in all, so the losing station wrote nothing to the audit.
    QCOMPARE(TestDatabase::scalar(f.dbPath(), "select count(*) from LOG_ALTERACOES"), QString("2"));
}

QTEST_MAIN(TestHistorico)
#include "tst_historico.moc"
