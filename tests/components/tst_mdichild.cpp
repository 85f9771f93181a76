/*
 * Drives TfMdiChild windows inside a shown main window with an MDI area and checks creation,
 * showing, keyboard handling, the caption menu, the branch check and closing. init gives each test
 * a fresh settings folder, recorded message boxes and a new main window. cleanup tears these down
 * in reverse and flushes deferred deletes before the system is released. Windows come from criar,
 * which goes through TfMdiChild::Criar so each is an MDI child of m_principal. JanelaTeste records
 * the screen path seen in FormCreate and every key its handler sees, so tests can compare them
 * after simulated input.
 */
#include "TestFolder.h"
#include "components/FMdiChild.h"
#include "platform/ui/MessageBox.h"
#include "session/Acesso.h"
#include "session/Sistema.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A working window with a few controls, recording what its handlers saw.
class JanelaTeste : public TfMdiChild {
public:
    // The three edits start with text so the clearing on show can be seen, and they give Enter a
    // next control to move to. The memo and the grid are the controls whose Enter handling
    // differs.
    explicit JanelaTeste(QWidget *owner) : TfMdiChild(owner)
    {
        setObjectName("frmTeste");
        auto *layout = new QVBoxLayout(this);
        for (const char *nome : {"ed1", "ed2", "ed3"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(nome);
            e->setText("texto");
            layout->addWidget(e);
        }
        memo = new QPlainTextEdit(this);
        memo->setObjectName("memo");
        layout->addWidget(memo);
        grade = new QTableView(this);
        // Two rows by three columns, so Enter from row 1, column 0 has a column 1 to move to.
        modelo.setRowCount(2);
        modelo.setColumnCount(3);
        grade->setModel(&modelo);
        layout->addWidget(grade);
    }
    // Holds a sentinel until FormCreate runs, so an empty path read there can be told apart from
    // the handler never being called.
    QString caminhoNaCriacao = "não chamado";
    QString teclasVistas; // every key the window's key handler saw
    QPlainTextEdit *memo;
    QTableView *grade;
    // Owned by the window object, not by Qt's parent tree; grade only points at it.
    QStandardItemModel modelo;

protected:
    void FormCreate() override
    {
        TfMdiChild::FormCreate();
        // screenPathIsSetAfterCreation expects this copy to be empty, so CaminhoTela must be
        // assigned only after FormCreate has run.
        caminhoNaCriacao = CaminhoTela;
    }
    void FormKeyPress(QChar &key) override
    {
        // Logged before the base handler runs, so a key the base consumes or changes is still
        // recorded as received.
        teclasVistas += key;
        TfMdiChild::FormKeyPress(key);
    }
};

// A branch edit as the suite's windows have them.
class EditFilial : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QStringList Filial_Autorizada MEMBER filiais)
public:
    using QLineEdit::QLineEdit;
    // Exposed as the Filial_Autorizada property through MEMBER, so it is read and written by name
    // without accessors.
    QStringList filiais;
};

class AcessoComFiliais : public TdmAcesso {
public:
    using TdmAcesso::TdmAcesso;
    // Returns branches 1 and 3 for any user name, so branchCheck can try values inside and outside
    // that list.
    QStringList FiliaisUsuario(const QString &) override { return {"1", "3"}; }
};

} // namespace

class TestMdiChild : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void screenPathIsSetAfterCreation();
    void showClearsEditsAndBecomesActive();
    void enterMovesToNextControl();
    void enterOnTag88889KeepsFocus();
    void enterInGridMovesColumn();
    void enterInMemoIsLeftAlone();
    void eachKeyIsSeenOnce_data();
    void eachKeyIsSeenOnce();
    void enterWhileAKeyIsStillDown();
    void supportMenuForUser_data();
    void supportMenuForUser();
    void reportManagerItemNamesTheWindow();
    void captionButtonSitsOnTheTitleBar();
    void branchCheck();
    void closingFreesTheWindow();

private:
    JanelaTeste *criar();
    std::unique_ptr<TestFolder> m_folder;
    QMainWindow *m_principal = nullptr;
};

// Settings are written before anything reads them, and recording starts empty so tests can count
// boxes. The main window is shown so MDI children and popups can become visible.
void TestMdiChild::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_folder->writeSettings("[Banco]\nBanco=DevartFireBird\n");
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    m_principal = new QMainWindow;
    m_principal->setCentralWidget(new QMdiArea);
    m_principal->resize(1000, 700);
    m_principal->show();
}

