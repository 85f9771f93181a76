/*
 * Tests TVXButtonPopup's menu on real clicks, using small helpers that read the menu's captions
 * and wait for it to pop up. For a print button, Matricial and Laser are added to the item list
 * once each, after the button's own entries, matching case-insensitively. Each menu action carries
 * its index as data. Choosing an item sets MenuItemSelecionado and calls OnClickPopup with the
 * button, the action, the position and the caption. With no handler, the selection is left as it
 * was; an exception from the handler ends as one message box.
 */
#include "components/TVXButtonPopup.h"
#include "platform/ui/MessageBox.h"
#include "platform/core/Exception.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

namespace {

QStringList menuCaptions(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *action : menu->actions())
        captions << action->text();
    return captions;
}

// Clicks the button and waits for the menu the click pops up.
void clickAndWaitForMenu(TVXButtonPopup &button)
{
    // Hiding first makes the wait see the popup from this click, not one still open from an
    // earlier click.
    button.PopupMenu()->hide();
    button.click();
    QTRY_VERIFY(button.PopupMenu()->isVisible());
}

struct Choice {
    TVXButtonPopup *sender = nullptr;
    QAction *item = nullptr;
    // The value -99 matches no menu position, so an unchanged field shows the handler never ran.
    int posicao = -99;
    QString legenda;
    int calls = 0;
};

} // namespace

class TestButtonPopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printDestinationsAreAddedOnce_data();
    void printDestinationsAreAddedOnce();
    void ordinaryClickRunsBeforeTheMenuIsBuilt();
    void choosingAnItemCallsOnClickPopup();
    void withoutHandlerAChoiceChangesNothing();
    void failingHandlerIsShownNotThrown();
};

void TestButtonPopup::printDestinationsAreAddedOnce_data()
{
    QTest::addColumn<bool>("botaoImpressao");
    QTest::addColumn<QStringList>("itens");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty list") << true << QStringList() << QStringList{"Matricial", "Laser"};
    // "laser" already counts as Laser whatever its case, so only Matricial is appended.
    QTest::newRow("laser in lower case") << true << QStringList{"laser"} << QStringList{"laser", "Matricial"};
    QTest::newRow("both already there")
        << true << QStringList{"MATRICIAL", "Tela", "LaSeR"} << QStringList{"MATRICIAL", "Tela", "LaSeR"};
    QTest::newRow("after own entries") << true << QStringList{"Tela", "Arquivo"}
                                       << QStringList{"Tela", "Arquivo", "Matricial", "Laser"};
    // A button that is not a print button gets no destinations added.
    QTest::newRow("not a print button") << false << QStringList{"Tela"} << QStringList{"Tela"};
}

void TestButtonPopup::printDestinationsAreAddedOnce()
{
    QFETCH(bool, botaoImpressao);
    QFETCH(QStringList, itens);
    QFETCH(QStringList, expected);

    TVXButtonPopup button;
    button.setBotaoImpressao(botaoImpressao);
    button.setItensPopup(itens);

    clickAndWaitForMenu(button);
    QCOMPARE(button.ItensPopup(), expected);
    QCOMPARE(menuCaptions(button.PopupMenu()), expected);
    // Each action's data is its own index: 0, 1, 2 and so on.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(button.PopupMenu()->actions().at(i)->data().toInt(), i);

    // the list keeps them: a second click neither adds nor duplicates
    clickAndWaitForMenu(button);
    QCOMPARE(button.ItensPopup(), expected);
    QCOMPARE(menuCaptions(button.PopupMenu()), expected);
    button.PopupMenu()->hide();
}

void TestButtonPopup::ordinaryClickRunsBeforeTheMenuIsBuilt()
{
    TVXButtonPopup button;
    button.setBotaoImpressao(true);
    button.setItensPopup({"Tela"});
    QStringList seenByClick;
    // The clicked signal sees the list before the destinations are added: {"Tela"} here, against
    // three items afterwards.
    connect(&button, &QAbstractButton::clicked, &button, [&] { seenByClick = button.ItensPopup(); });

    clickAndWaitForMenu(button);
    QCOMPARE(seenByClick, QStringList{"Tela"});
    QCOMPARE(button.ItensPopup(), (QStringList{"Tela", "Matricial", "Laser"}));
    button.PopupMenu()->hide();
}

void TestButtonPopup::choosingAnItemCallsOnClickPopup()
{
    TVXButtonPopup button;
    button.setBotaoImpressao(true);
    button.setItensPopup({"Tela"});
    Choice choice;
    button.OnClickPopup = [&](TVXButtonPopup *sender, QAction *item, int posicao, const QString &legenda) {
        // calls counts the handler's runs; exactly one run is expected per trigger.
        choice = {sender, item, posicao, legenda, choice.calls + 1};
        QCOMPARE(sender->MenuItemSelecionado(), legenda); // set before the handler runs
    };

    clickAndWaitForMenu(button);
    // The menu is Tela, Matricial, Laser, so index 2 is Laser.
    QAction *laser = button.PopupMenu()->actions().at(2);
    laser->trigger();

    QCOMPARE(choice.calls, 1);
    QCOMPARE(choice.sender, &button);
    QCOMPARE(choice.item, laser);
    QCOMPARE(choice.posicao, 2);
    QCOMPARE(choice.legenda, QString("Laser"));
    QCOMPARE(button.MenuItemSelecionado(), QString("Laser"));
    button.PopupMenu()->hide();
}

void TestButtonPopup::withoutHandlerAChoiceChangesNothing()
{
    TVXButtonPopup button;
    button.setItensPopup({"Tela", "Arquivo"});
    button.setMenuItemSelecionado("Anterior");

    clickAndWaitForMenu(button);
    // With no OnClickPopup set, choosing Arquivo leaves the earlier selection, "Anterior", in
    // place.
    button.PopupMenu()->actions().at(1)->trigger();
    QCOMPARE(button.MenuItemSelecionado(), QString("Anterior"));
    button.PopupMenu()->hide();
}

void TestButtonPopup::failingHandlerIsShownNotThrown()
{
    // Boxes are recorded instead of shown, so the test does not block on a dialog.
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    TVXButtonPopup button;
    button.setItensPopup({"Tela"});
    button.OnClickPopup = [](TVXButtonPopup *, QAction *, int, const QString &) {
        throw Exception("Impressora indisponível");
    };

    clickAndWaitForMenu(button);
    button.PopupMenu()->actions().at(0)->trigger();
    // trigger returns normally, and the exception's text appears in exactly one recorded box.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded().at(0).text.contains("Impressora indisponível"));
    MessageBox::stopRecording();
    button.PopupMenu()->hide();
}

QTEST_MAIN(TestButtonPopup)
#include "tst_buttonpopup.moc"
