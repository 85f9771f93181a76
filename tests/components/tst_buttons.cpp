/*
 * Checks how TVXButton and TVXSpeedButton choose the picture they draw. A button holds an action
 * name, an image index and an optional TVXImageList. Its action is matched against the list items'
 * actions regardless of case, and an action that matches nothing falls back to the index. Setting
 * an index on an item that has an action switches the button to that action. A disabled button
 * shows its picture grey, lightened or darkened by the item's DisableContrast. Tests read
 * ResolvedIndex and PictureToDraw directly, and some grab the painted widget to count pixels of
 * one colour.
 */
#include "PictureSamples.h"
#include "components/TVXButton.h"
#include "components/TVXImageList.h"
#include "components/TVXSpeedButton.h"

#include <QtTest>

using PictureSamples::countColour;
using PictureSamples::countPixels;
using PictureSamples::solid;

namespace {

// Each item gets its own colour, so reading a single pixel tells which item's picture a button
// resolved to.
const QColor red(255, 0, 0);
const QColor green(0, 200, 0);
const QColor blue(0, 0, 255);

// GRAVAR (red), FECHAR (green), a picture without action (blue), and an
// item without action and without picture.
void fill(TVXImageList &list)
{
    // Positions follow the order of AddImage: 0 red with DisableContrast 40, 1 green, 2 blue
    // without action, 3 without action or picture. The grey 119 expected for disabled buttons
    // comes from item 0's contrast of 40.
    list.AddImage("gravar", solid(red), 40);
    list.AddImage("FECHAR", solid(green));
    list.AddImage("", solid(blue));
    list.AddImage("", QImage());
}

} // namespace

class TestButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemActionIsStoredInUpperCase();
    void actionResolvesThroughTheList_data();
    void actionResolvesThroughTheList();
    void actionWithoutListKeepsItsTextUntilAListArrives();
    void unknownActionFallsBackToImageIndex();
    void imageIndexSwitchesToTheItemsAction_data();
    void imageIndexSwitchesToTheItemsAction();
    void disabledPictureIsGreyAndLightened();
    void disabledButtonIsRenderedGrey();
    void iconWithoutListIsDrawnAsIs();
    void speedButtonDrawsItsIcon();
};

void TestButtons::itemActionIsStoredInUpperCase()
{
    TVXImageItem item;
    // setAction upper-cases its argument on the way in, and DisplayName shows that action, not the
    // caption.
    item.setAction("Gravar_Aux");
    item.setCaption("Gravar");
    item.setImage(solid(red));
    item.setDisableContrast(25);
    QCOMPARE(item.Action(), QString("GRAVAR_AUX"));
    QCOMPARE(item.DisplayName(), QString("GRAVAR_AUX"));

    // The copy has to carry every field, the contrast included, not only the action.
    const TVXImageItem copy = item;
    QCOMPARE(copy.Action(), QString("GRAVAR_AUX"));
    QCOMPARE(copy.Caption(), QString("Gravar"));
    QCOMPARE(copy.Image(), item.Image());
    QCOMPARE(copy.DisableContrast(), 25);
}

void TestButtons::actionResolvesThroughTheList_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expectedAction");
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<QColor>("expectedColour");
    // The button's Action is replaced by the matching item's upper-case text, and its position is
    // reported.
    QTest::newRow("lower case") << "gravar" << "GRAVAR" << 0 << red;
    QTest::newRow("mixed case") << "Fechar" << "FECHAR" << 1 << green;
    // An unmatched action is kept exactly as typed. The empty row shows that an empty action does
    // not match items 2 and 3, whose actions are also empty.
    QTest::newRow("unknown") << "Desconhecida" << "Desconhecida" << -1 << QColor();
    QTest::newRow("empty") << "" << "" << -1 << QColor();
}

void TestButtons::actionResolvesThroughTheList()
{
    QFETCH(QString, action);
    QFETCH(QString, expectedAction);
    QFETCH(int, expectedPosition);
    QFETCH(QColor, expectedColour);

    TVXImageList list;
    fill(list);
    TVXButton button;
    button.setImageList(&list);
    button.setAction(action);

    QCOMPARE(button.Action(), expectedAction);
    QCOMPARE(button.ResolvedIndex(), expectedPosition);
    // Resolving by action leaves ImageIndex at -1.
    QCOMPARE(button.ImageIndex(), -1);
    if (expectedColour.isValid())
        QCOMPARE(button.PictureToDraw().pixelColor(8, 8), expectedColour);
    else
        QVERIFY(button.PictureToDraw().isNull());
}

void TestButtons::actionWithoutListKeepsItsTextUntilAListArrives()
{
    TVXImageList list;
    fill(list);
    TVXButton button;
    button.setAction("fechar");
    QCOMPARE(button.Action(), QString("fechar"));
    QCOMPARE(button.ResolvedIndex(), -1);

    // Attaching the list resolves the stored action, upper-casing it and picking item 1.
    button.setImageList(&list);
    QCOMPARE(button.Action(), QString("FECHAR"));
    QCOMPARE(button.ResolvedIndex(), 1);
    QCOMPARE(button.PictureToDraw().pixelColor(8, 8), green);
}

