// The designer driven offscreen: moving and resizing objects on the canvas,
// selecting several (clicks with Shift/Ctrl, rubber band) and working on them
// together, moving objects to another band, dialog pages and their controls,
// the property editor, adding and removing, the expression editor, saving
// through the host, undo and redo.
#include "GoldenCase.h"

#include "reports/engine/Exports.h"
#include "reports/engine/LayoutWriter.h"
#include "reports/engine/ui/DesignCanvas.h"
#include "reports/engine/ui/DesignRuler.h"
#include "reports/engine/ui/PageSetupDialog.h"
#include "reports/engine/ui/DesignerDialogCanvas.h"
#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/ExpressionEditor.h"
#include "reports/engine/ui/PropertyEditor.h"
#include "reports/engine/ui/ReportDesigner.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/StyleRulesDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QDockWidget>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QXmlStreamReader>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace rpt;

namespace {

// Drives a shown ReportDesigner over golden cases and checks each editing gesture through the
// layout objects, the XML that LayoutWriter writes, the undo stack and the canvases' pixel
// geometry. Each test starts from the masterdetail case loaded in init, or another case reopened
// through open, and cleanup destroys the designer before the case it was built on. Mouse gestures
// are built from a press, raw move events and a release, at positions computed from pixelsPerMm.
// Modal dialogs are answered by zero-delay timers that must be armed before the call that opens
// them, since they fire inside the dialog's event loop; message texts land in the shared
// lastBoxText.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    const QPoint middle = (from + to) / 2;
    for (const QPoint p : {middle, to}) {
        // Moves are sent as raw events with the left button in the buttons state, first to the
        // midpoint and then to the end, so the widget sees a drag in progress before the release;
        // from (10, 10) to (50, 30) the midpoint is (30, 20).
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

void click(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, at);
}

// The band an object is stored under, read from the layout's XML.
QString bandInXml(const QByteArray &xml, const QString &object)
{
    QXmlStreamReader reader(xml);
    QString band;
    // readNextStartElement returns false at end tags, so the atEnd test keeps the loop going past
    // them and the isStartElement check skips them; the band returned is the last band element
    // opened before the object in document order.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        const QString name = reader.attributes().value(QStringLiteral("name")).toString();
        // A band element never reaches the object test, so asking for a band's own name, like
        // asking for a missing name, returns an empty string.
        if (reader.name() == QLatin1String("band"))
            band = name;
        else if (name == object)
            return band;
    }
    return {};
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    // Matches recursively by prefix, so Memo1 would also match Memo10 or an item whose text adds a
    // suffix after the name; the first match in tree order wins.
    const auto found = tree->findItems(text, Qt::MatchRecursive | Qt::MatchStartsWith);
    return found.isEmpty() ? nullptr : found.first();
}

// Shared by all the answering timers; answerNextBox empties it first, so it stays empty when no
// message box came up.
QString lastBoxText;

// Answers the next message box (the designer's warnings); its text goes to
// lastBoxText.
void answerNextBox()
{
    lastBoxText.clear();
    // The timer runs once the box's modal loop is spinning; if no message box is the active modal
    // widget then, it does nothing and lastBoxText stays empty, which tests read as no warning
    // given.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            lastBoxText = box->text();
            box->accept();
        }
    });
}

// Types the text into the next input dialog and accepts it.
void answerNextInput(const QString &text)
{
    // Same timing as answerNextBox: it answers one input dialog, and only one already modal when
    // the timer fires.
    QTimer::singleShot(0, [text] {
        if (auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            input->setTextValue(text);
            input->accept();
        }
    });
}

} // namespace

class TestDesignerGui : public QObject {
    Q_OBJECT

private:
    // Always reset after m_designer, so the designer never outlives the report it was built on.
    std::unique_ptr<GoldenCase> m_case;
    std::unique_ptr<ReportDesigner> m_designer;

    // No null check: the name must exist in the layout.
    const ReportObject &object(const QString &name) { return *m_designer->document()->layout().findObject(name); }
    // The serialized layout, used by most before-and-after comparisons.
    QByteArray xml() { return LayoutWriter::write(m_designer->document()->layout()); }
    DesignerDocument *document() { return m_designer->document(); }
    // The action must exist under that object name.
    void trigger(const char *action) { m_designer->findChild<QAction *>(QLatin1String(action))->trigger(); }
    // A copy: the layout's lists change with every edit.
    DialogControl control(const QString &name)
    {
        // Only the first dialog page is searched; no dialog or no such control gives a
        // default-constructed control.
        const Layout &layout = document()->layout();
        if (!layout.dialogs.isEmpty())
            for (const DialogControl &c : layout.dialogs.first().controls)
                if (c.name == name)
                    return c;
        return {};
    }
    // The designer on another case of tests/reports/data.
    void open(const QString &caseName)
    {
        // The designer goes first, before the case it was built on is replaced.
        m_designer.reset();
        m_case = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QLatin1Char('/') + caseName);
        m_case->load();
        m_designer = std::make_unique<ReportDesigner>(m_case->report());
        m_designer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_designer.get()));
    }
    QString propertyValue(const QString &property)
    {
        const int row = m_designer->properties()->rowOf(property);
        return row < 0 ? QStringLiteral("<none>") : m_designer->properties()->item(row, 1)->text();
    }
    void setProperty(const QString &property, const QString &value)
    {
        const int row = m_designer->properties()->rowOf(property);
        QVERIFY2(row >= 0, qPrintable(property));
        // Writing the cell text is the edit itself: the editor applies it or refuses it with a
        // message box, so answerNextBox has to be armed before a value that should be refused.
        m_designer->properties()->item(row, 1)->setText(value);
    }

