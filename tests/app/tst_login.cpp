// The dispatch desk's optional operator login: who scans goes on each
// shipment, wrong passwords are refused, a shift changes operator without a
// restart, and passwords are kept only as salted hashes.

#include "ScanFixture.h"
#include "TestDatabase.h"
#include "app/FExpedora.h"
#include "app/FLoginOperador.h"
#include "platform/db/SQLConnection.h"
#include "platform/ui/MessageBox.h"
#include "session/SenhasOperador.h"
#include "session/Sistema.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A stored password row made with few iterations, so that tests stay quick.
QString SenhaGuardada(const QString &usuario, const QString &senha)
{
    // The salt is the user name plus "-sal", so each seeded user gets its own salt and the rows
    // are the same on every run; for JOAO it is "JOAO-sal".
    const QByteArray sal = usuario.toUtf8() + "-sal";
    const QByteArray hash = TSenhasOperador::Hash(senha, sal, 1000);
    // Salt and hash are stored as base64 text, and the iteration column repeats the 1000 given to
    // Hash so checking rebuilds the same hash. Rows written by Definir carry at least 100000, as
    // passwordsAreSaltedHashes checks.
    return QStringLiteral("insert into OPERADOR_SENHA (USUARIO_OS, SAL_OS, HASH_OS, ITERACOES_OS) values ('%1', '%2', '%3', 1000)")
        .arg(usuario, QString::fromLatin1(sal.toBase64()), QString::fromLatin1(hash.toBase64()));
}

QStringList DadosLogin(bool exigido = true)
{
    // The switch is stored as S or N. Each of the three users gets a stored password, and only
    // SUPER gets a menu group with the SENHAS_OPERADORES option. That is the only seed data
    // setting SUPER apart from JOAO in onlyHoldersOfTheRightSetPasswords.
    return {QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('EXPEDORA', 'EXIGIR_LOGIN_OPERADOR', '%1')")
                .arg(exigido ? "S" : "N"),
            "insert into USUARIOS (NOME_US) values ('JOAO')",
            "insert into USUARIOS (NOME_US) values ('MARIA')",
            "insert into USUARIOS (NOME_US) values ('SUPER')",
            "insert into GRUPOS_MENU_USUARIO (USUARIO_GM, CODGRUPO_GM, DESC_GM) values ('SUPER', 1, 'EXPEDORA')",
            "insert into OPCOES_MENU_USUARIO (USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP) values ('SUPER', 1, 'SENHAS_OPERADORES')",
            SenhaGuardada("JOAO", "joao-123"),
            SenhaGuardada("MARIA", "maria-456"),
            SenhaGuardada("SUPER", "super-789")};
}

using Respostas = QList<QPair<QString, QString>>;

// Answers the login window each time it shows up with the next operator and
// password; remembers what the window said before each answer.
class Operador : public QObject {
public:
    explicit Operador(Respostas respostas) : m_respostas(std::move(respostas))
    {
        // Polling works because the login window is modal: while the code that opened it waits,
        // its event loop still delivers this timer's timeouts.
        connect(&m_relogio, &QTimer::timeout, this, [this] { responder(); });
        m_relogio.start(20);
    }
    QStringList avisos;
    int respondidas = 0;

private:
    void responder()
    {
        auto *janela = qobject_cast<TfrmLoginOperador *>(QApplication::activeModalWidget());
        // Anything other than the login window, or an empty list, makes the tick a no-op, so the
        // object can stay alive for the whole test.
        if (!janela || m_respostas.isEmpty())
            return;
        auto *entrar = janela->findChild<QPushButton *>("btEntrar");
        if (!entrar->isEnabled())
            return; // the pause after a failure
        // The label is read before typing. So avisos[0] holds what the window first showed, and
        // avisos[n] what it showed after the n-th answer, such as the refusal after a wrong
        // password.
        avisos << janela->findChild<QLabel *>("lbMensagem")->text();
        const auto [usuario, senha] = m_respostas.takeFirst();
        auto *combo = janela->findChild<QComboBox *>("cbUsuario");
        // findText gives -1 for a name not in the list, which leaves the combo with no selection.
        combo->setCurrentIndex(combo->findText(usuario));
        auto *campo = janela->findChild<QLineEdit *>("edSenha");
        // On a retry the field may still hold the earlier password, so it is cleared first.
        campo->clear();
        QTest::keyClicks(campo, senha);
        // with EXPEDORA_SCREENSHOTS set to a folder, the README's picture of the window
        if (const QString pasta = qEnvironmentVariable("EXPEDORA_SCREENSHOTS"); !pasta.isEmpty() && respondidas == 0)
            janela->grab().save(pasta + QStringLiteral("/login-operador.png"));
        // respondidas counts submitted answers, so the picture is taken only before the first.
        ++respondidas;
        entrar->click();
    }