void TestButtons::unknownActionFallsBackToImageIndex()
{
    TVXImageList list;
    fill(list);
    TVXButton button;
    button.setImageIndex(1); // no list yet: kept as given
    // The unknown action does not clear the index, so once the list arrives the picture comes from
    // item 1 by position.
    button.setAction("nenhuma");
    button.setImageList(&list);

    QCOMPARE(button.Action(), QString("nenhuma"));
    QCOMPARE(button.ResolvedIndex(), -1);
    QCOMPARE(button.ImageIndex(), 1);
    QCOMPARE(button.PictureToDraw().pixelColor(8, 8), green);
}

void TestButtons::imageIndexSwitchesToTheItemsAction_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expectedAction");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<QColor>("expectedColour");
    // Picking item 1 by index adopts its action FECHAR and resets ImageIndex to -1, so from then
    // on the action drives the button.
    QTest::newRow("item with action") << 1 << "FECHAR" << -1 << 1 << green;
    QTest::newRow("item without action") << 2 << "" << 2 << -1 << blue;
    QTest::newRow("item without picture") << 3 << "" << 3 << -1 << QColor();
    // An index past the end is stored as given (9) but draws nothing, while a value below -1
    // becomes -1.
    QTest::newRow("past the end") << 9 << "" << 9 << -1 << QColor();
    QTest::newRow("below -1") << -7 << "" << -1 << -1 << QColor();
}

void TestButtons::imageIndexSwitchesToTheItemsAction()
{
    QFETCH(int, index);
    QFETCH(QString, expectedAction);
    QFETCH(int, expectedIndex);
    QFETCH(int, expectedPosition);
    QFETCH(QColor, expectedColour);

    TVXImageList list;
    fill(list);
    TVXButton button;
    button.setImageList(&list);
    button.setImageIndex(index);

    QCOMPARE(button.Action(), expectedAction);
    QCOMPARE(button.ImageIndex(), expectedIndex);
    QCOMPARE(button.ResolvedIndex(), expectedPosition);
    if (expectedColour.isValid())
        QCOMPARE(button.PictureToDraw().pixelColor(8, 8), expectedColour);
    else
        QVERIFY(button.PictureToDraw().isNull());
}

void TestButtons::disabledPictureIsGreyAndLightened()
{
    TVXImageList list;
    // Worked example for A: grey = (255+0+0)/3 = 85, then 85 + 85*40/100 = 119. For B the contrast
    // is 0, so (30+60+90)/3 = 60 stays.
    list.AddImage("A", solid(QColor(255, 0, 0)), 40);
    list.AddImage("B", solid(QColor(30, 60, 90)), 0);
    list.AddImage("C", solid(QColor(100, 200, 250)), -50);
    TVXButton button;
    button.setImageList(&list);
    button.setEnabled(false);

    // grey = (r + g + b) / 3, then + grey * DisableContrast / 100
    button.setAction("A");
    QCOMPARE(button.PictureToDraw().pixelColor(3, 3), QColor(119, 119, 119));
    button.setAction("B");
    QCOMPARE(button.PictureToDraw().pixelColor(3, 3), QColor(60, 60, 60));
    button.setAction("C");
    // For C the sum is 550, which divides to 183, and the contrast of -50 darkens it; the test
    // expects the half to round up to 92.
    QCOMPARE(button.PictureToDraw().pixelColor(3, 3), QColor(92, 92, 92)); // 183 - 91.5

    // Re-enabling gives back the original colour, so the greying does not stay on the picture.
    button.setEnabled(true);
    QCOMPARE(button.PictureToDraw().pixelColor(3, 3), QColor(100, 200, 250));
}

void TestButtons::disabledButtonIsRenderedGrey()
{
    TVXImageList list;
    fill(list);
    TVXButton button;
    button.setText("Gravar");
    button.setImageList(&list);
    button.setAction("gravar");
    button.resize(button.sizeHint());

    // Catches any pixel where red clearly dominates, so no blended remnant of the red picture can
    // survive on the disabled button.
    const auto reddish = [](int r, int g, int b) { return r > g + 60 && r > b + 60; };
    const QImage enabled = button.grab().toImage();
    // Exactly 256 pure red pixels: the 16x16 picture is drawn whole, and nothing else on the
    // button has that colour.
    QCOMPARE(countColour(enabled, red), 16 * 16);

    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    QCOMPARE(countPixels(disabled, reddish), 0);
    QCOMPARE(countColour(disabled, QColor(119, 119, 119)), 16 * 16);
}

void TestButtons::iconWithoutListIsDrawnAsIs()
{
    TVXButton button;
    QVERIFY(button.PictureToDraw().isNull());
    button.setIcon(solid(blue, 12));
    // An icon set directly, without a list, is drawn unchanged even while the button is disabled.
    button.setEnabled(false);
    QCOMPARE(button.PictureToDraw().pixelColor(2, 2), blue);
    button.resize(button.sizeHint());
    QCOMPARE(countColour(button.grab().toImage(), blue), 12 * 12);
}

void TestButtons::speedButtonDrawsItsIcon()
{
    TVXSpeedButton button;
    button.setText("Ir");
    button.resize(button.sizeHint());
    QCOMPARE(countColour(button.grab().toImage(), green), 0);

    button.setIcon(solid(green, 10));
    // Resized again because the size hint can grow once an icon is set.
    button.resize(button.sizeHint());
    QCOMPARE(countColour(button.grab().toImage(), green), 10 * 10);
}

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
