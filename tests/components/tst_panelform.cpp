/*
 * Checks TVXPanelForm, which shows a panel widget inside a dialog it builds, using the designer
 * email panel and bare TVXDesignPanel panels. Mostrar runs the dialog modally and returns its
 * result. Each look at the open dialog is therefore queued on a zero-delay timer that runs inside
 * Mostrar's event loop. mostrarE wraps this and rejects the dialog afterwards if the look left it
 * open. Tests cover size, title and border from the configuration, event callbacks and their
 * order, close queries, key preview, object naming and lifetime.
 */
#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "ui_PainelEmail.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// A window whose layout holds the "Envio de Email" panel.
struct JanelaEmail {
    // The object name is set before setPanel, so the panel's name can be derived from it as
    // namesFollowTheForm expects.
    JanelaEmail()
    {
        ui.setupUi(&janela);
        painel.setObjectName(QStringLiteral("pfEmail"));
        painel.setPanel(ui.pnlEnvio);
    }
    QWidget janela;
    Ui::PainelEmail ui;
    TVXPanelForm painel;
};

// Runs Mostrar and, once the dialog is up, the given look at it.
int mostrarE(TVXPanelForm &painel, const std::function<void(QDialog *)> &olhar)
{
    // Runs once Mostrar's modal loop is spinning; QTRY_VERIFY waits until the dialog has actually
    // appeared.
    QTimer::singleShot(0, [&] {
        QDialog *d = painel.Form();
        QTRY_VERIFY(d->isVisible());
        olhar(d);
        // The look may already have closed the dialog. An open dialog is rejected so Mostrar
        // returns.
        if (d->isVisible())
            d->done(QDialog::Rejected);
    });
    return painel.Mostrar();
}

} // namespace

class TestPanelForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedPanelShowsAsItsDialog();
    void newPanelFormDefaults();
    void panelWithoutWidthUsesFormSize();
    void eventsReachTheHandlers();
    void closeQueryCanKeepTheDialogOpen();
    void keyPreviewSeesKeysBeforeControls();
    void namesFollowTheForm();
    void destroyingThePanelDestroysTheForm();
};

void TestPanelForm::storedPanelShowsAsItsDialog()
{
    JanelaEmail j;
    // Before any showing, the panel stays hidden and the form reports the panel's 368 by 374 as
    // the client size.
    QVERIFY(j.ui.pnlEnvio->isHidden());
    QCOMPARE(j.painel.TamanhoCliente(), QSize(368, 374));

    QSize tamanho;
    QString titulo;
    Qt::WindowFlags flags;
    bool fixo = false, centrado = false, editVisivel = false;
    mostrarE(j.painel, [&](QDialog *d) {
        tamanho = d->size();
        titulo = d->windowTitle();
        flags = d->windowFlags();
        fixo = d->minimumSize() == d->maximumSize();
        const QRect tela = QApplication::primaryScreen()->availableGeometry();
        // Counts as centred when the frame centre is within two pixels of the screen centre,
        // measured as x plus y offset.
        centrado = (d->frameGeometry().center() - tela.center()).manhattanLength() <= 2;
        // The edit being visible inside the dialog shows the panel was moved into it.
        editVisivel = j.ui.edPara->isVisible() && d->isAncestorOf(j.ui.edPara);
    });
    QCOMPARE(tamanho, QSize(368, 374));
    QCOMPARE(titulo, QString("Envio de Email"));
    QVERIFY(fixo); // single border
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(centrado);
    QVERIFY(editVisivel);
}

void TestPanelForm::newPanelFormDefaults()
{
    TVXPanelForm painel;
    const TFormConfig &c = painel.FormConfig;
    // Defaults for an unconfigured form: sizeable, system menu with minimize and maximize, default
    // position only, and no blending or transparency.
    QCOMPARE(c.Caption, QString("VXPanelForm"));
    QVERIFY(!c.AlphaBlend);
    QCOMPARE(c.AlphaBlendValue, 255);
    QCOMPARE(c.BorderIcons, TBorderIcons(biSystemMenu | biMinimize | biMaximize));
    QVERIFY(!c.TransparentColor);
    QCOMPARE(c.TransparentColorValue, QApplication::palette().color(QPalette::Button));
    QVERIFY(c.Ctl3D);
    QCOMPARE(c.FormStyle, fsNormal);
    QCOMPARE(c.Position, poDefaultPosOnly);
    QCOMPARE(c.BorderStyle, bsSizeable);

    auto *panel = new TVXDesignPanel;
    // A new design panel gets a six-digit identity.
    QVERIFY(panel->Identidade() >= 100000 && panel->Identidade() <= 999999);
    panel->resize(200, 120);
    painel.setPanel(panel);
    QString titulo;
    Qt::WindowFlags flags;
    bool fixo = true;
    mostrarE(painel, [&](QDialog *d) {
        titulo = d->windowTitle();
        flags = d->windowFlags();
        fixo = d->minimumSize() == d->maximumSize();
    });
    QCOMPARE(titulo, QString("VXPanelForm"));
    // bsSizeable leaves minimum and maximum size different, unlike the stored panel's fixed
    // border.
    QVERIFY(!fixo); // sizeable
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
}

void TestPanelForm::panelWithoutWidthUsesFormSize()
{
    TVXPanelForm painel;
    painel.FormWidth = 300;
    painel.FormHeight = 180;
    auto *panel = new TVXDesignPanel;
    // A zero-width panel falls back on FormWidth and FormHeight, giving 300 by 180 instead of 0 by
    // 50.
    panel->resize(0, 50);
    painel.setPanel(panel);
    painel.FormConfig.BorderStyle = bsDialog;
    QCOMPARE(painel.TamanhoCliente(), QSize(300, 180));
    QSize tamanho;
    mostrarE(painel, [&](QDialog *d) { tamanho = d->size(); });
    QCOMPARE(tamanho, QSize(300, 180));
}

