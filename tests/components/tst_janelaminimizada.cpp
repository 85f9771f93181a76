/*
 * Tests the placeholder that stands in for a minimised MDI child. Minimising a TfMdiChild hides
 * its sub-window and shows a small TfrmFormJanelaMinimizada in a sub-window of its own, stacked
 * from the top-left corner of the main window's QMdiArea. Before each test, init gives it a fresh
 * settings folder, recorded message boxes and a shown main window, and cleanup tears them down.
 * criar makes a titled child placed away from that corner, and marcadores lists the placeholders
 * currently visible, in creation order. The tests cover placement, restoring, caption cutting,
 * hover colours, refusing Alt+F4, modal windows and destroying the pieces in different orders.
 */
#include "TestFolder.h"
#include "components/FFormJanelaMinimizada.h"
#include "components/FMdiChild.h"
#include "components/TVXImage.h"
#include "platform/ui/MessageBox.h"
#include "session/Acesso.h"
#include "session/Sistema.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

class Janela : public TfMdiChild {
public:
    explicit Janela(QWidget *owner) : TfMdiChild(owner) { resize(420, 260); }
};

} // namespace

class TestJanelaMinimizada : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void minimisingHidesBehindAPlaceholderAtTopLeft();
    void secondPlaceholderStacksBelowTheFirst();
    void restoringBringsBackBoundsAndMovesTheOtherUp();
    void doubleClickOnCaptionRestores();
    void captionIsCut_data();
    void captionIsCut();
    void hoverSwapsColours();
    void altF4IsRefused();
    void modalWindowMinimisesNormally();
    void closingTheWindowFreesItsPlaceholder();
    void closingInAnyOrder_data();
    void closingInAnyOrder();

private:
    Janela *criar(const QString &titulo);
    QList<TfrmFormJanelaMinimizada *> marcadores() const;
    std::unique_ptr<TestFolder> m_folder;
    QMainWindow *m_principal = nullptr;
    QMdiArea *m_area = nullptr;
};

void TestJanelaMinimizada::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_folder->writeSettings("[Banco]\nBanco=DevartFireBird\n");
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    m_principal = new QMainWindow;
    m_area = new QMdiArea;
    m_principal->setCentralWidget(m_area);
    m_principal->resize(1000, 700);
    m_principal->show();
}

void TestJanelaMinimizada::cleanup()
{
    delete m_principal;
    // Objects freed with deleteLater are destroyed here, before the system is released and the
    // folder removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberarSistema();
    MessageBox::stopRecording();
    m_folder.reset();
}

Janela *TestJanelaMinimizada::criar(const QString &titulo)
{
    auto *j = TfMdiChild::Criar<Janela>(m_principal, "Teste");
    j->setWindowTitle(titulo);
    j->subWindow()->setWindowTitle(titulo);
    // Placed at (300, 200), well away from (1, 1), where placeholders go.
    j->subWindow()->move(300, 200);
    return j;
}

QList<TfrmFormJanelaMinimizada *> TestJanelaMinimizada::marcadores() const
{
    QList<TfrmFormJanelaMinimizada *> lista;
    for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::CreationOrder))
        if (auto *m = qobject_cast<TfrmFormJanelaMinimizada *>(sub->widget()); m && sub->isVisible())
            lista << m;
    return lista;
}

void TestJanelaMinimizada::minimisingHidesBehindAPlaceholderAtTopLeft()
{
    Janela *j = criar("Pedidos");
    // the title bar's minimise goes through the sub-window's own call
    j->subWindow()->showMinimized();
    // The placeholder can appear only after event processing, so the count is retried.
    QTRY_COMPARE(marcadores().size(), 1);
    TfrmFormJanelaMinimizada *m = marcadores().first();
    QVERIFY(!j->subWindow()->isVisible());
    // The window's sub-window is hidden, not left in the minimised state.
    QVERIFY(!(j->subWindow()->windowState() & Qt::WindowMinimized));
    QCOMPARE(m->subJanela()->pos(), QPoint(1, 1));
    QCOMPARE(m->size(), QSize(296, 38));
    QCOMPARE(m->findChild<QLabel *>("lbLegenda")->text(), QString("Pedidos"));
    QCOMPARE(m->property("Tag").toInt(), 99);
}