    Respostas m_respostas;
    QTimer m_relogio;
};

// the users and their rights are in the access-control database: here the same file
QByteArray Ajustes() { return ScanFixture::defaultSettings() + "ACESSO=MONO:expedora.fdb\n"; }

QString Usuario(const ScanFixture &f, const QString &docto)
{
    // The comparison with QString() in offRunsWithoutLogin expects an empty result when no
    // operator was stored on the shipment.
    return TestDatabase::scalar(f.dbPath(), "select USUARIO_EM from NOTASAI_EMBARQUE where DOCTO_EM = '" + docto + "'");
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Boxes are recorded, and the record is emptied before and after each test, so counts such
        // as the single box in threeFailuresCloseTheWindow see only that test's messages.
        MessageBox::startRecording();
        MessageBox::clearRecorded();
    }
    void cleanup()
    {
        MessageBox::stopRecording();
        MessageBox::clearRecorded();
    }
    void offRunsWithoutLogin();
    void operatorNameGoesOnTheShipment();
    void wrongPasswordThenRight();
    void threeFailuresCloseTheWindow();
    void shiftChange();
    void passwordsAreSaltedHashes();
    void onlyHoldersOfTheRightSetPasswords();
};

void TestLogin::offRunsWithoutLogin()
{
    ScanFixture f(Ajustes(), DadosLogin(false));
    // With the switch at N and no answers queued, a login window would never be answered. Start
    // returning, the change-operator action staying hidden and the shipment carrying no user all
    // show the login is off.
    Operador operador(Respostas{});
    f.start();
    QCOMPARE(operador.respondidas, 0);
    QVERIFY(!f.janela()->findChild<QAction *>("acTrocarOperador")->isVisible());
    f.scan("12345-1-1");
    QCOMPARE(Usuario(f, "12345"), QString());
}

void TestLogin::operatorNameGoesOnTheShipment()
{
    ScanFixture f(Ajustes(), DadosLogin());
    Operador operador(Respostas{{"JOAO", "joao-123"}});
    f.start();
    // The chosen operator becomes the session user and is shown at the end of the main window's
    // title.
    QCOMPARE(Sistema()->Usuario, QString("JOAO"));
    QVERIFY(f.janela()->windowTitle().endsWith("Operador: JOAO"));
    f.scan("12345-1-1");
    QCOMPARE(Usuario(f, "12345"), QString("JOAO"));
    // the refusal names who shipped it
    f.scan("12345-1-1");
    // Scanning the same volume again is refused, and the refusal ends with " por " and the name of
    // whoever shipped it.
    QVERIFY2(f.message()->text().endsWith(" por JOAO"), qPrintable(f.message()->text()));
    // recorded as the suite records logins
    QCOMPARE(TestDatabase::column(f.dbPath(), "select USUARIO_LN || '/' || PRIVILEGIO_LN from LOGIN"),
             QStringList{"JOAO/O"});
}

void TestLogin::wrongPasswordThenRight()
{
    ScanFixture f(Ajustes(), DadosLogin());
    // The second answer is typed only once btEntrar is enabled again, and avisos.value(1) is the
    // message read just before it. value() gives an empty string, not a crash, if fewer answers
    // were made. No box is recorded, so the refusal stays inside the window.
    Operador operador(Respostas{{"JOAO", "errada"}, {"JOAO", "joao-123"}});
    f.start();
    QCOMPARE(operador.respondidas, 2);
    QCOMPARE(operador.avisos.value(1), QString("Operador ou senha inválidos."));
    QCOMPARE(Sistema()->Usuario, QString("JOAO"));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestLogin::threeFailuresCloseTheWindow()
{
    ScanFixture f(Ajustes(), DadosLogin());
    // The three failures are a wrong password, JOAO's password given for MARIA, and JOAO's
    // password in another case. So the check is per user and case-sensitive. The fourth, correct
    // answer never reaches the window, and iniciar returns false.
    Operador operador(Respostas{{"JOAO", "a"}, {"MARIA", "joao-123"}, {"JOAO", "JOAO-123"}, {"JOAO", "joao-123"}});
    QVERIFY(!f.station->iniciar());
    QCOMPARE(operador.respondidas, 3);
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded().first().text.contains("tentativas esgotado"));
    // The LOGIN table is not even in the catalogue, so no login was recorded.
    QCOMPARE(TestDatabase::scalar(f.dbPath(), "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'LOGIN'"),
             QString("0"));
    QCOMPARE(Sistema()->Usuario, QString());
}