void TestPanelForm::eventsReachTheHandlers()
{
    JanelaEmail j;
    QStringList eventos;
    auto anotar = [&](const char *nome) {
        // Each handler checks that its sender is null or the panel form, then logs its own name.
        return [&eventos, nome](QObject *sender) {
            QVERIFY(sender == nullptr || qobject_cast<TVXPanelForm *>(sender));
            eventos << QString::fromLatin1(nome);
        };
    };
    j.painel.OnCreate = anotar("create");
    j.painel.OnShow = anotar("show");
    j.painel.OnHide = anotar("hide");
    j.painel.OnClose = [&](QObject *, TVXPanelForm::TCloseAction &) { eventos << "close"; };
    j.painel.OnCloseQuery = [&](QObject *, bool &) { eventos << "closequery"; };
    int redimensionamentos = 0;
    j.painel.OnResize = [&](QObject *) { ++redimensionamentos; };

    // The send button closes with Accepted. That close must run close query, close and hide, in
    // that order.
    QObject::connect(j.ui.btEnviar, &QPushButton::clicked, &j.painel, [&] { j.painel.Fechar(QDialog::Accepted); });
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(j.painel.Form()->isVisible());
        QTest::mouseClick(j.ui.btEnviar, Qt::LeftButton);
    });
    QCOMPARE(j.painel.Mostrar(), int(QDialog::Accepted));
    QCOMPARE(eventos, QStringList({"create", "show", "closequery", "close", "hide"}));
    QVERIFY(redimensionamentos >= 1);

    eventos.clear();
    mostrarE(j.painel, [](QDialog *) {});
    // create fires on the first showing only, so the second showing starts with show.
    QVERIFY(!eventos.contains("create")); // once only
    QCOMPARE(eventos.first(), QString("show"));

    bool destruido = false;
    {
        TVXPanelForm outro;
        // OnDestroy fires from the destructor even for a form that was never shown.
        outro.OnDestroy = [&](QObject *) { destruido = true; };
    }
    QVERIFY(destruido);
}

void TestPanelForm::closeQueryCanKeepTheDialogOpen()
{
    JanelaEmail j;
    int perguntas = 0;
    // Refuses the first query and allows later ones: count 1 gives false and count 2 gives true.
    j.painel.OnCloseQuery = [&](QObject *, bool &podeFechar) { podeFechar = ++perguntas > 1; };
    bool abertaDepoisDaRecusa = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(j.painel.Form()->isVisible());
        // Refused, so the dialog stays open. The second Fechar passes, and Mostrar returns its
        // result 7 unchanged.
        j.painel.Fechar(QDialog::Accepted);
        abertaDepoisDaRecusa = j.painel.Form()->isVisible();
        j.painel.Fechar(7);
    });
    QCOMPARE(j.painel.Mostrar(), 7);
    QVERIFY(abertaDepoisDaRecusa);
    QCOMPARE(perguntas, 2);
}

void TestPanelForm::keyPreviewSeesKeysBeforeControls()
{
    JanelaEmail j;
    QString vistas;
    // With preview on, the handler sees each key before the edit. Setting the character to null
    // keeps the x out, so "axb" typed leaves "ab".
    j.painel.setOnKeyPress([&](QObject *, QChar &c) {
        vistas += c;
        if (c == QLatin1Char('x'))
            c = QChar(); // consumed
    });
    j.painel.setKeyPreview(true);
    QVERIFY(j.painel.KeyPreview());
    QString texto;
    mostrarE(j.painel, [&](QDialog *) {
        j.ui.edPara->setFocus();
        QTest::keyClicks(j.ui.edPara, QStringLiteral("axb"));
        texto = j.ui.edPara->text();
    });
    QCOMPARE(vistas, QString("axb"));
    QCOMPARE(texto, QString("ab"));

    // without preview the control keeps its keys
    vistas.clear();
    j.painel.setKeyPreview(false);
    j.ui.edPara->clear();
    mostrarE(j.painel, [&](QDialog *) {
        // Without preview the handler is never called, and the edit gets both keys.
        QTest::keyClicks(j.ui.edPara, QStringLiteral("xy"));
        texto = j.ui.edPara->text();
    });
    QCOMPARE(texto, QString("xy"));
    QCOMPARE(vistas, QString());
}

void TestPanelForm::namesFollowTheForm()
{
    JanelaEmail j;
    // The panel is named after the form plus "_Panel" and follows later renames of the form.
    QCOMPARE(j.ui.pnlEnvio->objectName(), QString("pfEmail_Panel"));
    j.painel.setObjectName(QStringLiteral("pfOutro"));
    QCOMPARE(j.ui.pnlEnvio->objectName(), QString("pfOutro_Panel"));
}

void TestPanelForm::destroyingThePanelDestroysTheForm()
{
    auto *janela = new QWidget;
    auto *panel = new TVXDesignPanel(janela);
    QPointer<TVXPanelForm> painel = new TVXPanelForm;
    int destruicoes = 0;
    painel->OnDestroy = [&](QObject *) { ++destruicoes; };
    painel->setPanel(panel);
    // Deleting the owning window deletes the panel, which takes the form with it. QTRY_VERIFY
    // allows for a deferred delete; OnDestroy must fire exactly once.
    delete janela;
    QTRY_VERIFY(painel.isNull());
    QCOMPARE(destruicoes, 1);
}

QTEST_MAIN(TestPanelForm)
#include "tst_panelform.moc"
