/*
 * Exercises the input controls: TVXEdit in digits-only and barcode-reader modes, TVXComboBox's
 * value list, TVXFilialEdit's branch check and TVXCheckList's loading from an SQL query.
 * MessageBox recording is started and cleared before each test, and textosRegistrados turns what
 * was recorded into a list of texts, so tests can assert on dialogs without anyone answering them.
 * Two small windows host a reader edit: one reads the code in an event filter before the edit
 * acts, the other counts Enter keys that reach it by normal propagation. The check-list tests
 * build a database in a TestFolder, open a TCRSQLConnection on it and delete that connection
 * themselves.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "components/TVXCheckList.h"
#include "components/TVXComboBox.h"
#include "components/TVXEdit.h"
#include "components/TVXFilialEdit.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/SQLConnection.h"
#include "platform/ui/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class TestEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test, so messages recorded by one test are not seen by the next.
    void init()
    {
        MessageBox::startRecording();
        MessageBox::clearRecorded();
    }
    void digitsOnlyDiscardsOtherCharacters();
    void readerKeepsABurstAndErasesSlowTyping();
    void readerEnterReachesTheWindowThenEmpties();
    void readerPassesEnterOnToTheWindow_data();
    void readerPassesEnterOnToTheWindow();
    void readerCopiesAndSelectsButNeverPastes();
    void readerRefusesTheRightButton();
    void comboSelectedValue();
    void branchEditColours_data();
    void branchEditColours();
    void invalidBranchKeepsTheFocus();
    void branchCheckedOnlyWhenTheFocusStaysInTheWindow();
    void checkListReportsTheFirstGap();
    void checkListNamesAMissingField_data();
    void checkListNamesAMissingField();
    void checkListLoadsTogglesAndMarksAll();
};

namespace {

// Keeps only the message texts, in the order the messages were shown.
QStringList textosRegistrados()
{
    QStringList t;
    for (const auto &m : MessageBox::recorded())
        t << m.text;
    return t;
}

// A window that takes the code from its reader edit when Enter arrives, as
// the suite's windows do through their key preview.
class JanelaLeitor : public QWidget {
public:
    JanelaLeitor()
    {
        auto *l = new QVBoxLayout(this);
        edit = new TVXEdit(this);
        edit->setLeitorCodBarras(true);
        l->addWidget(edit);
        // The filter sees the key press before the edit handles it, so lido captures the code
        // before the edit empties itself on Enter. Returning false lets the edit still process the
        // key.
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Return)
                lido = edit->text();
        }
        return false;
    }
    TVXEdit *edit;
    QString lido;
};

// A window without key preview: Enter reaches it only when its control
// passes the key on.
class JanelaSemPrevia : public QWidget {
public:
    JanelaSemPrevia()
    {
        auto *l = new QVBoxLayout(this);
        edit = new TVXEdit(this);
        edit->setLeitorCodBarras(true);
        l->addWidget(edit);
    }
    // Counts only the Enter keys that the edit lets propagate to its parent. The base call keeps
    // the default handling.
    void keyPressEvent(QKeyEvent *k) override
    {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            ++enters;
        QWidget::keyPressEvent(k);
    }
    TVXEdit *edit;
    int enters = 0;
};

} // namespace

void TestEdits::digitsOnlyDiscardsOtherCharacters()
{
    TVXEdit e;
    e.setPermitirSomenteNumeros(true);
    // Letters, the hyphen, the space and the comma are dropped, leaving only the digits.
    QTest::keyClicks(&e, "a1-b2 ,3");
    QCOMPARE(e.text(), QString("123"));
    // Editing keys still work in digits-only mode.
    QTest::keyClick(&e, Qt::Key_Backspace);
    QCOMPARE(e.text(), QString("12"));
    // Turning the mode off lets letters through again and keeps the existing text.
    e.setPermitirSomenteNumeros(false);
    QTest::keyClicks(&e, "x");
    QCOMPARE(e.text(), QString("12x"));
}

void TestEdits::readerKeepsABurstAndErasesSlowTyping()
{
    TVXEdit e;
    e.setLeitorCodBarras(true);
    // The timer stays idle until a key arrives.
    QVERIFY(!e.Timer()->isActive());
    QTest::keyClicks(&e, "7891");
    QVERIFY(e.Timer()->isActive());
    e.TimerTick(); // first tick after the last key: kept
    QCOMPARE(e.text(), QString("7891"));
    // A new key between ticks resets the count, so the next tick keeps the text again.
    QTest::keyClicks(&e, "2");
    e.TimerTick();
    QCOMPARE(e.text(), QString("78912"));
    e.TimerTick(); // a second tick without a key: typed by hand, erased
    QCOMPARE(e.text(), QString());
    // Erasing the text also stops the timer.
    QVERIFY(!e.Timer()->isActive());
}

void TestEdits::readerEnterReachesTheWindowThenEmpties()
{
    JanelaLeitor j;
    QTest::keyClicks(j.edit, "123456");
    // The paste attempt must leave the typed code as it was.
    QTest::keyClick(j.edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(j.edit, Qt::Key_Return);
    QCOMPARE(j.lido, QString("123456"));
    // After Enter the edit is empty and its timer stopped, ready for the next scan.
    QCOMPARE(j.edit->text(), QString());
    QVERIFY(!j.edit->Timer()->isActive());
}

void TestEdits::readerPassesEnterOnToTheWindow_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificador");
    // Key and modifier are stored as ints to fit the int columns. Keypad Enter carries
    // KeypadModifier, as a real keypad sends it.
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestEdits::readerPassesEnterOnToTheWindow()
{
    QFETCH(int, tecla);
    QFETCH(int, modificador);
    JanelaSemPrevia j;
    QTest::keyClicks(j.edit, "123456");
    QTest::keyClick(j.edit, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    // Exactly one Enter reaches the window: the edit passes the key on instead of swallowing it,
    // and it still clears itself.
    QCOMPARE(j.enters, 1);
    QCOMPARE(j.edit->text(), QString());
    QVERIFY(!j.edit->Timer()->isActive());
}

void TestEdits::readerCopiesAndSelectsButNeverPastes()
{
    TVXEdit e;
    e.setLeitorCodBarras(true);
    e.setText("7891234");
    e.setCursorPosition(0);
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(e.selectedText(), QString("7891234"));
    // The clipboard is seeded with other text, so the comparison proves that Ctrl+C really wrote
    // the code.
    QGuiApplication::clipboard()->setText("outro");
    QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("7891234"));
    // selecting and copying type nothing: the code is not taken for slow typing
    QVERIFY(!e.Timer()->isActive());
    QGuiApplication::clipboard()->setText("999");
    // With the cursor at the end, a paste that worked would append 999 and change the text.
    e.setCursorPosition(e.text().size());
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    // Shift+Insert is the other paste shortcut, and it is blocked as well.
    QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(e.text(), QString("7891234"));
}

void TestEdits::readerRefusesTheRightButton()
{
    TVXEdit e;
    e.setLeitorCodBarras(true);
    QTest::mouseClick(&e, Qt::RightButton);
    // With the reader on, a right click shows exactly this one message.
    QCOMPARE(textosRegistrados(), QStringList{"Opção inválida!"});
    MessageBox::clearRecorded();
    // The refusal depends on reader mode: with the mode off the click shows nothing.
    e.setLeitorCodBarras(false);
    QTest::mouseClick(&e, Qt::RightButton);
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestEdits::comboSelectedValue()
{
    TVXComboBox c;
    // An empty combo has no selection and gives an empty string, not an error.
    QCOMPARE(c.SelectedValue(), QString());
    c.addItems({"Ativo", "Bloqueado", "Suspenso"});
    // Values pair with items by position, and the value list may be shorter than the item list.
    c.setValues({"A", "B"});
    c.setCurrentIndex(1);
    QCOMPARE(c.SelectedValue(), QString("B"));
    c.setCurrentIndex(2);
    try {
        // Item 2 has no value, so SelectedValue throws an Exception that names the item's text.
        c.SelectedValue();
        QFAIL("no error for an entry without value");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QString("Valor não encontrado para o item Suspenso"));
    }
}

void TestEdits::branchEditColours_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("autorizadas");
    QTest::addColumn<bool>("valida");
    QTest::addColumn<QColor>("fundo");
    // The Base colour of a fresh palette, expected whenever the branch is not judged.
    const QColor padrao = QPalette().color(QPalette::Base);
    // An authorised branch turns the background green. An unauthorised one turns it red with white
    // text. The text is compared exactly, so a leading blank fails.
    QTest::newRow("authorised") << "3" << QStringList{"1", "3"} << true << QColor(0, 255, 0);
    QTest::newRow("not authorised") << "2" << QStringList{"1", "3"} << false << QColor(255, 0, 0);
    QTest::newRow("leading blank, compared untrimmed") << " 3" << QStringList{"1", "3"} << false << QColor(255, 0, 0);
    // Empty text and an empty authorisation list both count as valid and leave the palette alone.
    QTest::newRow("empty") << "" << QStringList{"1", "3"} << true << padrao;
    QTest::newRow("no list") << "9" << QStringList{} << true << padrao;
}

void TestEdits::branchEditColours()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, autorizadas);
    QFETCH(bool, valida);
    QFETCH(QColor, fundo);
    TVXFilialEdit e;
    e.setFilial_Autorizada(autorizadas);
    e.setText(texto);
    QCOMPARE(e.Validar(), valida);
    QCOMPARE(e.palette().color(QPalette::Base), fundo);
    if (!valida)
        QCOMPARE(e.palette().color(QPalette::Text), QColor(Qt::white));
}

void TestEdits::invalidBranchKeepsTheFocus()
{
    QWidget w;
    auto *l = new QVBoxLayout(&w);
    // The DB variant checks the branch when focus leaves it. Value gives the typed branch as a
    // number.
    auto *filial = new TVXDBFilialEdit(&w);
    auto *outro = new QLineEdit(&w);
    l->addWidget(filial);
    l->addWidget(outro);
    filial->setFilial_Autorizada({"1", "3"});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    filial->setFocus();
    // The letter does not count: Value reads 2, which is not in the list.
    QTest::keyClicks(filial, "a2");
    QCOMPARE(filial->Value(), 2);
    outro->setFocus();
    // Moving the focus away reports the invalid branch at once.
    QCOMPARE(textosRegistrados(), QStringList{"Filial inválida."});
    // The focus comes back after event processing, hence the retrying check.
    QTRY_VERIFY(filial->hasFocus());
}

void TestEdits::branchCheckedOnlyWhenTheFocusStaysInTheWindow()
{
    QWidget w;
    auto *l = new QVBoxLayout(&w);
    auto *filial = new TVXFilialEdit(&w);
    auto *outro = new QLineEdit(&w);
    l->addWidget(filial);
    l->addWidget(outro);
    filial->setFilial_Autorizada({"1", "3"});
    w.show();
    // Waits for activation, not just exposure, because the check depends on which window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    filial->setFocus();
    QTest::keyClicks(filial, "2");
    // another window (another program, a message box) takes the focus
    QWidget outraJanela;
    outraJanela.show();
    outraJanela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&outraJanela));
    // Losing the focus to another window does not trigger the check, so nothing is recorded yet.
    QCOMPARE(textosRegistrados(), QStringList{});
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The focus is put back in the edit first, so the next move is a change within the window.
    filial->setFocus();
    outro->setFocus();
    QCOMPARE(textosRegistrados(), QStringList{"Filial inválida."});
}

void TestEdits::checkListReportsTheFirstGap()
{
    TestFolder folder;
    const QString banco = folder.createDatabase();
    TCRSQLConnection *conexao = TestDatabase::openConnection(banco);
    TVXCheckList lista;
    lista.setSql({"select NOME_US, NOME_COMPLETO_US from USUARIOS"});
    // CampoCodigo is set but CampoDescricao is left empty, which is the gap the list reports.
    lista.CampoCodigo = "NOME_US";
    lista.setAtivar(true);
    // setAtivar comes before the connection. Once both are set, the missing description is
    // reported through a message box, unlike a missing result column, which throws, and activation
    // is switched back off.
    lista.setSqlConnection(conexao);
    QCOMPARE(textosRegistrados(), QStringList{"Configure a propriedade CampoDescricao!"});
    QVERIFY(!lista.Ativar());
    delete conexao;
}

void TestEdits::checkListNamesAMissingField_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("ausente");
    QTest::newRow("code") << "COD_US" << "NOME_COMPLETO_US" << "COD_US";
    // Each row names one field the query does not return, and the error must name exactly that
    // field.
    QTest::newRow("description") << "NOME_US" << "NOME_US_COMPLETO" << "NOME_US_COMPLETO";
}

void TestEdits::checkListNamesAMissingField()
{
    QFETCH(QString, codigo);
    QFETCH(QString, descricao);
    QFETCH(QString, ausente);
    TestFolder folder;
    const QString banco = folder.createDatabase();
    TestDatabase::exec(banco, {"insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('ANA', 'Ana Souza')",
                               "insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('BIA', 'Beatriz Lima')"});
    TCRSQLConnection *conexao = TestDatabase::openConnection(banco);
    TVXCheckList lista;
    // The object name appears in the error text.
    lista.setObjectName("clUsuarios");
    lista.setSql({"select NOME_US, NOME_COMPLETO_US from USUARIOS order by NOME_US"});
    lista.CampoCodigo = codigo;
    lista.CampoDescricao = descricao;
    lista.setSqlConnection(conexao);
    try {
        // Here both fields are configured but absent from the result, so activation throws instead
        // of showing a message.
        lista.setAtivar(true);
        QFAIL("a field the statement lacks was not reported");
    } catch (const Exception &e) {
        QCOMPARE(e.message(),
                 QString("A lista clUsuarios não encontrou o campo %1 no resultado da consulta.").arg(ausente));
    }
    // After the failure the list stays inactive and its table empty.
    QVERIFY(!lista.Ativar());
    QCOMPARE(lista.Tabela()->RecordCount(), 0);
    // the list is not left frozen: set right, it loads and shows its rows
    lista.CampoCodigo = "NOME_US";
    lista.CampoDescricao = "NOME_COMPLETO_US";
    // With corrected names both rows load. Ordering by NOME_US puts BIA second, so column 2 of row
    // 1 holds that row's full name.
    lista.setAtivar(true);
    QCOMPARE(lista.Tabela()->RecordCount(), 2);
    QCOMPARE(lista.model()->rowCount(), 2);
    QCOMPARE(lista.model()->index(1, 2).data().toString(), QString("Beatriz Lima"));
    delete conexao;
}

void TestEdits::checkListLoadsTogglesAndMarksAll()
{
    TestFolder folder;
    const QString banco = folder.createDatabase();
    TestDatabase::exec(banco, {"insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('ANA', 'Ana Souza')",
                               "insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('BIA', 'Beatriz Lima')",
                               "insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('CAU', 'Caua Reis')"});
    TCRSQLConnection *conexao = TestDatabase::openConnection(banco);
    TVXCheckList lista;
    lista.setSql({"select NOME_US, NOME_COMPLETO_US from USUARIOS order by NOME_US"});
    lista.CampoCodigo = "NOME_US";
    lista.CampoDescricao = "NOME_COMPLETO_US";
    lista.setSqlConnection(conexao);
    lista.setAtivar(true);
    TClientDataSet *t = lista.Tabela();
    // The table holds one record per query row, and its cursor starts on record 1 (RecNo counts
    // from 1).
    QCOMPARE(t->RecordCount(), 3);
    QCOMPARE(t->RecNo(), 1);
    // Column 1 is hidden, and column 2, which shows the description, is 150 pixels wide.
    QVERIFY(lista.isColumnHidden(1));
    QCOMPARE(lista.columnWidth(2), 150);

    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    // Clicking the second row's description cell moves the cursor to record 2 and ticks its
    // SELECT. CODIGO holds that row's code.
    const QRect celula = lista.visualRect(lista.model()->index(1, 2));
    QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, celula.center());
    QCOMPARE(t->RecNo(), 2);
    QCOMPARE(t->FieldByName("SELECT")->AsBoolean(), true);
    QCOMPARE(t->FieldByName("CODIGO")->AsString(), QString("BIA"));

    // Marking all keeps the cursor on the record it was on.
    lista.acMarcarTodos->trigger();
    QCOMPARE(t->RecNo(), 2);
    for (t->First(); !t->Eof(); t->Next())
        QVERIFY(t->FieldByName("SELECT")->AsBoolean());
    lista.acDesmarcarTodos->trigger();
    for (t->First(); !t->Eof(); t->Next())
        QVERIFY(!t->FieldByName("SELECT")->AsBoolean());

    // Deactivating empties the table.
    lista.setAtivar(false);
    QCOMPARE(t->RecordCount(), 0);
    delete conexao;
}

QTEST_MAIN(TestEdits)
#include "tst_edits.moc"