void TestJanelaMinimizada::secondPlaceholderStacksBelowTheFirst()
{
    Janela *a = criar("Primeira");
    Janela *b = criar("Segunda");
    a->Minimizar();
    b->Minimizar();
    QCOMPARE(a->JanelaMinimizada()->subJanela()->pos(), QPoint(1, 1));
    const int altura = b->JanelaMinimizada()->subJanela()->height();
    // The second placeholder sits one placeholder height lower, directly below the first at y = 1.
    QCOMPARE(b->JanelaMinimizada()->subJanela()->pos(), QPoint(1, altura + 1));
}

void TestJanelaMinimizada::restoringBringsBackBoundsAndMovesTheOtherUp()
{
    Janela *a = criar("Primeira");
    Janela *b = criar("Segunda");
    // Distinct bounds make the restore check meaningful.
    a->subWindow()->setGeometry(40, 50, 500, 300);
    const QRect limites = a->subWindow()->geometry();
    a->Minimizar();
    b->Minimizar();
    QTest::mouseClick(a->JanelaMinimizada()->findChild<TVXImage *>("imgTrigger"), Qt::LeftButton);
    QVERIFY(a->subWindow()->isVisible());
    QCOMPARE(a->subWindow()->geometry(), limites);
    // Restoring puts the sub-window's Tag back to 0.
    QCOMPARE(a->subWindow()->property("Tag").toInt(), 0);
    // The placeholder is freed with deleteLater, and flushing makes JanelaMinimizada report none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!a->JanelaMinimizada());
    QCOMPARE(marcadores().size(), 1);
    // The remaining placeholder moves up into the freed first slot.
    QCOMPARE(b->JanelaMinimizada()->subJanela()->pos(), QPoint(1, 1));
}

void TestJanelaMinimizada::doubleClickOnCaptionRestores()
{
    Janela *j = criar("Notas");
    j->Minimizar();
    // A double click on the placeholder itself restores the window too.
    QTest::mouseDClick(j->JanelaMinimizada(), Qt::LeftButton);
    QVERIFY(j->subWindow()->isVisible());
}

void TestJanelaMinimizada::captionIsCut_data()
{
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("legenda");
    const QString quarenta = QString("Cadastro de clientes e fornecedores 123");
    // A title of up to 40 characters is kept. From 41 on, the first 40 are kept and "..." is
    // appended.
    QTest::newRow("40") << QString(40, 'a') << QString(40, 'a');
    QTest::newRow("41") << QString(40, 'a') + "b" << QString(40, 'a') + "...";
    // A real title of 39 characters is kept unchanged.
    QTest::newRow("short") << quarenta << quarenta;
}

void TestJanelaMinimizada::captionIsCut()
{
    QFETCH(QString, titulo);
    QFETCH(QString, legenda);
    Janela *j = criar(titulo);
    j->Minimizar();
    QCOMPARE(j->JanelaMinimizada()->findChild<QLabel *>("lbLegenda")->text(), legenda);
}

void TestJanelaMinimizada::hoverSwapsColours()
{
    Janela *j = criar("Notas");
    j->Minimizar();
    TfrmFormJanelaMinimizada *m = j->JanelaMinimizada();
    auto *legenda = m->findChild<QLabel *>("lbLegenda");
    QCOMPARE(legenda->palette().color(QPalette::Window), corDoValor(16483137));
    // The signals are emitted directly, so no real mouse movement is needed.
    emit m->findChild<TVXImage *>("imgTrigger")->OnMouseEnter();
    QVERIFY(m->Realcado());
    QCOMPARE(legenda->palette().color(QPalette::Window), corDoValor(16145416));
    // Leaving brings back the first colour.
    emit m->findChild<TVXImage *>("imgTrigger")->OnMouseLeave();
    QCOMPARE(legenda->palette().color(QPalette::Window), corDoValor(16483137));
}