void TestMdiChild::cleanup()
{
    delete m_principal;
    // Windows deleted with the main window may be queued for deferred delete. Flushing them here
    // means none is destroyed after LiberarSistema.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // branchCheck swaps this factory. Without the reset, later tests would get AcessoComFiliais.
    TSistema::FabricaAcesso() = [](QObject *d) { return new TdmAcesso(d); };
    LiberarSistema();
    MessageBox::stopRecording();
    m_folder.reset();
}

JanelaTeste *TestMdiChild::criar()
{
    auto *j = TfMdiChild::Criar<JanelaTeste>(m_principal, "Expedora.exe");
    j->activateWindow();
    return j;
}

void TestMdiChild::screenPathIsSetAfterCreation()
{
    JanelaTeste *j = criar();
    // Empty, not the sentinel: FormCreate ran, but before the path was set.
    QCOMPARE(j->caminhoNaCriacao, QString());
    QCOMPARE(j->CaminhoTela, QString("Expedora.exe"));
    QVERIFY(j->EhFilhaMdi());
    QVERIFY(!j->EmModal());
}

void TestMdiChild::showClearsEditsAndBecomesActive()
{
    JanelaTeste *j = criar();
    // ed2 was built with "texto", so an empty text shows that showing the window cleared its
    // edits.
    QCOMPARE(j->findChild<QLineEdit *>("ed2")->text(), QString());
    QCOMPARE(Sistema()->FormAtivo.data(), static_cast<QWidget *>(j));
    QVERIFY(!QApplication::overrideCursor());
}

void TestMdiChild::enterMovesToNextControl()
{
    JanelaTeste *j = criar();
    auto *ed1 = j->findChild<QLineEdit *>("ed1");
    ed1->setFocus();
    QTest::keyClick(ed1, Qt::Key_Return);
    QCOMPARE(j->focusWidget(), j->findChild<QLineEdit *>("ed2"));
    // The typed key lands in ed2, whose text had been cleared, giving exactly "a".
    QTest::keyClick(j->focusWidget(), Qt::Key_A);
    QCOMPARE(j->findChild<QLineEdit *>("ed2")->text(), QString("a"));
}

void TestMdiChild::enterOnTag88889KeepsFocus()
{
    JanelaTeste *j = criar();
    auto *ed1 = j->findChild<QLineEdit *>("ed1");
    // With this Tag value, Enter does not move focus off ed1.
    ed1->setProperty("Tag", 88889);
    ed1->setFocus();
    QTest::keyClick(ed1, Qt::Key_Return);
    QCOMPARE(j->focusWidget(), ed1);
}

void TestMdiChild::enterInGridMovesColumn()
{
    JanelaTeste *j = criar();
    // Enter should advance to column 1 on the same row and keep focus in the grid.
    j->grade->setCurrentIndex(j->modelo.index(1, 0));
    j->grade->setFocus();
    QTest::keyClick(j->grade, Qt::Key_Return);
    QCOMPARE(j->grade->currentIndex().column(), 1);
    QCOMPARE(j->grade->currentIndex().row(), 1);
    QCOMPARE(j->focusWidget(), static_cast<QWidget *>(j->grade));
}

void TestMdiChild::enterInMemoIsLeftAlone()
{
    JanelaTeste *j = criar();
    j->memo->setFocus();
    // Inside the memo, Enter inserts a line break instead of moving focus, giving "a\nb".
    QTest::keyClicks(j->memo, "a");
    QTest::keyClick(j->memo, Qt::Key_Return);
    QTest::keyClicks(j->memo, "b");
    QCOMPARE(j->memo->toPlainText(), QString("a\nb"));
    QCOMPARE(j->focusWidget(), static_cast<QWidget *>(j->memo));
}

// A key the control ignores travels up to its parents; the window's handler
// still sees it once.
void TestMdiChild::eachKeyIsSeenOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("seen");
    QTest::newRow("letter the edit takes") << int(Qt::Key_A) << int(Qt::NoModifier) << "a";
    // QLineEdit ignores Escape, so it propagates to the window and must still be logged only once.
    QTest::newRow("escape the edit ignores") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "\x1b";
    QTest::newRow("enter the window takes") << int(Qt::Key_Return) << int(Qt::NoModifier) << "\r";
    // Keypad Enter reaches the handler as the same carriage return as Return.
    QTest::newRow("keypad enter the window takes") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r";
}

void TestMdiChild::eachKeyIsSeenOnce()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, seen);
    JanelaTeste *j = criar();
    auto *ed1 = j->findChild<QLineEdit *>("ed1");
    ed1->setFocus();
    QTest::keyClick(ed1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(j->teclasVistas, seen);
}

