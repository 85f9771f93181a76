// The designer driven offscreen: moving and resizing objects on the canvas,
// the property editor, adding and removing, the expression editor, saving
// through the host, undo and redo.
#include "GoldenCase.h"

#include "reports/engine/LayoutWriter.h"
#include "reports/engine/ui/DesignCanvas.h"
#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/ExpressionEditor.h"
#include "reports/engine/ui/PropertyEditor.h"
#include "reports/engine/ui/ReportDesigner.h"
#include "reports/engine/ui/ReportPreview.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace rpt;

namespace {

void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    const QPoint middle = (from + to) / 2;
    for (const QPoint p : {middle, to}) {
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchRecursive | Qt::MatchStartsWith);
    return found.isEmpty() ? nullptr : found.first();
}

QString lastBoxText;

// Answers the next message box (the designer's warnings); its text goes to
// lastBoxText.
void answerNextBox()
{
    lastBoxText.clear();
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            lastBoxText = box->text();
            box->accept();
        }
    });
}

} // namespace

class TestDesignerGui : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GoldenCase> m_case;
    std::unique_ptr<ReportDesigner> m_designer;

    const ReportObject &object(const QString &name) { return *m_designer->document()->layout().findObject(name); }

private slots:
    void init()
    {
        m_case = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QStringLiteral("/masterdetail"));
        m_case->load();
        m_designer = std::make_unique<ReportDesigner>(m_case->report());
        m_designer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_designer.get()));
    }

    void cleanup()
    {
        m_designer->document()->markSaved();
        m_designer.reset();
        m_case.reset();
    }

    void movingAnObjectChangesTheLayoutAndUndoRestoresIt()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const QRect before = canvas->objectRect(QStringLiteral("Cliente"));
        QVERIFY(before.isValid());
        const double px = canvas->pixelsPerMm();
        drag(canvas, before.center(), before.center() + QPoint(int(10 * px), int(2 * px)));
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("Cliente"));
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(30, 2, 70, 5));
        QVERIFY(m_designer->document()->isModified());
        QVERIFY(LayoutWriter::write(m_designer->document()->layout()).contains("name=\"Cliente\" left=\"30\" top=\"2\""));

        QByteArray saved;
        int saves = 0;
        m_designer->setSaveHandler([&](Report &report) {
            ++saves;
            saved = report.save();
            return true;
        });
        m_designer->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
        QCOMPARE(saves, 1);
        QVERIFY(saved.contains("name=\"Cliente\" left=\"30\" top=\"2\""));
        QVERIFY(!m_designer->document()->isModified());

        m_designer->findChild<QAction *>(QStringLiteral("actUndo"))->trigger();
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(20, 0, 70, 5));
        QCOMPARE(canvas->objectRect(QStringLiteral("Cliente")), before);
        m_designer->findChild<QAction *>(QStringLiteral("actRedo"))->trigger();
        QCOMPARE(object(QStringLiteral("Cliente")).geometry, QRectF(30, 2, 70, 5));
    }

    void draggingTheCornerResizes()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const QRect r = canvas->objectRect(QStringLiteral("Valor"));
        const double px = canvas->pixelsPerMm();
        drag(canvas, r.bottomRight(), r.bottomRight() + QPoint(int(-10 * px), int(3 * px)));
        QCOMPARE(object(QStringLiteral("Valor")).geometry, QRectF(140, 0, 30, 8));
    }

    void arrowsNudgeAndShiftArrowsResize()
    {
        m_designer->document()->select(QStringLiteral("Id"));
        DesignCanvas *canvas = m_designer->canvas();
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Down);
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(object(QStringLiteral("Id")).geometry, QRectF(1, 1, 14, 5));
        QTest::keyClick(canvas, Qt::Key_Up);
        QTest::keyClick(canvas, Qt::Key_Up);  // not above the band's top
        QCOMPARE(object(QStringLiteral("Id")).geometry, QRectF(1, 0, 14, 5));
        QCOMPARE(m_designer->document()->undoStack()->count(), 4);
    }

    void newPagesGetTheirOwnBands()
    {
        m_designer->findChild<QAction *>(QStringLiteral("actAddPage"))->trigger();
        QCOMPARE(m_designer->document()->layout().pages.size(), 2);
        QCOMPARE(m_designer->document()->currentPage(), 1);
        m_designer->addBand(BandType::MasterData);
        QCOMPARE(m_designer->document()->layout().pages[1].bands.size(), 1);
        QCOMPARE(m_designer->document()->layout().pages[1].bands[0].name, QStringLiteral("MasterData2"));
        QCOMPARE(m_designer->document()->layout().pages[1].name, QStringLiteral("Page2"));
    }

    void aSaveTheHostRefusesKeepsTheChanges()
    {
        DesignCanvas *canvas = m_designer->canvas();
        const QRect r = canvas->objectRect(QStringLiteral("Data"));
        drag(canvas, r.center(), r.center() + QPoint(int(5 * canvas->pixelsPerMm()), 0));
        m_designer->setSaveHandler([](Report &) { return false; });
        QVERIFY(!m_designer->save());
        QVERIFY(m_designer->document()->isModified());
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
        editor->item(editor->rowOf(QStringLiteral("fontSize")), 1)->setText(QStringLiteral("grande"));
        QVERIFY2(lastBoxText.startsWith(QStringLiteral("Valor inválido para fontSize: \"grande\" não é um número")),
                 qPrintable(lastBoxText));
        QCOMPARE(object(QStringLiteral("Titulo")).font.size, 16.0);
        QCOMPARE(editor->item(editor->rowOf(QStringLiteral("fontSize")), 1)->text(), QStringLiteral("16"));
        // a name taken by another object is refused
        answerNextBox();
        editor->item(editor->rowOf(QStringLiteral("name")), 1)->setText(QStringLiteral("Cliente"));
        QVERIFY(lastBoxText.contains(QStringLiteral("já existe")));
        QVERIFY(m_designer->document()->layout().findObject(QStringLiteral("Titulo")));
        m_designer->findChild<QAction *>(QStringLiteral("actUndo"))->trigger();
        QCOMPARE(object(QStringLiteral("Titulo")).font.size, 12.0);
    }

    void addDuplicateAndDeleteObjectsAndBands()
    {
        QTreeWidget *tree = m_designer->structure();
        tree->setCurrentItem(findItem(tree, QStringLiteral("MasterData1")));
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("MasterData1"));
        m_designer->addObject(ObjectKind::Text);
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("Memo1"));
        QVERIFY(findItem(tree, QStringLiteral("Memo1")));
        QCOMPARE(object(QStringLiteral("Memo1")).font.family, QStringLiteral("Arial"));
        QCOMPARE(object(QStringLiteral("Memo1")).font.size, 9.75);  // 13 pixels
        m_designer->duplicateSelection();
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("Memo2"));
        QCOMPARE(object(QStringLiteral("Memo2")).geometry.topLeft(), QPointF(2, 2));
        QCOMPARE(m_designer->document()->layout().findBand(QStringLiteral("MasterData1"))->objects.size(), 6);
        m_designer->deleteSelection();
        QVERIFY(!m_designer->document()->layout().findObject(QStringLiteral("Memo2")));
        QVERIFY(!findItem(tree, QStringLiteral("Memo2")));

        m_designer->addBand(BandType::ColumnHeader);
        QCOMPARE(m_designer->document()->selection(), QStringLiteral("ColumnHeader1"));
        m_designer->document()->select(QStringLiteral("DetailData1"));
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
        for (int i = 0; i < 5; ++i)
            undo->trigger();
        QVERIFY(!m_designer->document()->isModified());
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
        QTRY_VERIFY(live->report() && live->pageCount() == 1);
        QVERIFY(live->find(QStringLiteral("Pedidos por estado")));
        m_designer->document()->apply(QStringLiteral("texto"), [](Layout &layout) {
            layout.findObject(QStringLiteral("Titulo"))->text = QStringLiteral("Vendas do mês");
        });
        QTRY_VERIFY(live->report() && live->find(QStringLiteral("Vendas do mês")));
        // a broken expression is told in the dock's title, the previous pages stay away
        m_designer->document()->apply(QStringLiteral("erro"), [](Layout &layout) {
            layout.findObject(QStringLiteral("Titulo"))->text = QStringLiteral("[naoExiste]");
        });
        QTRY_VERIFY(m_designer->livePreviewDock()->windowTitle().contains(QStringLiteral("naoExiste is not defined")));
        QVERIFY(!live->report());
    }

    void expressionEditorListsWhatExpressionsUse()
    {
        rpt::Report &report = m_case->report();
        ExpressionEditor editor(report.layout(), report.dataSources(), report.functions(), QStringLiteral("Total: "));
        QTreeWidget *tree = editor.catalogue();
        QTreeWidgetItem *field = findItem(tree, QStringLiteral("CLIENTE"));
        QVERIFY(field);
        QCOMPARE(field->parent()->text(0), QStringLiteral("frxDBDataset1"));
        QTreeWidgetItem *function = findItem(tree, QStringLiteral("SubstituiCaracterString"));
        QVERIFY(function);
        QCOMPARE(function->parent()->text(0), QStringLiteral("ZPX - Funções"));
        tree->setCurrentItem(function);
        QVERIFY(editor.findChild<QLabel *>(QStringLiteral("description"))->text().contains(
            QStringLiteral("Substitui um caractere por outro caractere dentro da String")));
        editor.editor()->moveCursor(QTextCursor::End);
        emit tree->itemDoubleClicked(field, 0);
        QCOMPARE(editor.text(), QStringLiteral("Total: [frxDBDataset1.\"CLIENTE\"]"));
        QVERIFY(findItem(tree, QStringLiteral("TotalPages")));
    }
};

QTEST_MAIN(TestDesignerGui)
#include "tst_designer_gui.moc"