void TestLogin::shiftChange()
{
    ScanFixture f(Ajustes(), DadosLogin());
    Operador operador(Respostas{{"JOAO", "joao-123"}, {"MARIA", "maria-456"}});
    f.start();
    f.scan("12345-1-1");
    // The action opens the login window again, and the same Operador answers it with MARIA without
    // a restart.
    f.janela()->findChild<QAction *>("acTrocarOperador")->trigger();
    QCOMPARE(Sistema()->Usuario, QString("MARIA"));
    QVERIFY(f.janela()->windowTitle().endsWith("Operador: MARIA"));
    f.scan("200-1-1");
    // The shipment made before the change keeps JOAO.
    QCOMPARE(Usuario(f, "12345"), QString("JOAO"));
    QCOMPARE(Usuario(f, "200"), QString("MARIA"));
}

void TestLogin::passwordsAreSaltedHashes()
{
    ScanFixture f(Ajustes(), DadosLogin());
    // A connection of the test's own, deleted at the end, works on the password table directly.
    TCRSQLConnection *conexao = TestDatabase::openConnection(f.dbPath(), this);
    TSenhasOperador senhas(conexao);
    // JOAO and MARIA already have seeded rows, so finding two rows below shows that Definir
    // replaces a user's row instead of adding one. The third argument is stored as
    // ALTERADO_POR_OS.
    senhas.Definir("JOAO", "mesma-senha", "SUPER");
    senhas.Definir("MARIA", "mesma-senha", "SUPER");
    QVERIFY(senhas.Conferir("JOAO", "mesma-senha"));
    QVERIFY(!senhas.Conferir("JOAO", "mesma-Senha"));
    QVERIFY(!senhas.Conferir("NINGUEM", "mesma-senha"));
    // Each row reads salt|hash|iterations|changed-by; section 1 is the base64 hash, decoded before
    // the plain password is looked for in it.
    const QStringList linhas = TestDatabase::rows(conexao, "select SAL_OS || '|' || HASH_OS || '|' || ITERACOES_OS || '|' "
                                                           "|| ALTERADO_POR_OS from OPERADOR_SENHA where USUARIO_OS in "
                                                           "('JOAO', 'MARIA') order by USUARIO_OS");
    QCOMPARE(linhas.size(), 2);
    for (const QString &l : linhas) {
        QVERIFY(!l.contains("mesma-senha"));
        QVERIFY(!QByteArray::fromBase64(l.section('|', 1, 1).toLatin1()).contains("mesma-senha"));
        QVERIFY(l.section('|', 2, 2).toInt() >= 100000);
        QCOMPARE(l.section('|', 3, 3), QString("SUPER"));
    }
    // the same password gives different hashes for different users
    QVERIFY(linhas[0].section('|', 0, 1) != linhas[1].section('|', 0, 1));
    // Setting "123" as a password throws Exception.
    QVERIFY_THROWS_EXCEPTION(Exception, senhas.Definir("JOAO", "123", "SUPER"));
    delete conexao;
}

void TestLogin::onlyHoldersOfTheRightSetPasswords()
{
    // Each operator gets a fresh fixture, so MARIA's new password from one pass cannot carry into
    // the other.
    for (const QString operador : {"JOAO", "SUPER"}) {
        ScanFixture f(Ajustes(), DadosLogin());
        Operador login(Respostas{{operador, operador == "JOAO" ? "joao-123" : "super-789"}});
        f.start();
        // Cleared after login so that only the boxes raised by the password action are counted.
        MessageBox::clearRecorded();
        // the password dialogs: MARIA, her new password twice
        QStringList respostas{"MARIA", "nova-senha", "nova-senha"};
        QTimer dialogos;
        // Each QInputDialog is answered in turn: the user, the new password, then its repeat. The
        // list is captured by reference, so its size shows how many dialogs were answered.
        connect(&dialogos, &QTimer::timeout, this, [&respostas] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!d || respostas.isEmpty())
                return;
            d->setTextValue(respostas.takeFirst());
            d->accept();
        });
        dialogos.start(20);
        // trigger runs the dialogs modally and returns when they are done, so the timer can be
        // stopped right after.
        f.janela()->findChild<QAction *>("acSenhasOperadores")->trigger();
        dialogos.stop();
        TCRSQLConnection *conexao = TestDatabase::openConnection(f.dbPath(), this);
        // The result is read back from the database through a new connection, not from the window.
        const bool mudou = TSenhasOperador(conexao).Conferir("MARIA", "nova-senha");
        delete conexao;
        // JOAO lacks the SENHAS_OPERADORES option, so he gets one box about permission and MARIA's
        // password stays. SUPER's pass uses all three answers and the change holds.
        if (operador == "JOAO") {
            QVERIFY(!mudou);
            QCOMPARE(MessageBox::recorded().size(), 1);
            QVERIFY(MessageBox::recorded().first().text.contains("permissão"));
        } else {
            QVERIFY(mudou);
            QCOMPARE(respostas.size(), 0);
        }
    }
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
