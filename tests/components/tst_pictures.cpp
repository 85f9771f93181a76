/*
 * Tests the per-channel brightness and contrast filters, the greying filter, the dimmed snapshot
 * taken by TVXBackgroundPanel::Capturar, and the mouse signals of TVXImage. Each filter row is
 * checked twice: once on the single-value function and once on a solid image. The image versions
 * must therefore apply the same formula. PlainWindow gives Capturar a known colour to photograph,
 * and resize events for the panel to follow.
 */
#include "PictureSamples.h"
#include "components/PictureFilters.h"
#include "components/TVXBackgroundPanel.h"
#include "components/TVXImage.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QtTest>

using PictureSamples::solid;

namespace {

// A window painted in one colour, shown so that resizes reach its children.
class PlainWindow : public QWidget {
public:
    explicit PlainWindow(const QColor &colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setAutoFillBackground(true);
        resize(40, 30);
    }
};

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void brightness_data();
    void brightness();
    void contrast_data();
    void contrast();
    void greyedKeepsTransparency();
    void capturarDimsASnapshotAndCoversTheOwner();
    void capturarAppliesBrightnessBeforeContrast();
    void imageReportsMouseEnterLeaveAndClicks();
};

void TestPictures::brightness_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("expected");
    // Brightness scales by (100 + percent)%. For example, 200 at -50 gives 100 and 100 at +50
    // gives 150. Results clamp to 0..255 and are rounded, so 7 at +10 is 7.7 and becomes 8, and
    // 120 at -150 is -60 and becomes 0.
    QTest::newRow("-50 halves 200") << 200 << -50 << 100;
    QTest::newRow("-50 halves 90") << 90 << -50 << 45;
    QTest::newRow("+50 raises 100") << 100 << 50 << 150;
    QTest::newRow("+50 limits 200 to 255") << 200 << 50 << 255;
    QTest::newRow("black stays black") << 0 << 80 << 0;
    QTest::newRow("-100 gives black") << 255 << -100 << 0;
    QTest::newRow("-150 is limited at 0") << 120 << -150 << 0;
    QTest::newRow("rounded") << 7 << 10 << 8; // 7.7
}

void TestPictures::brightness()
{
    QFETCH(int, value);
    QFETCH(int, percent);
    QFETCH(int, expected);
    QCOMPARE(PictureFilters::brightened(value, percent), expected);

    QImage image = solid(QColor(value, value, value), 2);
    PictureFilters::adjustBrightness(image, percent);
    QCOMPARE(image.pixelColor(1, 1), QColor(expected, expected, expected));
}

void TestPictures::contrast_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("expected");
    // Contrast moves a channel away from 127 by (100 + percent)%. For example, 201 at 50 is 127 +
    // 74 × 1.5 = 238, and 227 at -50 is 127 + 100 × 0.5 = 177. Results clamp to 0..255.
    QTest::newRow("above the middle goes up") << 201 << 50 << 238;
    QTest::newRow("below the middle goes down") << 101 << 50 << 88;
    QTest::newRow("127 stays") << 127 << 90 << 127;
    QTest::newRow("limited at 255") << 250 << 100 << 255;
    QTest::newRow("limited at 0") << 10 << 100 << 0;
    QTest::newRow("negative pulls to the middle") << 227 << -50 << 177;
    QTest::newRow("negative below the middle") << 27 << -50 << 77;
}

void TestPictures::contrast()
{
    QFETCH(int, value);
    QFETCH(int, percent);
    QFETCH(int, expected);
    QCOMPARE(PictureFilters::contrasted(value, percent), expected);

    // Only the red channel carries the tested value; green and blue just fill the pixel.
    QImage image = solid(QColor(value, 0, 255), 2);
    PictureFilters::adjustContrast(image, percent);
    QCOMPARE(image.pixelColor(0, 0).red(), expected);
}

void TestPictures::greyedKeepsTransparency()
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 128));
    picture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    // The colour is greyed, but alpha passes through: 128 stays 128 and a fully transparent pixel
    // stays transparent.
    const QImage grey = PictureFilters::greyed(picture, 40);
    QCOMPARE(grey.pixel(0, 0), qRgba(119, 119, 119, 128));
    QCOMPARE(qAlpha(grey.pixel(1, 0)), 0);
}

void TestPictures::capturarDimsASnapshotAndCoversTheOwner()
{
    PlainWindow owner(QColor(200, 100, 40));
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    auto *panel = new TVXBackgroundPanel(&owner);
    QVERIFY(panel->isHidden());

    // Brightness -50 with no contrast halves each channel of 200, 100, 40 to 100, 50, 20.
    panel->Capturar(-50, 0);
    QCOMPARE(panel->Snapshot().size(), QSize(40, 30));
    QCOMPARE(panel->Snapshot().pixelColor(5, 5), QColor(100, 50, 20));
    QCOMPARE(panel->Snapshot().pixelColor(39, 29), QColor(100, 50, 20));
    QCOMPARE(panel->parentWidget(), &owner);
    QVERIFY(panel->isVisible());
    // The panel covers the whole owner and paints the dimmed snapshot.
    QCOMPARE(panel->geometry(), QRect(0, 0, 40, 30));
    QCOMPARE(panel->grab().toImage().pixelColor(20, 15), QColor(100, 50, 20));

    owner.resize(70, 50);
    // Resizing the owner resizes the panel with it.
    QCOMPARE(panel->geometry(), QRect(0, 0, 70, 50));

    // a second capture photographs the window, not the panel covering it
    panel->Capturar(-50, 0);
    QCOMPARE(panel->Snapshot().pixelColor(5, 5), QColor(100, 50, 20));
}

void TestPictures::capturarAppliesBrightnessBeforeContrast()
{
    PlainWindow owner(QColor(200, 100, 40));
    auto *panel = new TVXBackgroundPanel(&owner);
    panel->Capturar(-50, 20);
    // 200 -> 100 -> 100 - 27 * 0.2; 100 -> 50 -> 50 - 77 * 0.2; 40 -> 20 -> below 0
    QCOMPARE(panel->Snapshot().pixelColor(3, 3), QColor(95, 35, 0));
}

void TestPictures::imageReportsMouseEnterLeaveAndClicks()
{
    TVXImage image;
    image.setPicture(solid(Qt::blue, 24));
    image.resize(24, 24);
    QSignalSpy entered(&image, &TVXImage::OnMouseEnter);
    QSignalSpy left(&image, &TVXImage::OnMouseLeave);
    QSignalSpy clicked(&image, &TVXImage::OnClick);
    QSignalSpy doubleClicked(&image, &TVXImage::OnDblClick);

    // Enter and leave are sent as events directly, since no real cursor moves.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(&image, &enter);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&image, &leave);
    QCOMPARE(left.count(), 1);

    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(doubleClicked.count(), 1);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