// Rolled keys: a press before the previous key's release is a key of its own.
void TestMdiChild::enterWhileAKeyIsStillDown()
{
    JanelaTeste *j = criar();
    auto *ed1 = j->findChild<QLineEdit *>("ed1");
    ed1->setFocus();
    QTest::keyPress(ed1, Qt::Key_Escape);
    QTest::keyPress(ed1, Qt::Key_A);
    QTest::keyPress(ed1, Qt::Key_Return);
    // Presses with no releases between them each count once, in order. The a still types into ed1,
    // and the Enter still moves focus to ed2.
    QCOMPARE(j->teclasVistas, QString(QChar(0x1b)) + "a\r");
    QCOMPARE(ed1->text(), QString("a"));
    QCOMPARE(j->focusWidget(), j->findChild<QLineEdit *>("ed2"));
}

void TestMdiChild::supportMenuForUser_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("suporte");
    // Only the exact upper-case name shows the support items. The lower-case row shows the
    // comparison is case sensitive.
    QTest::newRow("no login") << "" << false;
    QTest::newRow("maker's support") << "ZENVIK" << true;
    QTest::newRow("lower case") << "zenvik" << false;
}

void TestMdiChild::supportMenuForUser()
{
    QFETCH(QString, usuario);
    QFETCH(bool, suporte);
    JanelaTeste *j = criar();
    Sistema()->Usuario = usuario;
    // Calls the caption button's handler directly. The log and report items are always visible,
    // and the three support items depend on the user name.
    j->cpbLogSisClick();
    QVERIFY(j->pmMenu->isVisible());
    QVERIFY(j->Log1->isVisible());
    QVERIFY(j->GerenciadordeRelatrios1->isVisible());
    QCOMPARE(j->mmParametro->isVisible(), suporte);
    QCOMPARE(j->mmCriarRedmine->isVisible(), suporte);
    QCOMPARE(j->mmTicket->isVisible(), suporte);
    QCOMPARE(j->Log1->text(), QString("Log de Alterações"));
    QCOMPARE(j->mmParametro->text(), QString("Parâmetros da Tela"));
    // Hides the popup so it does not stay open into the next test.
    j->pmMenu->hide();
}

void TestMdiChild::reportManagerItemNamesTheWindow()
{
    JanelaTeste *j = criar();
    // The first trigger fills FormularioReport from the window's object name. Once the field holds
    // a value, later triggers keep it.
    j->GerenciadordeRelatrios1->trigger();
    QCOMPARE(j->FormularioReport, QString("frmTeste"));
    j->FormularioReport = "outro";
    j->GerenciadordeRelatrios1->trigger();
    QCOMPARE(j->FormularioReport, QString("outro"));
}

void TestMdiChild::captionButtonSitsOnTheTitleBar()
{
    JanelaTeste *j = criar();
    QToolButton *botao = j->cpbLogSis;
    // The button is parented to the QMdiSubWindow frame, not the window, so it can sit over the
    // title bar.
    QCOMPARE(botao->parentWidget(), static_cast<QWidget *>(j->subWindow()));
    QVERIFY(botao->isVisible());
    // above the client area, inside the frame
    QVERIFY(botao->geometry().bottom() < j->mapTo(j->subWindow(), QPoint(0, 0)).y());
    QVERIFY(botao->geometry().right() < j->subWindow()->width());
    QTest::mouseClick(botao, Qt::LeftButton);
    QVERIFY(j->pmMenu->isVisible());
    j->pmMenu->hide();
}

void TestMdiChild::branchCheck()
{
    JanelaTeste *j = criar();
    QVERIFY(j->FilialPreenchida()); // no restriction: true even without branch fields
    // The new factory takes effect only once CriarDataModules rebuilds the access module.
    TSistema::FabricaAcesso() = [](QObject *d) { return new AcessoComFiliais(d); };
    Sistema()->CriarDataModules();
    auto *filial = new EditFilial(j);
    // An empty branch edit fails and shows exactly one alert with the text checked below.
    QVERIFY(!j->FilialPreenchida());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().title, QString("Alerta"));
    QCOMPARE(MessageBox::recorded().first().text, QString("Obrigatório preenchimento do(s) campo(s) Filial."));
    // " 0 " is not one of the user's branches 1 and 3, so the check fails; "3" passes.
    filial->setText(" 0 ");
    QVERIFY(!j->FilialPreenchida());
    filial->setText("3");
    QVERIFY(j->FilialPreenchida());
}

void TestMdiChild::closingFreesTheWindow()
{
    QPointer<JanelaTeste> j = criar();
    QPointer<QMdiSubWindow> moldura = j->subWindow();
    moldura->close();
    // close only schedules deletion. Delivering deferred deletes makes it happen before the
    // QPointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(j.isNull());
    QVERIFY(moldura.isNull());
}

QTEST_MAIN(TestMdiChild)
#include "tst_mdichild.moc"