void TestJanelaMinimizada::altF4IsRefused()
{
    Janela *j = criar("Notas");
    j->Minimizar();
    QPointer<QMdiSubWindow> sub = j->JanelaMinimizada()->subJanela();
    QTest::keyClick(sub, Qt::Key_F4, Qt::AltModifier);
    // Flushing deferred deletions shows that the sub-window was not scheduled for deletion either.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sub);
    QVERIFY(sub->isVisible());
    // Instead, exactly one error message is shown, and the minimised window stays hidden.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().title, QString("Erro"));
    QCOMPARE(MessageBox::recorded().first().text, QString("Utilize as opções de Fechar da Tela Minimizada."));
    QVERIFY(!j->subWindow()->isVisible());
}

void TestJanelaMinimizada::modalWindowMinimisesNormally()
{
    // Created without a parent, so it is a top-level window, not an MDI child.
    auto *j = TfMdiChild::Criar<Janela>(nullptr, "Teste");
    // The zero-delay timer fires inside ShowModal's event loop. There the window minimises the
    // normal way, and close ends the loop.
    QTimer::singleShot(0, j, [j] {
        j->Minimizar();
        QVERIFY(j->isMinimized());
        j->close();
    });
    j->ShowModal();
    // A modal window gets no placeholder.
    QVERIFY(marcadores().isEmpty());
    QVERIFY(!j->JanelaMinimizada());
    // Without a parent, nothing else deletes the window.
    delete j;
}

void TestJanelaMinimizada::closingTheWindowFreesItsPlaceholder()
{
    QPointer<Janela> j = criar("Notas");
    j->Minimizar();
    QPointer<QMdiSubWindow> sub = j->JanelaMinimizada()->subJanela();
    // Deleting the window's sub-window also takes the placeholder's sub-window once deferred
    // deletions run.
    delete j->subWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sub.isNull());
}

// Each order destroys the placeholder's sub-window while events still reach
// it (the sanitizer build reports a filter that reads a half-destroyed one).
void TestJanelaMinimizada::closingInAnyOrder_data()
{
    QTest::addColumn<QString>("ordem");
    QTest::newRow("placeholder first") << "placeholder";
    QTest::newRow("window closed, freeing itself") << "close";
    QTest::newRow("window deleted, another minimised") << "another";
    QTest::newRow("main window") << "main";
}

void TestJanelaMinimizada::closingInAnyOrder()
{
    QFETCH(QString, ordem);
    QPointer<Janela> j = criar("Notas");
    QPointer<Janela> outra = criar("Pedidos");
    j->Minimizar();
    outra->Minimizar();
    QPointer<QMdiSubWindow> sub = j->JanelaMinimizada()->subJanela();
    QPointer<QMdiSubWindow> subOutra = outra->JanelaMinimizada()->subJanela();
    if (ordem == "placeholder") {
        // Deleting the placeholder's sub-window clears JanelaMinimizada at once, before any
        // deferred deletion.
        delete sub;
        QVERIFY(!j->JanelaMinimizada());
        delete j->subWindow();
    } else if (ordem == "close") {
        // a window that frees itself on close, closed from its sub-window
        j->OnClose = [](TfMdiChild *, TfMdiChild::TCloseAction &acao) { acao = TfMdiChild::TCloseAction::caFree; };
        // close() returns true, meaning the window accepted being closed.
        QVERIFY(j->subWindow()->close());
    } else if (ordem == "another") {
        // Only this window's sub-window goes, while the other window stays minimised.
        delete j->subWindow();
    } else {
        delete m_principal;
        // Cleared so that cleanup does not delete it a second time.
        m_principal = nullptr;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // In every order the window and its placeholder's sub-window end up destroyed.
    QVERIFY(j.isNull());
    QVERIFY(sub.isNull());
    if (ordem == "main") {
        // Deleting the main window also takes the other window and its placeholder.
        QVERIFY(outra.isNull());
        QVERIFY(subOutra.isNull());
        return;
    }
    // the other window's placeholder stays
    QCOMPARE(marcadores().size(), 1);
    // The surviving placeholder is the same sub-window as before, not a new one.
    QCOMPARE(marcadores().first()->subJanela(), subOutra.data());
}

QTEST_MAIN(TestJanelaMinimizada)
#include "tst_janelaminimizada.moc"