private slots:
    void init()
    {
        // Before each test: a fresh masterdetail case with an empty undo stack, which the step
        // counts below rely on.
        m_case = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QStringLiteral("/masterdetail"));
        m_case->load();
        m_designer = std::make_unique<ReportDesigner>(m_case->report());
        m_designer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_designer.get()));
    }

    void cleanup()
    {
        // Marks the document saved so it is torn down with no pending modifications.
        m_designer->document()->markSaved();
        m_designer.reset();
        m_case.reset();
    }

    void movingAnObjectChangesTheLayoutAndUndoRestoresIt()
    {
        DesignCanvas *canvas = m_designer->canvas();
        // Cliente starts at (20, 0, 70, 5), as the undo below shows.
        const QRect before = canvas->objectRect(QStringLiteral("Cliente"));
        QVERIFY(before.isValid());
        const double px = canvas->pixelsPerMm();
        // 10 mm right and 2 mm down, in pixels at the current zoom; the stored geometry becomes 20
        // + 10 = 30 by 0 + 2 = 2, in millimetres.
        drag(canvas, before.center(), before.center() + QPoint(int(10 * px), int(2 * px)));
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("Cliente"));
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(30, 2, 70, 5));
        QVERIFY(m_designer->document()->isModified());
        QVERIFY(LayoutWriter::write(m_designer->document()->layout()).contains("name=\"Cliente\" left=\"30\" top=\"2\""));

        QByteArray saved;
        int saves = 0;
        // The handler gets the report being saved and returns whether the host stored it; this one
        // accepts every time.
        m_designer->setSaveHandler([&](Report &report) {
            ++saves;
            saved = report.save();
            return true;
        });
        m_designer->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
        QCOMPARE(saves, 1);
        QVERIFY(saved.contains("name=\"Cliente\" left=\"30\" top=\"2\""));
        // A save the host accepts clears the modified flag.
        QVERIFY(!m_designer->document()->isModified());

        // The undo stack survives the save: undo still goes back to (20, 0) and the canvas draws
        // the object exactly where it was.
        m_designer->findChild<QAction *>(QStringLiteral("actUndo"))->trigger();
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(20, 0, 70, 5));
        QCOMPARE(canvas->objectRect(QStringLiteral("Cliente")), before);
        m_designer->findChild<QAction *>(QStringLiteral("actRedo"))->trigger();
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(30, 2, 70, 5));
    }

    // The rulers count millimetres from the printable area's left and from
    // each band's top, at the canvas's zoom and wherever it is scrolled.
    void rulersFollowZoomAndScroll()
    {
        auto *across = m_designer->findChild<DesignRuler *>(QStringLiteral("rulerHorizontal"));
        auto *down = m_designer->findChild<DesignRuler *>(QStringLiteral("rulerVertical"));
        QVERIFY(across && down);
        DesignCanvas *canvas = m_designer->canvas();
        QWidget *window = m_designer.get();
        // where the ruler marks a millimetre (the nth time it appears: one span per band)
        auto mark = [](DesignRuler *ruler, int mm, int nth = 0) {
            // Returns the pixel position of the nth tick for that millimetre, counting from 0, or
            // -1 when there is none; nth-- == 0 compares before it decrements, so with nth = 1 the
            // first match only brings nth to 0 and the second is returned.
            for (const DesignRuler::Tick &t : ruler->ticks())
                if (t.mm == mm && nth-- == 0)
                    return t.position;
            return -1;
        };
        // The canvas's left edge in the horizontal ruler's coordinates, found by mapping both
        // widgets into the window.
        const int canvasLeft = canvas->mapTo(window, QPoint()).x() - across->mapTo(window, QPoint()).x();
        QCOMPARE(mark(across, 0), canvasLeft);
        QCOMPARE(mark(across, 10) - canvasLeft, qRound(10 * canvas->pixelsPerMm()));
        const QList<Band> &bands = m_designer->document()->layout().pages[0].bands;
        QVERIFY(bands.size() >= 2);
        const int canvasTop = canvas->mapTo(window, QPoint()).y() - down->mapTo(window, QPoint()).y();
        // The vertical ruler starts again at 0 for each band, so its second 0 is the second band's
        // top.
        QCOMPARE(mark(down, 0, 1), canvasTop + canvas->bandRect(bands[1].name).top());

        m_designer->findChild<QAction *>(QStringLiteral("actZoomIn"))->trigger();
        m_designer->findChild<QAction *>(QStringLiteral("actZoomIn"))->trigger();
        // Two zoom steps give 1.5 × 96 / 25.4, about 5.67 pixels per millimetre.
        QCOMPARE(canvas->pixelsPerMm(), 1.5 * 96 / 25.4);
        QCOMPARE(mark(across, 10) - mark(across, 0), qRound(10 * canvas->pixelsPerMm()));
        QCOMPARE(mark(down, 0, 1), canvasTop + canvas->bandRect(bands[1].name).top());

        // At zoom 4 the canvas is wider than its viewport, so the horizontal scroll bar has room
        // to move.
        canvas->setZoom(4);
        // The canvas sits in the scroll area's viewport, which makes the scroll area its
        // grandparent.
        auto *scroll = qobject_cast<QScrollArea *>(canvas->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 200);
        const int before = mark(across, 20);
        QVERIFY(before > 0);
        scroll->horizontalScrollBar()->setValue(60);
        QCOMPARE(mark(across, 20), before - 60);
        // Each tick is rounded on its own, so spacing is compared as a difference of rounded
        // positions; at zoom 4, about 15.12 px per mm, that is 302 - 151 = 151.
        QCOMPARE(mark(across, 20) - mark(across, 10), qRound(20 * canvas->pixelsPerMm()) - qRound(10 * canvas->pixelsPerMm()));
    }

    // The page setup dialog sets paper, orientation, margins and columns in
    // one undoable step that survives storing and reading back; settings
    // that leave no room are refused in the dialog.
    void pageSetupChangesThePageInOneStep()
    {
        DesignerDocument *document = m_designer->document();
        const QByteArray before = LayoutWriter::write(document->layout());
        const int steps = document->undoStack()->count();
        // Runs once actPageSetup's exec has made the dialog the active modal widget; the trigger
        // below returns only after Ok has closed it.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<PageSetupDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *paper = dialog->findChild<QComboBox *>(QStringLiteral("cbPapel"));
            paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
            // A named paper size fixes the width, so its field is disabled.
            QVERIFY(!dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edLargura"))->isEnabled());
            dialog->findChild<QRadioButton *>(QStringLiteral("rbPaisagem"))->setChecked(true);
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edMargemEsquerda"))->setValue(5);
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edMargemSuperior"))->setValue(6);
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edMargemDireita"))->setValue(7);
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edMargemInferior"))->setValue(8);
            dialog->findChild<QSpinBox *>(QStringLiteral("edColunas"))->setValue(2);
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edEspacoColunas"))->setValue(4);
            dialog->findChild<QAbstractButton *>(QStringLiteral("btOk"))->click();
        });
        m_designer->findChild<QAction *>(QStringLiteral("actPageSetup"))->trigger();
        // All the dialog's fields make a single undo step.
        QCOMPARE(document->undoStack()->count(), steps + 1);
        Report stored;
        stored.load(LayoutWriter::write(document->layout()));
        // Checks the live layout and one read back from the written XML; A5 in landscape turns 148
        // × 210 into 210 × 148.
        for (const ReportPage &page : {document->layout().pages[0], stored.layout().pages[0]}) {
            QCOMPARE(page.paper, QStringLiteral("A5"));
            QCOMPARE(page.width(), 210.0);
            QCOMPARE(page.height(), 148.0);
            QVERIFY(page.landscape);
            QCOMPARE(page.leftMargin, 5.0);
            QCOMPARE(page.topMargin, 6.0);
            QCOMPARE(page.rightMargin, 7.0);
            QCOMPARE(page.bottomMargin, 8.0);
            QCOMPARE(page.columns, 2);
            QCOMPARE(page.columnGap, 4.0);
            QCOMPARE(page.bands.size(), m_case->report().layout().pages[0].bands.size());
        }
        m_designer->findChild<QAction *>(QStringLiteral("actUndo"))->trigger();
        // Undo restores the page exactly as written before.
        QCOMPARE(LayoutWriter::write(document->layout()), before);
        m_designer->findChild<QAction *>(QStringLiteral("actRedo"))->trigger();
        QVERIFY(document->layout().pages[0].landscape);
    }

    void pageSetupRefusesMarginsThatLeaveNoRoom()
    {
        DesignerDocument *document = m_designer->document();
        const QByteArray before = LayoutWriter::write(document->layout());
        const int steps = document->undoStack()->count();
        QString problem;
        bool stayedOpen = false;
        // Captures by reference, since the results are read after the trigger returns.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<PageSetupDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // 220 mm of side margins between them, which Ok must refuse.
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edMargemEsquerda"))->setValue(110);
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edMargemDireita"))->setValue(110);
            dialog->findChild<QAbstractButton *>(QStringLiteral("btOk"))->click();
            // Read before reject: Ok on refused values leaves the dialog open with the reason
            // shown in lbProblema.
            stayedOpen = dialog->isVisible();
            problem = dialog->findChild<QLabel *>(QStringLiteral("lbProblema"))->text();
            dialog->reject();
        });
        m_designer->findChild<QAction *>(QStringLiteral("actPageSetup"))->trigger();
        QVERIFY(stayedOpen);
        QVERIFY2(problem.contains(QStringLiteral("margens")), qPrintable(problem));
        // The refused dialog adds no undo step and leaves the layout as it was.
        QCOMPARE(document->undoStack()->count(), steps);
        QCOMPARE(LayoutWriter::write(document->layout()), before);
    }

    void draggingTheCornerResizes()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const QRect r = canvas->objectRect(QStringLiteral("Valor"));
        const double px = canvas->pixelsPerMm();
        // From the bottom-right grip, 10 mm narrower and 3 mm taller: the width goes to 30 and the
        // height from 5 to 8 while the top-left stays at (140, 0).
        drag(canvas, r.bottomRight(), r.bottomRight() + QPoint(int(-10 * px), int(3 * px)));
        QCOMPARE(object(QStringLiteral("Valor")).geometry, QRectF(140, 0, 30, 8));
    }

    void arrowsNudgeAndShiftArrowsResize()
    {
        m_designer->document()->select(QStringLiteral("Id"));
        DesignCanvas *canvas = m_designer->canvas();
        // Id starts at (0, 0, 15, 5): Right and Down move it 1 mm each and Shift+Left takes 1 mm
        // off its width.
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Down);
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(object(QStringLiteral("Id")).geometry, QRectF(1, 1, 14, 5));
        QTest::keyClick(canvas, Qt::Key_Up);
        QTest::keyClick(canvas, Qt::Key_Up);  // not above the band's top
        QCOMPARE(object(QStringLiteral("Id")).geometry, QRectF(1, 0, 14, 5));
        // Five keys, four steps: the Up that could not move added none.
        QCOMPARE(m_designer->document()->undoStack()->count(), 4);
    }

    void newPagesGetTheirOwnBands()
    {
        // The new page becomes the current one, so the band added next goes onto page 1.
        m_designer->findChild<QAction *>(QStringLiteral("actAddPage"))->trigger();
        QCOMPARE(m_designer->document()->layout().pages.size(), 2);
        QCOMPARE(m_designer->document()->currentPage(), 1);
        m_designer->addBand(BandType::MasterData);
        QCOMPARE(m_designer->document()->layout().pages[1].bands.size(), 1);
        // Page 0 already has MasterData1, so page 1's first master band is numbered 2.
        QCOMPARE(m_designer->document()->layout().pages[1].bands[0].name, QStringLiteral("MasterData2"));
        QCOMPARE(m_designer->document()->layout().pages[1].name, QStringLiteral("Page2"));
        // an object given a band of the other page goes there, and the canvas follows it
        document()->select(QStringLiteral("Titulo"));
        QCOMPARE(document()->currentPage(), 0);
        // (banda) accepts a band on another page; the object moves there and the current page
        // follows it.
        setProperty(QStringLiteral("(banda)"), QStringLiteral("MasterData2"));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Titulo")), QStringLiteral("MasterData2"));
        QCOMPARE(document()->currentPage(), 1);
        QVERIFY(m_designer->canvas()->objectRect(QStringLiteral("Titulo")).isValid());
    }

    void aSaveTheHostRefusesKeepsTheChanges()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const QRect r = canvas->objectRect(QStringLiteral("Data"));
        drag(canvas, r.center(), r.center() + QPoint(int(5 * canvas->pixelsPerMm()), 0));
        // A handler returning false is a host refusing to store; save reports the failure and the
        // changes stay marked modified.
        m_designer->setSaveHandler([](Report &) { return false; });
        QVERIFY(!m_designer->save());
        QVERIFY(m_designer->document()->isModified());
    }

    // Values each fine alone that make a page the reader refuses: the layout
    // is read back before it is handed over, and refused with the reason.
    void aLayoutThatCouldNotBeReadBackIsNotStored_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("paper narrower than its margins") << "paper" << "as margens da página";
        QTest::newRow("columns wider than the page") << "columns" << "colunas da página";
    }

    void aLayoutThatCouldNotBeReadBackIsNotStored()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        // apply changes the layout directly, past the page setup dialog's checks, so only the
        // read-back at save time can catch it: a 15 mm paper against its margins, or 3 columns of
        // 100 mm.
        document()->apply(QStringLiteral("Página"), [&](Layout &layout) {
            if (change == QLatin1String("paper")) {
                layout.pages[0].paperWidth = 15;
            } else {
                layout.pages[0].columns = 3;
                layout.pages[0].columnWidth = 100;
            }
        });
        int saves = 0;
        m_designer->setSaveHandler([&](Report &) {
            ++saves;
            return true;
        });
        answerNextBox();
        QVERIFY(!m_designer->save());
        // The handler is never reached: the refusal comes before the layout is handed over.
        QCOMPARE(saves, 0);
        QVERIFY2(lastBoxText.contains(reason) && lastBoxText.contains(QStringLiteral("não foi gravado")),
                 qPrintable(lastBoxText));
        QVERIFY(document()->isModified());
    }

    void propertyEditorEditsAndRefuses()
    {
        m_designer->document()->select(QStringLiteral("Titulo"));
        PropertyEditor *editor = m_designer->properties();
        const int row = editor->rowOf(QStringLiteral("fontSize"));
        QVERIFY(row >= 0);
        QCOMPARE(editor->item(row, 1)->text(), QStringLiteral("12"));
        editor->item(row, 1)->setText(QStringLiteral("16"));
        QCOMPARE(object(QStringLiteral("Titulo")).font.size, 16.0);
        answerNextBox();
        // A value that is not a number is refused with the property's name, and the cell goes back
        // to the stored 16.
        editor->item(editor->rowOf(QStringLiteral("fontSize")), 1)->setText(QStringLiteral("grande"));
        QVERIFY2(lastBoxText.startsWith(QStringLiteral("Valor inválido para fontSize: \"grande\" não é um número")),
                 qPrintable(lastBoxText));
        QCOMPARE(object(QStringLiteral("Titulo")).font.size, 16.0);
        QCOMPARE(editor->item(editor->rowOf(QStringLiteral("fontSize")), 1)->text(), QStringLiteral("16"));
        // a name taken by another object is refused
        answerNextBox();
        // A name another object already has is refused, and Titulo keeps its own.
        editor->item(editor->rowOf(QStringLiteral("name")), 1)->setText(QStringLiteral("Cliente"));
        QVERIFY(lastBoxText.contains(QStringLiteral("já existe")));
        QVERIFY(m_designer->document()->layout().findObject(QStringLiteral("Titulo")));
        // One undo goes from 16 back to 12: the refused edits added no steps.
        m_designer->findChild<QAction *>(QStringLiteral("actUndo"))->trigger();
        QCOMPARE(object(QStringLiteral("Titulo")).font.size, 12.0);
    }

    // Objects and bands go through the clipboard in the layout's own form:
    // objects into the band selected, keeping their place, bands at the end of
    // the page; a name already taken is replaced by a new one.
    void copyCutAndPaste()
    {
        document()->setSelection({QStringLiteral("Id"), QStringLiteral("Valor")});
        trigger("actCopy");
        document()->select(QStringLiteral("GroupFooter1"));
        const QByteArray before = xml();
        // Pasted into the selected GroupFooter1, with new names Memo1 and Memo2 because Id and
        // Valor are taken, and the same geometry, text and format as the originals.
        trigger("actPaste");
        const QStringList pasted{QStringLiteral("Memo1"), QStringLiteral("Memo2")};
        QCOMPARE(document()->selectedNames(), pasted);
        QCOMPARE(bandInXml(xml(), QStringLiteral("Memo1")), QStringLiteral("GroupFooter1"));
        QCOMPARE(object(QStringLiteral("Memo1")).geometry, object(QStringLiteral("Id")).geometry);
        QCOMPARE(object(QStringLiteral("Memo2")).text, object(QStringLiteral("Valor")).text);
        QCOMPARE(object(QStringLiteral("Memo2")).format, QStringLiteral("#,##0.00"));
        // The paste is one step; redo selects the pasted copies again.
        trigger("actUndo");
        QCOMPARE(xml(), before);
        trigger("actRedo");
        QCOMPARE(document()->selectedNames(), pasted);

        // a band goes with its objects (also when they are selected with it)
        document()->setSelection({QStringLiteral("DetailData1"), QStringLiteral("Produto")});
        trigger("actCopy");
        trigger("actPaste");
        // The selected Produto is not copied a second time: the band's copy holds its two objects
        // once.
        QCOMPARE(document()->selectedNames(), QStringList{QStringLiteral("DetailData2")});
        // A pasted band goes to the end of the page's band list, keeps its master, and its objects
        // take the next free names, Memo3 first.
        const Band &copy = document()->layout().pages[0].bands.last();
        QCOMPARE(copy.name, QStringLiteral("DetailData2"));
        QCOMPARE(copy.master, QStringLiteral("MasterData1"));
        QCOMPARE(copy.objects.size(), 2);
        QCOMPARE(copy.objects[0].name, QStringLiteral("Memo3"));
        QCOMPARE(copy.objects[0].text, object(QStringLiteral("Produto")).text);

        // objects with no band to receive them: a warning, nothing pasted
        document()->select(QStringLiteral("Id"));
        trigger("actCopy");
        // With nothing selected there is no band to receive the objects.
        document()->select(QString());
        const QByteArray unchanged = xml();
        answerNextBox();
        trigger("actPaste");
        QCOMPARE(lastBoxText, QStringLiteral("Selecione a banda que receberá o objeto."));
        QCOMPARE(xml(), unchanged);

        // cut and pasted into another band, it keeps its name
        document()->select(QStringLiteral("Id"));
        // Cut frees the name, so the object pasted back keeps Id.
        trigger("actCut");
        QVERIFY(!document()->layout().findObject(QStringLiteral("Id")));
        document()->select(QStringLiteral("ReportSummary1"));
        trigger("actPaste");
        QCOMPARE(document()->selection(), QStringLiteral("Id"));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Id")), QStringLiteral("ReportSummary1"));

        // anything else on the clipboard is not pasted
        QApplication::clipboard()->setText(QString::fromUtf8(xml()));
        // The layout's whole XML as plain text does not count as designer clipboard content, so
        // paste leaves the layout unchanged.
        const QByteArray last = xml();
        trigger("actPaste");
        QCOMPARE(xml(), last);
    }

    // Renomear (F2) renames through the same path as the property editor.
    void theRenameActionRenamesWhatNamesTheItem()
    {
        document()->select(QStringLiteral("MasterData1"));
        const QByteArray before = xml();
        // Types the new name into the input dialog that actRename opens.
        answerNextInput(QStringLiteral("Pedidos"));
        trigger("actRename");
        QCOMPARE(document()->selection(), QStringLiteral("Pedidos"));
        // References follow the band: the count expression and the detail's master attribute now
        // name Pedidos.
        QVERIFY(xml().contains("[COUNT(Pedidos)]"));
        QVERIFY(xml().contains("master=\"Pedidos\""));
        QVERIFY(!xml().contains("MasterData1"));
        // The rename is one step, labelled with both names.
        QCOMPARE(document()->undoStack()->undoText(), QStringLiteral("Renomear MasterData1 para Pedidos"));
        trigger("actUndo");
        QCOMPARE(xml(), before);
        QCOMPARE(document()->selection(), QStringLiteral("MasterData1"));
        // a taken name: the input dialog, then the warning
        lastBoxText.clear();
        // A repeating timer, because two modal windows come up in turn, the input dialog and then
        // the warning; a single-shot timer would answer only the first.
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [] {
            if (auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                input->setTextValue(QStringLiteral("Cliente"));
                input->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                lastBoxText = box->text();
                box->accept();
            }
        });
        answerer.start(10);
        trigger("actRename");
        // Stopped as soon as the action returns, so it answers nothing later.
        answerer.stop();
        QVERIFY2(lastBoxText.startsWith(QStringLiteral("Nome inválido: o nome \"Cliente\"")), qPrintable(lastBoxText));
        // The refused rename leaves the layout unchanged.
        QCOMPARE(xml(), before);
    }

    void namesExpressionsCannotMentionAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Accepted names start with a letter and go on with letters, digits or _; accented letters
        // count as letters.
        QTest::newRow("letters, digits, _") << "Total_2" << true;
        QTest::newRow("accented") << "Preço" << true;
        QTest::newRow("space") << "Total geral" << false;
        QTest::newRow("digit first") << "2Total" << false;
        QTest::newRow("dot") << "Total.Geral" << false;
        QTest::newRow("quote") << "Total'" << false;
    }

    void namesExpressionsCannotMentionAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        document()->select(QStringLiteral("MasterData1"));
        const QByteArray before = xml();
        answerNextBox();
        setProperty(QStringLiteral("name"), name);
        // lastBoxText is empty exactly when the name is accepted, since no box came up to fill it.
        QCOMPARE(lastBoxText.isEmpty(), accepted);
        QCOMPARE(document()->layout().findBand(name) != nullptr, accepted);
        if (accepted) {
            // An accepted name is carried into the count expression that mentioned the band.
            QVERIFY(xml().contains(QStringLiteral("[COUNT(%1)]").arg(name).toUtf8()));
        } else {
            QVERIFY2(lastBoxText.contains(QStringLiteral("deve começar por uma letra")), qPrintable(lastBoxText));
            QCOMPARE(xml(), before);
        }
    }

    void addDuplicateAndDeleteObjectsAndBands()
    {
        QTreeWidget *tree = m_designer->structure();
        // Making the tree item current selects the band, and addObject puts the new object into
        // it.
        tree->setCurrentItem(findItem(tree, QStringLiteral("MasterData1")));
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("MasterData1"));
        m_designer->addObject(ObjectKind::Text);
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("Memo1"));
        QVERIFY(findItem(tree, QStringLiteral("Memo1")));
        QCOMPARE(object(QStringLiteral("Memo1")).font.family, QStringLiteral("Arial"));
        // 13 pixels at 96 per inch is 13 × 72 / 96 = 9.75 points.
        QCOMPARE(object(QStringLiteral("Memo1")).font.size, 9.75);  // 13 pixels
        // The copy is placed at (2, 2), offset from Memo1.
        m_designer->duplicateSelection();
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("Memo2"));
        QCOMPARE(object(QStringLiteral("Memo2")).geometry.topLeft(), QPointF(2, 2));
        // MasterData1 counts Memo1 and Memo2 among its six objects until Memo2 is deleted.
        QCOMPARE(m_designer->document()->layout().findBand(QStringLiteral("MasterData1"))->objects.size(), 6);
        m_designer->deleteSelection();
        QVERIFY(!m_designer->document()->layout().findObject(QStringLiteral("Memo2")));
        QVERIFY(!findItem(tree, QStringLiteral("Memo2")));

        m_designer->addBand(BandType::ColumnHeader);
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("ColumnHeader1"));
        m_designer->document()->select(QStringLiteral("DetailData1"));
        // Memo2 is free again after the delete, so the two copied objects are named Memo2 and
        // Memo3.
        m_designer->duplicateSelection();
        const Band *copy = m_designer->document()->layout().findBand(QStringLiteral("DetailData2"));
        QVERIFY(copy);
        QCOMPARE(copy->objects.size(), 2);
        QCOMPARE(copy->objects[0].name, QStringLiteral("Memo2"));
        QCOMPARE(copy->objects[1].name, QStringLiteral("Memo3"));
        // the result still reads back: names stayed unique
        QVERIFY(!LayoutWriter::write(m_designer->document()->layout()).isEmpty());
        Report check;
        check.load(LayoutWriter::write(m_designer->document()->layout()));
        auto *undo = m_designer->findChild<QAction *>(QStringLiteral("actUndo"));
        // Five steps: object added, duplicated, deleted, band added, band duplicated; undoing them
        // all leaves the document unmodified.
        for (int i = 0; i < 5; ++i)
            undo->trigger();
        QVERIFY(!m_designer->document()->isModified());
    }

    void barcodeTypesArePickedFromTheList()
    {
        m_designer->document()->select(QStringLiteral("ReportSummary1"));
        auto *button = m_designer->findChild<QToolButton *>(QStringLiteral("btAddObject"));
        // The barcode entry of the insert menu adds the object to the selected band and selects
        // it.
        for (QAction *a : button->menu()->actions())
            if (a->text() == QStringLiteral("Código de barras"))
                a->trigger();
        const QString name = document()->selection();
        QCOMPARE(object(name).kind, ObjectKind::Barcode);
        auto *types = m_designer->properties()->findChild<QComboBox *>(QStringLiteral("barcodeTypes"));
        QVERIFY(types);
        QCOMPARE(types->currentText(), QStringLiteral("code128"));
        for (const char *type : {"ean13", "qr", "datamatrix", "pdf417"})
            QVERIFY2(types->findText(QLatin1String(type)) >= 0, type);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_End);  // the last one: PDF417
        QCOMPARE(object(name).barcodeType, QStringLiteral("pdf417"));
        QCOMPARE(m_designer->properties()->findChild<QComboBox *>(QStringLiteral("barcodeTypes"))->currentText(),
                 QStringLiteral("pdf417"));
        // a type typed in by hand is checked against the same list
        answerNextBox();
        // A type typed by hand is checked against the same list; the message quotes the value and
        // lists the known types, and pdf417 stays.
        setProperty(QStringLiteral("barcodeType"), QStringLiteral("aztec"));
        QVERIFY2(lastBoxText.contains(QStringLiteral("desconhecido \"aztec\"")) && lastBoxText.contains(QStringLiteral("datamatrix")),
                 qPrintable(lastBoxText));
        QCOMPARE(object(name).barcodeType, QStringLiteral("pdf417"));
    }

    void styleRulesAreEditedInTheirDialog()
    {
        document()->select(QStringLiteral("Titulo"));
        PropertyEditor *editor = m_designer->properties();
        const int row = editor->rowOf(QStringLiteral("(regras)"));
        QVERIFY(row >= 0);
        QCOMPARE(editor->item(row, 1)->text(), QStringLiteral("nenhuma"));
        // A double-click on the value cell opens the dialog as a child of the editor.
        emit editor->cellDoubleClicked(row, 1);
        auto *dialog = editor->findChild<StyleRulesDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->findChild<QPushButton *>(QStringLiteral("btIncluirRegra"))->click();
        QTableWidget *table = dialog->table();
        QCOMPARE(table->rowCount(), 1);
        // Finds a column by its header text, or -1.
        const auto column = [table](const char *attribute) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (table->horizontalHeaderItem(c)->text() == QLatin1String(attribute))
                    return c;
            return -1;
        };
        table->item(0, column("condition"))->setText(QStringLiteral("Page > 1"));
        table->item(0, column("color"))->setText(QStringLiteral("#ff0000"));
        // talvez is no boolean, so Ok must refuse this row.
        table->item(0, column("bold"))->setText(QStringLiteral("talvez"));
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // a value the layout would refuse keeps the dialog open and the object as it was
        answerNextBox();
        ok->click();
        // The message names the rule by its 1-based number and the column.
        QVERIFY2(lastBoxText.contains(QStringLiteral("regra 1, bold")), qPrintable(lastBoxText));
        QVERIFY(dialog->isVisible());
        QVERIFY(object(QStringLiteral("Titulo")).rules.isEmpty());
        table->item(0, column("bold"))->setText(QStringLiteral("false"));
        ok->click();
        QCOMPARE(object(QStringLiteral("Titulo")).rules.size(), 1);
        const StyleRule &rule = object(QStringLiteral("Titulo")).rules[0];
        QCOMPARE(rule.condition, QStringLiteral("Page > 1"));
        QCOMPARE(rule.color, QColor(Qt::red));
        // italic, never typed in, stays unset while bold holds an explicit false.
        QCOMPARE(rule.bold, std::optional<bool>(false));
        QVERIFY(!rule.italic.has_value());
        QCOMPARE(editor->item(editor->rowOf(QStringLiteral("(regras)")), 1)->text(), QStringLiteral("1 regra(s)"));
        // The > of the condition is escaped in the XML.
        QVERIFY(xml().contains("<rule condition=\"Page &gt; 1\""));
        trigger("actUndo");
        QVERIFY(object(QStringLiteral("Titulo")).rules.isEmpty());
    }

    void aCrossTabIsInsertedFilledInAndPrinted()
    {
        m_designer->document()->select(QStringLiteral("ReportSummary1"));
        auto *button = m_designer->findChild<QToolButton *>(QStringLiteral("btAddObject"));
        QAction *insert = nullptr;
        for (QAction *a : button->menu()->actions())
            if (a->text() == QStringLiteral("Tabela cruzada"))
                insert = a;
        QVERIFY(insert);
        insert->trigger();
        // The first cross-tab inserted is named Cross1.
        QCOMPARE(document()->selection(), QStringLiteral("Cross1"));
        QCOMPARE(object(QStringLiteral("Cross1")).kind, ObjectKind::CrossTab);
        // its own properties are listed for it alone, and checked as they are typed
        QVERIFY(m_designer->properties()->rowOf(QStringLiteral("rowFields")) >= 0);
        answerNextBox();
        setProperty(QStringLiteral("aggregates"), QStringLiteral("soma"));
        // An unknown aggregate is refused and the list keeps its default, sum.
        QVERIFY(lastBoxText.contains(QStringLiteral("total desconhecido \"soma\"")));
        QCOMPARE(object(QStringLiteral("Cross1")).crossTab.aggregates, QStringList{QStringLiteral("sum")});
        setProperty(QStringLiteral("dataset"), QStringLiteral("frxDBDataset1"));
        setProperty(QStringLiteral("rowFields"), QStringLiteral("UF"));
        setProperty(QStringLiteral("columnFields"), QStringLiteral("DATA"));
        setProperty(QStringLiteral("cellFields"), QStringLiteral("VALOR"));
        setProperty(QStringLiteral("aggregates"), QStringLiteral("max"));
        m_designer->findChild<QAction *>(QStringLiteral("actLivePreview"))->trigger();
        ReportPreview *live = m_designer->livePreview();
        // the largest order of all, in the grand total corner
        QTRY_VERIFY(live->report() && live->find(QStringLiteral("2750,25")));
        m_designer->document()->select(QStringLiteral("PageHeader1"));
        // Cross-tab properties disappear when another kind of item is selected.
        QCOMPARE(m_designer->properties()->rowOf(QStringLiteral("rowFields")), -1);

        QByteArray saved;
        m_designer->setSaveHandler([&](Report &report) {
            saved = report.save();
            return true;
        });
        trigger("actSave");
        QVERIFY2(saved.contains("<crosstab name=\"Cross1\""), saved.constData());
        // The saved layout carries the four edited attributes in this order.
        QVERIFY(saved.contains("rowFields=\"UF\" columnFields=\"DATA\" cellFields=\"VALOR\" aggregates=\"max\""));
    }

    // Deleting a band others name lists them and asks first; "No" keeps it.
    void deletingABandOthersNameAsksFirst_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("master of a detail, in totals")
            << "MasterData1" << QStringList{"DetailData1 (master)", "TotalEstado (expressão)", "TotalGeral (expressão)"};
        QTest::newRow("group of a footer") << "GroupHeader1" << QStringList{"GroupFooter1 (group)"};
    }

    void deletingABandOthersNameAsksFirst()
    {
        QFETCH(QString, band);
        QFETCH(QStringList, named);
        QString question;
        QObject answering;  // no answer is left pending after the test
        // Arms a zero-delay timer that reads the question and clicks the given button; question is
        // cleared first, so a deletion that asks nothing leaves it empty.
        const auto answer = [&](QMessageBox::StandardButton button) {
            question.clear();
            QTimer::singleShot(0, &answering, [&question, button] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    question = box->text();
                    box->button(button)->click();
                }
            });
        };
        document()->select(band);
        // No keeps the band.
        answer(QMessageBox::No);
        m_designer->deleteSelection();
        QVERIFY(document()->layout().findBand(band));
        for (const QString &n : named)
            QVERIFY2(question.contains(n), qPrintable(question));
        answer(QMessageBox::Yes);
        m_designer->deleteSelection();
        QVERIFY(!document()->layout().findBand(band));
        // a band nobody names goes without a question
        m_designer->addBand(BandType::ColumnHeader);
        answer(QMessageBox::Yes);
        m_designer->deleteSelection();
        QVERIFY(!document()->layout().findBand(QStringLiteral("ColumnHeader1")));
        // The timer armed for it found no message box, so question stays as answer() left it.
        QVERIFY(question.isEmpty());
    }

    void addingAnObjectWithoutABandWarns()
    {
        m_designer->document()->select(QString());
        answerNextBox();
        m_designer->addObject(ObjectKind::Line);
        QCOMPARE(lastBoxText, QStringLiteral("Selecione a banda que receberá o objeto."));
        QVERIFY(!m_designer->document()->isModified());
    }

    void livePreviewFollowsTheChanges()
    {
        m_designer->findChild<QAction *>(QStringLiteral("actLivePreview"))->trigger();
        ReportPreview *live = m_designer->livePreview();
        // The preview is rebuilt after each change, so these checks poll with QTRY_VERIFY.
        QTRY_VERIFY(live->report() && live->pageCount() == 1);
        QVERIFY(live->find(QStringLiteral("Pedidos por estado")));
        // A change applied to the layout reaches the open preview.
        m_designer->document()->apply(QStringLiteral("texto"), [](Layout &layout) {
            layout.findObject(QStringLiteral("Titulo"))->text = QStringLiteral("Vendas do mês");
        });
        QTRY_VERIFY(live->report() && live->find(QStringLiteral("Vendas do mês")));
        // a broken expression is told in the dock's title, the previous pages stay away
        m_designer->document()->apply(QStringLiteral("erro"), [](Layout &layout) {
            layout.findObject(QStringLiteral("Titulo"))->text = QStringLiteral("[naoExiste]");
        });
        QTRY_VERIFY(m_designer->livePreviewDock()->windowTitle().contains(QStringLiteral("naoExiste is not defined")));
        // The failed preparation leaves no report in the preview.
        QVERIFY(!live->report());
    }

    void expressionEditorListsWhatExpressionsUse()
    {
        rpt::Report &report = m_case->report();
        // A variable added to the report's layout before the editor is built appears under
        // Variáveis.
        report.layout().variables.append({QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Pedidos'")});
        // The editor starts with the text Total: .
        ExpressionEditor editor(report.layout(), report.dataSources(), report.functions(), QStringLiteral("Total: "));
        QTreeWidget *tree = editor.catalogue();
        QTreeWidgetItem *variable = findItem(tree, QStringLiteral("TITULO_RELATORIO"));
        QVERIFY(variable);
        QCOMPARE(variable->parent()->text(0), QStringLiteral("Variáveis"));
        QTreeWidgetItem *field = findItem(tree, QStringLiteral("CLIENTE"));
        QVERIFY(field);
        QCOMPARE(field->parent()->text(0), QStringLiteral("frxDBDataset1"));
        QTreeWidgetItem *function = findItem(tree, QStringLiteral("SubstituiCaracterString"));
        QVERIFY(function);
        QCOMPARE(function->parent()->text(0), QStringLiteral("ZPX - Funções"));
        tree->setCurrentItem(function);
        QVERIFY(editor.findChild<QLabel *>(QStringLiteral("description"))->text().contains(
            QStringLiteral("Substitui um caractere por outro caractere dentro da String")));
        // Inserts at the cursor: moved to the end, the double-clicked field lands after the
        // starting text.
        editor.editor()->moveCursor(QTextCursor::End);
        emit tree->itemDoubleClicked(field, 0);
        // A field is written in brackets as dataset."FIELD".
        QCOMPARE(editor.text(), QStringLiteral("Total: [frxDBDataset1.\"CLIENTE\"]"));
        QVERIFY(findItem(tree, QStringLiteral("TotalPages")));
    }

    void shiftAndCtrlClicksSelectSeveralThatMoveTogether()
    {
        DesignCanvas *canvas = m_designer->canvas();
        // A plain click selects Id alone, Shift adds Cliente, and the two Ctrl-clicks on Data put
        // it in and take it out again.
        click(canvas, canvas->objectRect(QStringLiteral("Id")).center());
        click(canvas, canvas->objectRect(QStringLiteral("Cliente")).center(), Qt::ShiftModifier);
        click(canvas, canvas->objectRect(QStringLiteral("Data")).center(), Qt::ControlModifier);
        click(canvas, canvas->objectRect(QStringLiteral("Data")).center(), Qt::ControlModifier); // out again
        QCOMPARE(document()->selectedNames(), QStringList({QStringLiteral("Id"), QStringLiteral("Cliente")}));
        QCOMPARE(m_designer->structure()->selectedItems().size(), 2);
        // Ctrl+click in the tree adds too
        QTreeWidget *tree = m_designer->structure();
        // Ctrl-click in the tree adds Valor and makes it the current item, which selection()
        // reports.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          tree->visualItemRect(findItem(tree, QStringLiteral("Valor"))).center());
        QCOMPARE(document()->selection(), QStringLiteral("Valor"));
        QCOMPARE(document()->selectedNames().size(), 3);
        // A Ctrl-click on the canvas takes Valor out again, leaving two.
        click(canvas, canvas->objectRect(QStringLiteral("Valor")).center(), Qt::ControlModifier);
        const QByteArray before = xml();

        const QRect r = canvas->objectRect(QStringLiteral("Cliente"));
        // Dragging one member moves every selected object 5 mm: Id from 0 to 5 and Cliente from 20
        // to 25, in a single step.
        drag(canvas, r.center(), r.center() + QPoint(int(5 * canvas->pixelsPerMm()), 0));
        QCOMPARE(object(QStringLiteral("Id")).geometry, QRectF(5, 0, 15, 5));
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(25, 0, 70, 5));
        QCOMPARE(document()->undoStack()->count(), 1);
        QCOMPARE(document()->selectedNames().size(), 2);

        // arrows move the selection, one step per key
        QTest::keyClick(canvas, Qt::Key_Down);
        QCOMPARE(object(QStringLiteral("Id")).geometry.top(), 1.0);
        QCOMPARE(object(QStringLiteral("Cliente")).geometry.top(), 1.0);
        QCOMPARE(document()->undoStack()->count(), 2);

        // Two undos take back both the drag and the key step.
        trigger("actUndo");
        trigger("actUndo");
        QCOMPARE(xml(), before);
        trigger("actRedo");
        QCOMPARE(object(QStringLiteral("Id")).geometry, QRectF(5, 0, 15, 5));
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(25, 0, 70, 5));
    }

    void escapeDropsADrag()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const QRect r = canvas->objectRect(QStringLiteral("Cliente"));
        QTest::mousePress(canvas, Qt::LeftButton, {}, r.center());
        // Pressed and moved with no release: the drag is still in progress.
        QMouseEvent move(QEvent::MouseMove, r.center() + QPoint(40, 0), canvas->mapToGlobal(QPoint()), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        QVERIFY(canvas->objectRect(QStringLiteral("Cliente")).left() > r.left() + 30); // shown where it is dragged
        // Escape drops the drag, so the release that follows stores nothing and the undo stack
        // stays empty.
        QTest::keyClick(canvas, Qt::Key_Escape);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, r.center() + QPoint(40, 0));
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(20, 0, 70, 5));
        QCOMPARE(canvas->objectRect(QStringLiteral("Cliente")), r);
        QCOMPARE(document()->undoStack()->count(), 0);
    }

    void theRubberBandSelectsWhatItTouches()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const double px = canvas->pixelsPerMm();
        const QRect master = canvas->bandRect(QStringLiteral("MasterData1"));
        const QRect detail = canvas->bandRect(QStringLiteral("DetailData1"));
        // from the gap between Data and Valor down to the detail band, left past Data
        drag(canvas, QPoint(int(130 * px), master.top() + 2), QPoint(int(92 * px), detail.top() + int(2 * px)));
        QCOMPARE(document()->selectedNames(), QStringList({QStringLiteral("Data"), QStringLiteral("Qtde")}));
        // with Shift it adds to the selection
        QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(int(17 * px), master.top() + 2));
        QMouseEvent move(QEvent::MouseMove, QPoint(int(10 * px), master.top() + 4), canvas->mapToGlobal(QPoint()), Qt::NoButton,
                         Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(int(10 * px), master.top() + 4));
        QCOMPARE(document()->selectedNames(), QStringList({QStringLiteral("Data"), QStringLiteral("Qtde"), QStringLiteral("Id")}));

        const QByteArray before = xml();
        // Deleting three objects is a single step.
        trigger("actDelete");
        for (const char *name : {"Data", "Qtde", "Id"})
            QVERIFY(!xml().contains(QByteArray("name=\"") + name + '"'));
        QCOMPARE(document()->undoStack()->count(), 1);
        trigger("actUndo");
        QCOMPARE(xml(), before);

        // a click on empty space selects the band alone
        click(canvas, QPoint(int(130 * px), master.top() + 2));
        // The click was at the first rubber band's start, between Data and Valor, where no object
        // lies.
        QCOMPARE(document()->selectedNames(), QStringList{QStringLiteral("MasterData1")});

        // Select all takes the page's 11 objects and none of its bands.
        trigger("actSelectAll");
        QCOMPARE(document()->selectedNames().size(), 11);
        QVERIFY(!document()->isSelected(QStringLiteral("MasterData1")));
        trigger("actDelete");
        for (const Band &band : document()->layout().pages[0].bands)
            QVERIFY(band.objects.isEmpty());
        trigger("actUndo");
        QCOMPARE(xml(), before);
    }

    void renamingABandKeepsTheBandsThatNameIt_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("referring");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("master of a detail") << "MasterData1" << "DetailData1" << "master";
        QTest::newRow("group of a footer") << "GroupHeader1" << "GroupFooter1" << "group";
    }

    void renamingABandKeepsTheBandsThatNameIt()
    {
        QFETCH(QString, band);
        QFETCH(QString, referring);
        QFETCH(QString, attribute);
        document()->select(band);
        // Renaming through the property editor also rewrites the master or group attribute of the
        // band that points at it.
        setProperty(QStringLiteral("name"), QStringLiteral("Renomeada"));
        QCOMPARE(document()->selection(), QStringLiteral("Renomeada"));
        QVERIFY(!document()->layout().findBand(band));
        document()->select(referring);
        QCOMPARE(propertyValue(attribute), QStringLiteral("Renomeada"));
        QVERIFY(xml().contains(QStringLiteral("%1=\"Renomeada\"").arg(attribute).toUtf8()));
        trigger("actUndo");
        QVERIFY(document()->layout().findBand(band));
        // undoing selects the band again, under its old name
        QCOMPARE(document()->selection(), band);
        document()->select(referring);
        // After undo the referring band names the old band again.
        QCOMPARE(propertyValue(attribute), band);
    }

    // Each row puts an expression somewhere, renames a band or an object by
    // the property editor and reads the expression back.
    void renamingFollowsInExpressions_data()
    {
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString band = QStringLiteral("MasterData1");
        QTest::newRow("count") << band << "memo" << "[COUNT(MasterData1)] pedidos" << "[COUNT(Pedidos)] pedidos";
        QTest::newRow("total over a band") << band << "memo" << "[SUM(frxDBDataset1.\"VALOR\", MasterData1)]"
                                           << "[SUM(frxDBDataset1.\"VALOR\", Pedidos)]";
        // In memo text only bracketed parts are expressions; the same name outside them stays.
        QTest::newRow("literal text stays") << band << "memo" << "MasterData1: [ COUNT( MasterData1 ) ]" << "MasterData1: [ COUNT( Pedidos ) ]";
        // String literals in all three quote styles are left as they are.
        QTest::newRow("inside quotes") << band << "memo" << "[COUNT(MasterData1) + ' MasterData1' + \"MasterData1\" + `MasterData1`]"
                                       << "[COUNT(Pedidos) + ' MasterData1' + \"MasterData1\" + `MasterData1`]";
        // A backslash-escaped quote does not end the string early, so the name inside it stays.
        QTest::newRow("escaped quote") << band << "visible" << "'it\\'s MasterData1' != COUNT(MasterData1)"
                                       << "'it\\'s MasterData1' != COUNT(Pedidos)";
        // Only whole identifiers match: longer names containing MasterData1 are untouched.
        QTest::newRow("longer names") << band << "memo" << "[COUNT(MasterData10) + COUNT(MyMasterData1) + MasterData1_x]"
                                      << "[COUNT(MasterData10) + COUNT(MyMasterData1) + MasterData1_x]";
        // A name after a dot is a member of something else and stays.
        QTest::newRow("member after a dot") << band << "memo" << "[frxDBDataset1.MasterData1 + COUNT(MasterData1)]"
                                            << "[frxDBDataset1.MasterData1 + COUNT(Pedidos)]";
        QTest::newRow("object visibility") << band << "visible" << "COUNT(MasterData1) > 0" << "COUNT(Pedidos) > 0";
        QTest::newRow("style rule") << band << "rule" << "COUNT(MasterData1) > 9" << "COUNT(Pedidos) > 9";
        QTest::newRow("group condition") << band << "condition" << "COUNT(MasterData1) % 2" << "COUNT(Pedidos) % 2";
        QTest::newRow("band visibility") << band << "bandVisible" << "COUNT(MasterData1)>1" << "COUNT(Pedidos)>1";
        QTest::newRow("variable") << band << "variable" << "COUNT(MasterData1)" << "COUNT(Pedidos)";
        // In the script, line and block comments and string literals keep the old name.
        QTest::newRow("script, comments untouched")
            << band << "script" << "function n() { return MasterData1; } // don't MasterData1\n/* MasterData1 */ var s = 'MasterData1';"
            << "function n() { return Pedidos; } // don't MasterData1\n/* MasterData1 */ var s = 'MasterData1';";
        // Renaming the object Valor changes Valor and Valor.text but not the plain word Valor
        // outside brackets nor Valor2.
        QTest::newRow("object in a memo") << "Valor" << "memo" << "[Valor.text] Valor [Valor2]" << "[Pedidos.text] Valor [Valor2]";
        QTest::newRow("object in the script") << "Valor" << "script" << "function v() { return Valor.text + \"Valor\"; }"
                                              << "function v() { return Pedidos.text + \"Valor\"; }";
    }

    void renamingFollowsInExpressions()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, place);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Returns a reference to the string each row puts its expression in, so the same function
        // writes it inside apply and reads it from a copy of the layout.
        const auto text = [place](Layout &layout) -> QString & {
            if (place == QLatin1String("rule")) {
                QList<StyleRule> &rules = layout.findObject(QStringLiteral("TotalGeral"))->rules;
                if (rules.isEmpty())
                    rules.append(StyleRule{});
                return rules.first().condition;
            }
            if (place == QLatin1String("visible"))
                return layout.findObject(QStringLiteral("TotalGeral"))->visible;
            if (place == QLatin1String("condition"))
                return layout.findBand(QStringLiteral("GroupHeader1"))->condition;
            if (place == QLatin1String("bandVisible"))
                return layout.findBand(QStringLiteral("DetailData1"))->visible;
            if (place == QLatin1String("variable"))
                return layout.variables.first().expression;
            if (place == QLatin1String("script"))
                return layout.script;
            return layout.findObject(QStringLiteral("TotalGeral"))->text;
        };
        document()->apply(QStringLiteral("preparar"), [&](Layout &layout) {
            // Appending QUANTOS makes sure variables.first() exists for the variable row.
            layout.variables.append({QStringLiteral("QUANTOS"), QString()});
            text(layout) = before;
        });
        const QByteArray original = xml();
        document()->select(renamed);
        setProperty(QStringLiteral("name"), QStringLiteral("Pedidos"));
        QCOMPARE(document()->selection(), QStringLiteral("Pedidos"));
        // A copy, because text needs a non-const layout; it is taken again after redo.
        Layout renamedLayout = document()->layout();
        QCOMPARE(text(renamedLayout), after);
        trigger("actUndo");
        QCOMPARE(xml(), original);
        trigger("actRedo");
        QCOMPARE(text(renamedLayout = document()->layout()), after);
    }

    // The whole report, with its totals over the band and the detail's master,
    // prints as before after the band is renamed.
    void aRenamedBandPrintsTheSame()
    {
        // The case's report printed to text before any edit, as the output to match.
        const QString expected = TextExport::toText(m_case->report().prepare());
        QVERIFY(expected.contains(QStringLiteral("pedidos")));
        document()->select(QStringLiteral("MasterData1"));
        setProperty(QStringLiteral("name"), QStringLiteral("Pedidos"));
        QVERIFY(xml().contains("[COUNT(Pedidos)]"));
        QVERIFY(xml().contains("master=\"Pedidos\""));
        // The comparison below prepares the case's report again after the designer's save.
        QVERIFY(m_designer->save());
        QCOMPARE(TextExport::toText(m_case->report().prepare()), expected);
    }

    void columnsAreShownAsGuides_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("band");
        QTest::addColumn<int>("bandColumns"); // set on the band first; 0 = as stored
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("step");  // mm from one column to the next
        QTest::addColumn<double>("width"); // mm
        // Three 60 mm columns 65 mm apart, so 5 mm between columns.
        QTest::newRow("page columns: column header") << "columns" << "ColumnHeader1" << 0 << 3 << 65.0 << 60.0;
        QTest::newRow("page columns: data band") << "columns" << "MasterData1" << 0 << 3 << 65.0 << 60.0;
        QTest::newRow("page columns: the title spans the page") << "columns" << "ReportTitle1" << 0 << 0 << 0.0 << 0.0;
        // Two band columns inside a 60 mm page column, 30 mm each with no gap.
        QTest::newRow("band columns inside a page column") << "columns" << "MasterData1" << 2 << 2 << 30.0 << 30.0;
        QTest::newRow("band columns") << "labels" << "MasterData1" << 0 << 3 << 65.0 << 60.0;
        QTest::newRow("band columns: other bands in one") << "labels" << "PageHeader1" << 0 << 0 << 0.0 << 0.0;
    }

    void columnsAreShownAsGuides()
    {
        QFETCH(QString, caseName);
        QFETCH(QString, band);
        QFETCH(int, bandColumns);
        QFETCH(int, count);
        QFETCH(double, step);
        QFETCH(double, width);
        open(caseName);
        if (bandColumns > 0)
            document()->apply(QStringLiteral("colunas"), [&](Layout &layout) { layout.findBand(band)->columns = bandColumns; });
        DesignCanvas *canvas = m_designer->canvas();
        const double s = canvas->pixelsPerMm();
        const QRect body = canvas->bandRect(band);
        QVERIFY(!body.isEmpty());
        const QList<QRect> columns = canvas->columnRects(band);
        QCOMPARE(columns.size(), count);
        for (int i = 0; i < count; ++i) {
            // Column i starts at i × step millimetres from the band's left, truncated to pixels;
            // at 4 px per mm, column 2 would start at int(2 × 65 × 4) = 520.
            QCOMPARE(columns[i].left(), int(i * step * s));
            // Rounding both edges may leave the width one pixel off.
            QVERIFY2(std::abs(columns[i].width() - width * s) <= 1, qPrintable(QString::number(columns[i].width())));
            // A guide covers the band's whole height.
            QCOMPARE(columns[i].top(), body.top());
            QCOMPARE(columns[i].height(), body.height());
        }
    }

    // Columns set in the property editor are drawn at once; undo takes them away.
    void editedColumnsAreDrawnAndUndone()
    {
        DesignCanvas *canvas = m_designer->canvas();
        // The colour the canvas draws column guides in, checked on a grabbed image.
        const QColor guide(60, 120, 220);
        const auto pixel = [canvas](QPoint at) { return canvas->grab().toImage().pixelColor(at); };
        // With nothing selected the editor shows the page's properties.
        document()->select(QString()); // the page's properties
        setProperty(QStringLiteral("columns"), QStringLiteral("2"));
        setProperty(QStringLiteral("columnGap"), QStringLiteral("20"));
        QVERIFY(xml().contains("columns=\"2\""));
        QVERIFY(xml().contains("columnGap=\"20\""));
        const QList<QRect> columns = canvas->columnRects(QStringLiteral("GroupHeader1"));
        QCOMPARE(columns.size(), 2);
        const QPoint secondColumn(columns[1].left(), columns[1].center().y());
        // With two columns and a 20 mm gap the second starts at 105 mm, so each column is 85 mm
        // wide.
        QCOMPARE(secondColumn.x(), int(105 * canvas->pixelsPerMm()));
        // Grabs the drawn canvas, so this checks the painted pixel at the column's left edge.
        QCOMPARE(pixel(secondColumn), guide);
        // the page header prints across the page: no guide drawn there
        QVERIFY(canvas->columnRects(QStringLiteral("PageHeader1")).isEmpty());
        const QPoint header(secondColumn.x(), canvas->bandRect(QStringLiteral("PageHeader1")).center().y());
        QVERIFY(pixel(header) != guide);
        // Two undos, one per property edit, remove the columns.
        trigger("actUndo");
        trigger("actUndo");
        QVERIFY(canvas->columnRects(QStringLiteral("GroupHeader1")).isEmpty());
        QVERIFY(pixel(secondColumn) != guide);
    }

    // An object placed past the bottom of its band grows the band, in the same
    // undo step; one that fits leaves the band as it was.
    void anObjectPastTheBottomGrowsItsBand_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("band");
        QTest::addColumn<double>("height");
        // Cliente, 5 mm tall at the band's top, dragged 3 mm down ends at 8, so the band grows to
        // 8.
        QTest::newRow("dragged down") << "drag" << "Cliente" << "MasterData1" << 8.0;
        // Titulo is 6 mm tall, so the band it lands in grows to 6.
        QTest::newRow("dropped on a shorter band") << "drop" << "Titulo" << "MasterData1" << 6.0;
        QTest::newRow("corner dragged") << "corner" << "Cliente" << "MasterData1" << 8.0;
        // Shift+Down adds 1 mm of height: 5 becomes 6.
        QTest::newRow("Shift+Down") << "keys" << "Cliente" << "MasterData1" << 6.0;
        QTest::newRow("band named in the properties") << "property band" << "Titulo" << "MasterData1" << 6.0;
        // A 12 mm height typed in grows the band to 12.
        QTest::newRow("height in the properties") << "property height" << "Cliente" << "MasterData1" << 12.0;
        // Titulo moved about 1 mm still ends within its 8 mm band, which keeps its height.
        QTest::newRow("fits: the band stays") << "nudge" << "Titulo" << "PageHeader1" << 8.0;
    }

    void anObjectPastTheBottomGrowsItsBand()
    {
        QFETCH(QString, how);
        QFETCH(QString, objectName);
        QFETCH(QString, band);
        QFETCH(double, height);
        DesignCanvas *canvas = m_designer->canvas();
        const QByteArray before = xml();
        const QRect r = canvas->objectRect(objectName);
        // 3 mm in pixels, rounded; a third of it nudges by about 1 mm.
        const int threeMm = qRound(3 * canvas->pixelsPerMm());
        // A grip inside the object near its top-left, away from the bottom-right resize corner.
        const QPoint grip = r.topLeft() + QPoint(10, 2);
        document()->select(objectName);
        // drop moves by the distance from the object's top to the target band's top, so it is let
        // go inside that band.
        if (how == QLatin1String("drag"))
            drag(canvas, grip, grip + QPoint(0, threeMm));
        else if (how == QLatin1String("nudge"))
            drag(canvas, grip, grip + QPoint(0, threeMm / 3));
        else if (how == QLatin1String("drop"))
            drag(canvas, grip, grip + QPoint(0, canvas->bandRect(band).top() - r.top()));
        else if (how == QLatin1String("corner"))
            drag(canvas, r.bottomRight(), r.bottomRight() + QPoint(0, threeMm));
        else if (how == QLatin1String("keys"))
            QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
        else if (how == QLatin1String("property band"))
            setProperty(QStringLiteral("(banda)"), band);
        else
            setProperty(QStringLiteral("height"), QStringLiteral("12"));
        QCOMPARE(bandInXml(xml(), objectName), band);
        QVERIFY(xml() != before);
        // Whatever the path, move and growth come back in one undo.
        QCOMPARE(document()->layout().findBand(band)->height, height);
        QVERIFY(object(objectName).geometry.bottom() <= height);
        trigger("actUndo");
        QCOMPARE(xml(), before);
    }

    // Dragging a band's bottom edge sets its height, in one undo step; it does
    // not go above the bottom of the band's objects.
    void draggingABandsBottomEdgeSetsItsHeight()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const double s = canvas->pixelsPerMm();
        const QString band = QStringLiteral("MasterData1");
        const auto height = [&] { return document()->layout().findBand(band)->height; };
        // between the objects Data and Valor, on the edge
        const QPoint edge(int(130 * s), canvas->bandRect(band).bottom() + 1);
        // Only the pixel just under the band is its edge; 5 px higher is inside the band.
        QCOMPARE(canvas->bandEdgeAt(edge), band);
        QVERIFY(canvas->bandEdgeAt(edge - QPoint(0, 5)).isEmpty());
        const QByteArray before = xml();
        const int steps = document()->undoStack()->count();
        drag(canvas, edge, edge + QPoint(0, qRound(7 * s)));
        // A 7 mm drag from a 5 mm band gives 12.
        QCOMPARE(height(), 12.0);
        QCOMPARE(document()->selection(), band);
        QCOMPARE(canvas->bandRect(band).height(), int(12 * s));
        QCOMPARE(document()->undoStack()->count(), steps + 1);
        const QPoint lowered(edge.x(), canvas->bandRect(band).bottom() + 1);
        // 10 mm up would leave 2 mm, less than the objects' height, so the band stops at 5.
        drag(canvas, lowered, lowered - QPoint(0, qRound(10 * s)));
        QCOMPARE(height(), 5.0); // the objects are 5 mm tall
        trigger("actUndo");
        QCOMPARE(height(), 12.0);
        trigger("actUndo");
        QCOMPARE(xml(), before);
        // Escape drops the drag
        QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
        QMouseEvent move(QEvent::MouseMove, edge + QPoint(0, 20), canvas->mapToGlobal(edge + QPoint(0, 20)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        // During the drag the canvas already shows the taller band.
        QVERIFY(canvas->bandRect(band).height() > int(5 * s) + 10);
        QTest::keyClick(canvas, Qt::Key_Escape);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, edge + QPoint(0, 20));
        QCOMPARE(xml(), before);
        QCOMPARE(canvas->bandRect(band).height(), int(5 * s));
    }

    // "Alinhar" in the context menu lines the selection up with its first item
    // in one undo step.
    void aligningLinesTheSelectionUpWithItsFirst_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRectF>("id");
        QTest::addColumn<double>("bandHeight");
        // Cliente, the first, at (20, 2) 70 x 7; Id at (0, 0) 15 x 5 in a band 5 mm tall
        QTest::newRow("left") << "Pela esquerda" << QRectF(20, 0, 15, 5) << 5.0;
        // Right edges match: 20 + 70 - 15 = 75.
        QTest::newRow("right") << "Pela direita" << QRectF(75, 0, 15, 5) << 5.0;
        // Id moved to top 2 ends at 7, so its band grows to 7.
        QTest::newRow("top: the band grows") << "Pelo topo" << QRectF(0, 2, 15, 5) << 7.0;
        // Cliente's bottom is 2 + 7 = 9, so Id goes to 9 - 5 = 4 and the band grows to 9.
        QTest::newRow("bottom") << "Pela base" << QRectF(0, 4, 15, 5) << 9.0;
        QTest::newRow("width") << "Mesma largura" << QRectF(0, 0, 70, 5) << 5.0;
        // A 7 mm tall Id reaches 7 and the band grows to match.
        QTest::newRow("height") << "Mesma altura" << QRectF(0, 0, 15, 7) << 7.0;
    }

    void aligningLinesTheSelectionUpWithItsFirst()
    {
        QFETCH(QString, caption);
        QFETCH(QRectF, id);
        QFETCH(double, bandHeight);
        document()->apply(QStringLiteral("preparar"), [](Layout &layout) {
            layout.findObject(QStringLiteral("Cliente"))->geometry = QRectF(20, 2, 70, 7);
            layout.findBand(QStringLiteral("MasterData1"))->height = 5; // Cliente hangs out
        });
        const QRectF titulo = object(QStringLiteral("Titulo")).geometry;
        const QByteArray before = xml();
        // Titulo, another band's, moves too; Estado is not selected
        document()->setSelection({QStringLiteral("Cliente"), QStringLiteral("Id"), QStringLiteral("Titulo")});
        // The menu is built for the current selection and owned here.
        std::unique_ptr<QMenu> menu(m_designer->contextMenu(m_designer.get()));
        auto *align = menu->findChild<QMenu *>(QStringLiteral("menuAlign"));
        QVERIFY(align && align->isEnabled());
        QAction *action = nullptr;
        for (QAction *a : align->actions())
            if (a->text() == caption)
                action = a;
        QVERIFY(action);
        action->trigger();
        QCOMPARE(object(QStringLiteral("Id")).geometry, id);
        // The first selected item is the reference and does not move; in the rows that keep 5.0,
        // the band stays shorter than Cliente, so only moved objects make it grow.
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(20, 2, 70, 7));
        QVERIFY(object(QStringLiteral("Titulo")).geometry != titulo);
        // Estado, not selected, keeps its place.
        QCOMPARE(object(QStringLiteral("Estado")).geometry, QRectF(0, 0, 100, 5));
        QCOMPARE(document()->layout().findBand(QStringLiteral("MasterData1"))->height, bandHeight);
        trigger("actUndo");
        QCOMPARE(xml(), before);
        // one item alone has nothing to line up with
        document()->select(QStringLiteral("Id"));
        menu.reset(m_designer->contextMenu(m_designer.get()));
        QVERIFY(!menu->findChild<QMenu *>(QStringLiteral("menuAlign"))->isEnabled());
    }

    void aligningDialogControls()
    {
        trigger("actAddDialog");
        m_designer->addControl(QStringLiteral("listbox")); // at (8, 8) 150 x 120
        m_designer->addControl(QStringLiteral("button"));  // at (16, 16) 75 x 25
        document()->apply(QStringLiteral("sem tamanho"), [](Layout &layout) {
            // Button1 is stored with no size; alignment uses its designed 75 × 25 and keeps the
            // stored size at 0 × 0.
            layout.dialogs[0].controls[1].geometry = QRect(40, 16, 0, 0); // designed at 75 x 25
        });
        document()->setSelection({QStringLiteral("ListBox1"), QStringLiteral("Button1")});
        m_designer->alignSelection(designer::Alignment::Right);
        // ListBox1's right edge is 8 + 150 = 158, so a button 75 wide starts at 83.
        QCOMPARE(control(QStringLiteral("Button1")).geometry, QRect(83, 16, 0, 0));
        m_designer->alignSelection(designer::Alignment::SameWidth);
        // Same width writes 150, together with the designed height 25.
        QCOMPARE(control(QStringLiteral("Button1")).geometry, QRect(83, 16, 150, 25));
        trigger("actUndo");
        trigger("actUndo");
        QCOMPARE(control(QStringLiteral("Button1")).geometry, QRect(40, 16, 0, 0));
    }

    // Redoing an insertion brings what it added into view again, as the
    // insertion did.
    void redoingAnInsertionShowsIt_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dialog");
        QTest::newRow("dialog page") << "dialog" << "DialogPage1" << 0 << 0;
        QTest::newRow("report page") << "page" << "" << 1 << -1;
        QTest::newRow("object") << "object" << "Memo1" << 0 << -1;
        QTest::newRow("band") << "band" << "MasterData2" << 0 << -1;
        QTest::newRow("copies") << "duplicate" << "Memo1" << 0 << -1;
    }

    void redoingAnInsertionShowsIt()
    {
        QFETCH(QString, what);
        QFETCH(QString, selected);
        QFETCH(int, page);
        QFETCH(int, dialog);
        // the dialog page (not the one added) holding the selection when redoing
        trigger("actAddDialog");
        // A dialog page holding Button1 is set up first, so the selection can move onto it between
        // undo and redo.
        const QString elsewhere = QStringLiteral("Button1");
        m_designer->addControl(QStringLiteral("button"));
        document()->markSaved();
        const int steps = document()->undoStack()->count();
        // With GroupHeader1 selected the report page is shown, and objects and bands are inserted
        // there.
        document()->select(QStringLiteral("GroupHeader1"));
        if (what == QLatin1String("dialog"))
            trigger("actAddDialog");
        else if (what == QLatin1String("page"))
            trigger("actAddPage");
        else if (what == QLatin1String("object"))
            m_designer->addObject(ObjectKind::Text);
        else if (what == QLatin1String("band"))
            m_designer->addBand(BandType::MasterData);
        else {
            document()->select(QStringLiteral("Estado"));
            trigger("actDuplicate");
        }
        QCOMPARE(document()->undoStack()->count(), steps + 1);
        // What the insertion showed: selection, page and dialog.
        const QString shown = QStringLiteral("%1 %2 %3").arg(document()->selection()).arg(document()->currentPage()).arg(document()->currentDialog());
        trigger("actUndo");
        // Selecting Button1 switches the view to dialog 0 before the redo.
        document()->select(elsewhere);
        QCOMPARE(document()->currentDialog(), 0);
        trigger("actRedo");
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(document()->selection()).arg(document()->currentPage()).arg(document()->currentDialog()), shown);
        // DialogPage1 exists, so a new dialog page is DialogPage2 at index 1.
        QCOMPARE(document()->selection(), what == QLatin1String("dialog") ? QStringLiteral("DialogPage2") : selected);
        QCOMPARE(document()->currentPage(), page);
        QCOMPARE(document()->currentDialog(), what == QLatin1String("dialog") ? 1 : dialog);
        QCOMPARE(m_designer->dialogCanvas()->isVisible(), document()->currentDialog() >= 0);
    }

    void duplicatingCopiesTheWholeSelectionInOneStep()
    {
        document()->setSelection({QStringLiteral("Id"), QStringLiteral("Produto")});
        const QByteArray before = xml();
        trigger("actDuplicate");
        // Each copy stays in its original's band, Memo1 with Id in MasterData1 and Memo2 with
        // Produto in DetailData1, placed 2 mm right and down.
        QCOMPARE(document()->selectedNames(), QStringList({QStringLiteral("Memo1"), QStringLiteral("Memo2")}));
        QCOMPARE(object(QStringLiteral("Memo1")).geometry, QRectF(2, 2, 15, 5));
        QCOMPARE(object(QStringLiteral("Memo2")).text, object(QStringLiteral("Produto")).text);
        QCOMPARE(bandInXml(xml(), QStringLiteral("Memo1")), QStringLiteral("MasterData1"));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Memo2")), QStringLiteral("DetailData1"));
        QCOMPARE(document()->undoStack()->count(), 1);
        trigger("actUndo");
        QCOMPARE(xml(), before);
        // Undo leaves nothing selected, since the copies no longer exist.
        QVERIFY(document()->selectedNames().isEmpty());
    }

    void thePropertyEditorShowsAndSetsSharedValues()
    {
        document()->setSelection({QStringLiteral("Cliente"), QStringLiteral("Data")});
        QCOMPARE(propertyValue(QStringLiteral("height")), QStringLiteral("5"));
        QCOMPARE(propertyValue(QStringLiteral("left")), QString()); // 20 and 95: differ
        PropertyEditor *editor = m_designer->properties();
        // With several selected, the name cell cannot be edited.
        QVERIFY(!(editor->item(editor->rowOf(QStringLiteral("name")), 1)->flags() & Qt::ItemIsEditable));
        // A value set with several selected goes to all of them in one step; Valor, not selected,
        // stays at 140.
        setProperty(QStringLiteral("left"), QStringLiteral("40"));
        QCOMPARE(object(QStringLiteral("Cliente")).geometry.left(), 40.0);
        QCOMPARE(object(QStringLiteral("Data")).geometry.left(), 40.0);
        QCOMPARE(object(QStringLiteral("Valor")).geometry.left(), 140.0);
        QCOMPARE(propertyValue(QStringLiteral("left")), QStringLiteral("40"));
        QCOMPARE(document()->undoStack()->count(), 1);
        trigger("actUndo");
        QCOMPARE(object(QStringLiteral("Data")).geometry.left(), 95.0);
    }

    void draggingObjectsOntoAnotherBandMovesThemThere()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const double px = canvas->pixelsPerMm();
        const QByteArray before = xml();
        const QRect r = canvas->objectRect(QStringLiteral("Cliente"));
        const QRect detail = canvas->bandRect(QStringLiteral("DetailData1"));
        // let go 1 mm below the detail band's top, at the object's own height
        drag(canvas, QPoint(r.center().x(), r.top() + 1), QPoint(r.center().x(), detail.top() + int(px) + 1));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Cliente")), QStringLiteral("DetailData1"));
        const QRectF moved = object(QStringLiteral("Cliente")).geometry;
        QCOMPARE(moved.left(), 20.0);
        // The top counts from the new band, and letting go 1 mm into it puts the top between 0 and
        // 2 mm.
        QVERIFY2(moved.top() >= 0 && moved.top() <= 2, qPrintable(QString::number(moved.top())));
        // The canvas draws it at the detail band's top plus its stored top.
        QCOMPARE(canvas->objectRect(QStringLiteral("Cliente")).top(), detail.top() + qRound(moved.top() * px));
        QCOMPARE(document()->undoStack()->count(), 1);

        // a selection let go over a band above, on its caption
        document()->setSelection({QStringLiteral("Cliente"), QStringLiteral("Produto")});
        const QRect p = canvas->objectRect(QStringLiteral("Produto"));
        const QRect group = canvas->bandRect(QStringLiteral("GroupHeader1"));
        // Let go 4 px above GroupHeader1's top, on its caption, and both selected objects move
        // into it.
        drag(canvas, p.center(), QPoint(p.center().x(), group.top() - 4));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Cliente")), QStringLiteral("GroupHeader1"));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Produto")), QStringLiteral("GroupHeader1"));
        // No moved object gets a negative top in its new band.
        for (const char *name : {"Cliente", "Produto"})
            QVERIFY(object(QLatin1String(name)).geometry.top() >= 0);

        trigger("actUndo");
        trigger("actUndo");
        QCOMPARE(xml(), before);
    }

    void thePropertyEditorAndTheContextMenuMoveObjectsToABand()
    {
        m_designer->document()->select(QStringLiteral("Titulo"));
        QCOMPARE(propertyValue(QStringLiteral("(banda)")), QStringLiteral("PageHeader1"));
        answerNextBox();
        setProperty(QStringLiteral("(banda)"), QStringLiteral("Nenhuma"));
        // An unknown band is refused by name.
        QCOMPARE(lastBoxText, QStringLiteral("Valor inválido para (banda): a banda \"Nenhuma\" não existe"));
        setProperty(QStringLiteral("(banda)"), QStringLiteral("ReportSummary1"));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Titulo")), QStringLiteral("ReportSummary1"));
        // Moving to another band keeps the object's geometry.
        QCOMPARE(object(QStringLiteral("Titulo")).geometry, QRectF(0, 0, 120, 6));

        document()->setSelection({QStringLiteral("Id"), QStringLiteral("Valor")});
        std::unique_ptr<QMenu> menu(m_designer->contextMenu(m_designer.get()));
        auto *bands = menu->findChild<QMenu *>(QStringLiteral("menuMoveToBand"));
        QVERIFY(bands && bands->isEnabled());
        QAction *own = nullptr;
        QAction *footer = nullptr;
        for (QAction *a : bands->actions()) {
            if (a->text() == QLatin1String("MasterData1"))
                own = a;
            if (a->text() == QLatin1String("GroupFooter1"))
                footer = a;
        }
        QVERIFY(own && footer);
        // The objects' own band is listed but disabled.
        QVERIFY(!own->isEnabled());
        footer->trigger();
        QCOMPARE(bandInXml(xml(), QStringLiteral("Id")), QStringLiteral("GroupFooter1"));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Valor")), QStringLiteral("GroupFooter1"));
        // Two steps: the property move and the menu move.
        QCOMPARE(document()->undoStack()->count(), 2);
        trigger("actUndo");
        QCOMPARE(bandInXml(xml(), QStringLiteral("Id")), QStringLiteral("MasterData1"));
        QCOMPARE(bandInXml(xml(), QStringLiteral("Valor")), QStringLiteral("MasterData1"));
        // the moved layout still reads back
        trigger("actRedo");
        Report check;
        check.load(xml());
    }

    void dialogPagesAreInTheTreeAndShownOnTheirCanvas()
    {
        open(QStringLiteral("dialogpage"));
        QTreeWidget *tree = m_designer->structure();
        QTreeWidgetItem *dialog = findItem(tree, QStringLiteral("dpOrdenacao (diálogo)"));
        QVERIFY(dialog);
        // The dialog's item holds its nine controls.
        QCOMPARE(dialog->childCount(), 9);
        tree->setCurrentItem(dialog);
        QCOMPARE(document()->currentDialog(), 0);
        QVERIFY(m_designer->dialogCanvas()->isVisible());
        // Showing the dialog canvas hides the report canvas.
        QVERIFY(!m_designer->canvas()->isVisible());
        QCOMPARE(propertyValue(QStringLiteral("caption")), QStringLiteral("Ordenação"));
        tree->setCurrentItem(findItem(tree, QStringLiteral("btOk")));
        QCOMPARE(document()->selection(), QStringLiteral("btOk"));
        QCOMPARE(propertyValue(QStringLiteral("modalResult")), QStringLiteral("ok"));
        // choosing an object of the report page brings its canvas back
        tree->setCurrentItem(findItem(tree, QStringLiteral("Titulo")));
        QCOMPARE(document()->currentDialog(), -1);
        QVERIFY(m_designer->canvas()->isVisible());
    }

    void dialogControlsAreMovedResizedAndRenamed()
    {
        open(QStringLiteral("dialogpage"));
        document()->select(QStringLiteral("btOk"));
        DesignerDialogCanvas *canvas = m_designer->dialogCanvas();
        QVERIFY(canvas->isVisible());
        const QByteArray before = xml();
        const QRect ok = canvas->itemRect(QStringLiteral("btOk"));
        QCOMPARE(ok.size(), QSize(75, 25)); // a button without a size of its own is designed at a usable one
        // Dialog positions are pixels: dragged 21 × 7 px, it lands at (320, 268), so it started at
        // (299, 261).
        drag(canvas, ok.center(), ok.center() + QPoint(21, 7));
        QCOMPARE(control(QStringLiteral("btOk")).geometry.topLeft(), QPoint(320, 268));
        QVERIFY(xml().contains("name=\"btOk\" left=\"320\" top=\"268\" caption")); // still without a size

        const QRect up = canvas->itemRect(QStringLiteral("sbUp"));
        drag(canvas, up.bottomRight(), up.bottomRight() + QPoint(10, 3));
        // The corner drag adds 10 × 3 px to sbUp's size, giving 40 × 28 at (170, 40).
        QCOMPARE(control(QStringLiteral("sbUp")).geometry, QRect(170, 40, 40, 28));

        document()->select(QStringLiteral("btOk"));
        // Another control, a report object, the dialog's own name and the empty string are each
        // refused.
        for (const QString &taken : {QStringLiteral("listDisp"), QStringLiteral("Titulo"), QStringLiteral("dpOrdenacao"), QString()}) {
            answerNextBox();
            setProperty(QStringLiteral("name"), taken);
            QVERIFY2(lastBoxText.contains(QStringLiteral("vazio ou já existe")), qPrintable(taken));
        }
        answerNextBox();
        setProperty(QStringLiteral("type"), QStringLiteral("slider"));
        QVERIFY(lastBoxText.contains(QStringLiteral("tipo de controle desconhecido")));
        setProperty(QStringLiteral("name"), QStringLiteral("btConfirmar"));
        setProperty(QStringLiteral("caption"), QStringLiteral("Confirmar"));
        QCOMPARE(document()->selection(), QStringLiteral("btConfirmar"));
        QVERIFY(xml().contains("name=\"btConfirmar\" left=\"320\" top=\"268\" caption=\"Confirmar\""));
        QVERIFY(findItem(m_designer->structure(), QStringLiteral("btConfirmar")));

        // Four steps: move, resize, rename and caption; the refused edits added none.
        for (int i = 0; i < 4; ++i)
            trigger("actUndo");
        QCOMPARE(xml(), before);
    }

    void dialogControlsAreAddedSelectedTogetherAndDeleted()
    {
        open(QStringLiteral("dialogpage"));
        answerNextBox();
        // No dialog page is selected, so the control has nowhere to go.
        m_designer->addControl(QStringLiteral("button"));
        QCOMPARE(lastBoxText, QStringLiteral("Selecione o diálogo que receberá o controle."));

        document()->select(QStringLiteral("dpOrdenacao"));
        const QByteArray before = xml();
        m_designer->addControl(QStringLiteral("button"));
        m_designer->addControl(QStringLiteral("combobox"));
        // cascaded: listDisp is at 8, 8 already
        QCOMPARE(control(QStringLiteral("Button1")).geometry, QRect(16, 16, 75, 25));
        // Each new control goes 8 px right and down of the last: 16, then 24.
        QCOMPARE(control(QStringLiteral("ComboBox1")).geometry, QRect(24, 24, 120, 22));
        QCOMPARE(control(QStringLiteral("Button1")).caption, QStringLiteral("Button1"));
        QCOMPARE(document()->selection(), QStringLiteral("ComboBox1"));
        // Items split on ;, trimmed, with empty entries dropped.
        setProperty(QStringLiteral("(itens)"), QStringLiteral("Crescente; Decrescente;;"));
        QCOMPARE(control(QStringLiteral("ComboBox1")).items, QStringList({QStringLiteral("Crescente"), QStringLiteral("Decrescente")}));
        QVERIFY(xml().contains("<item>Crescente</item>"));
        QVERIFY(xml().contains("<item>Decrescente</item>"));

        // a rubber band over the two speed buttons, then both moved down by the arrow
        DesignerDialogCanvas *canvas = m_designer->dialogCanvas();
        // Dialog canvas points are given from the client area, below the margin and the title bar.
        const QPoint client(DesignerDialogCanvas::MarginPx, DesignerDialogCanvas::MarginPx + DesignerDialogCanvas::TitlePx);
        // From (215, 30) to (165, 100) in client pixels, touching both speed buttons.
        drag(canvas, client + QPoint(215, 30), client + QPoint(165, 100));
        QCOMPARE(document()->selectedNames(), QStringList({QStringLiteral("sbUp"), QStringLiteral("sbDown")}));
        // One arrow key moves dialog controls 4 px: 40 to 44 and 70 to 74.
        QTest::keyClick(canvas, Qt::Key_Down);
        QCOMPARE(control(QStringLiteral("sbUp")).geometry.top(), 44);
        QCOMPARE(control(QStringLiteral("sbDown")).geometry.top(), 74);
        trigger("actDuplicate");
        QCOMPARE(document()->selectedNames(), QStringList({QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton2")}));
        // Copies are offset 8 px: sbUp at (170, 44) gives (178, 52).
        QCOMPARE(control(QStringLiteral("SpeedButton1")).geometry.topLeft(), QPoint(178, 52));
        trigger("actDelete");
        QVERIFY(!xml().contains("SpeedButton"));

        document()->setSelection({QStringLiteral("Button1"), QStringLiteral("sbUp")});
        trigger("actDelete");
        QVERIFY(!xml().contains("name=\"Button1\""));
        QVERIFY(!xml().contains("name=\"sbUp\""));
        QVERIFY(!findItem(m_designer->structure(), QStringLiteral("sbUp")));

        QByteArray saved;
        m_designer->setSaveHandler([&](Report &report) {
            saved = report.save();
            return true;
        });
        trigger("actSave");
        QVERIFY(saved.contains("name=\"ComboBox1\""));
        QVERIFY(!saved.contains("name=\"sbUp\""));
        Report check;
        // The saved layout loads again.
        check.load(saved);
        QVERIFY(!document()->isModified());

        // Undoing every step, the save's included, restores the layout as it was before the first
        // control was added.
        while (document()->undoStack()->canUndo())
            trigger("actUndo");
        QCOMPARE(xml(), before);
    }

    void doubleClickingAControlEditsItsTextOrItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("button caption") << "btOk" << "Confirmar" << "Confirmar" << QStringList();
        // blank lines are no entries; a ";" is part of one
        QTest::newRow("list items") << "listDisp" << "CODIGO\n\nNOME; UF\n" << "" << QStringList{"CODIGO", "NOME; UF"};
    }

    void doubleClickingAControlEditsItsTextOrItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(QStringList, items);
        open(QStringLiteral("dialogpage"));
        document()->select(QStringLiteral("dpOrdenacao"));
        DesignerDialogCanvas *canvas = m_designer->dialogCanvas();
        answerNextInput(typed);
        // A double-click opens the input dialog for the control's text; the answer armed above
        // fills and accepts it.
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->itemRect(name).center());
        QCOMPARE(control(name).caption, caption);
        QCOMPARE(control(name).items, items);
        Report check;
        check.load(xml());
        // The stored control reads back the same after loading the XML.
        for (const DialogControl &stored : check.layout().findDialog(QStringLiteral("dpOrdenacao"))->controls)
            if (stored.name == name) {
                QCOMPARE(stored.caption, caption);
                QCOMPARE(stored.items, items);
            }
        // The edit is a single step.
        QCOMPARE(document()->undoStack()->count(), 1);
    }

    void dialogPagesAreAddedAndUndone()
    {
        trigger("actAddDialog");
        QCOMPARE(document()->layout().dialogs.size(), 1);
        QCOMPARE(document()->selection(), QStringLiteral("DialogPage1"));
        QCOMPARE(document()->currentDialog(), 0);
        QVERIFY(m_designer->dialogCanvas()->isVisible());
        m_designer->addControl(QStringLiteral("listbox"));
        // A list box goes to (8, 8) with size 150 × 120.
        QCOMPARE(control(QStringLiteral("ListBox1")).geometry, QRect(8, 8, 150, 120));
        QVERIFY(xml().contains("<dialog name=\"DialogPage1\""));
        // Two undos remove the control and then the dialog page, and the view returns to the
        // report canvas.
        trigger("actUndo");
        trigger("actUndo");
        QVERIFY(document()->layout().dialogs.isEmpty());
        QCOMPARE(document()->currentDialog(), -1);
        QVERIFY(m_designer->canvas()->isVisible());
        QVERIFY(!findItem(m_designer->structure(), QStringLiteral("DialogPage1")));

        // deleting the dialog page shown goes back to the report page
        trigger("actRedo");
        // Redo brings back the dialog page alone, with the control's step still undone.
        document()->select(QStringLiteral("DialogPage1"));
        QCOMPARE(document()->currentDialog(), 0);
        // Deleting the dialog page shown sets the current dialog back to -1.
        trigger("actDelete");
        QCOMPARE(document()->currentDialog(), -1);
        QVERIFY(m_designer->canvas()->isVisible());
    }
};

QTEST_MAIN(TestDesignerGui)
#include "tst_designer_gui.moc"
