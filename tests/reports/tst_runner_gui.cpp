/*
 * Exercises the report runner TdmFastReport end to end against the session's database. Helpers
 * write layout rows into REPORTS, build the caller's client datasets, and answer modal windows.
 * Each test then checks the printed text, the stored rows, the messages in MessageBox::recorded()
 * and the state the caller's datasets and owner window are left in. RespostasModais takes one
 * handler per modal window in the order they appear and lists their object names in vistos;
 * RespostaGerenciadores and AoMostrar cover windows answered otherwise. The static hooks
 * AntesDeImprimir, DialogoImpressaoPadrao, ClienteEmail and JanelaPadrao are replaced to send
 * printing to PDF files and capture e-mail, and several tests put them back afterwards.
 */
#include "../session/SessaoTeste.h"
#include "components/TVXButton.h"
#include "components/TVXImageList.h"
#include "dbaccess/VXClientDataSet.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "reports/DialogoOrdenacao.h"
#include "reports/EmailRelatorio.h"
#include "reports/FFastRepSaveAs.h"
#include "reports/FFastRepSalvar.h"
#include "reports/FFastRepSelec.h"
#include "reports/FPreviewFastReport.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/FuncoesRelatorio.h"
#include "reports/TdmFastReport.h"
#include "reports/TfrxDBDataset.h"
#include "reports/engine/Exports.h"
#include "reports/engine/ui/ReportDialog.h"
#include "reports/engine/ui/ReportPreviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QAction>
#include <QMessageBox>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QRegularExpression>
#include <QPointer>
#include <QtTest>

#include "RespostasModais.h"

namespace {

// Builds a layout with three parts. Its title band prints [TITULO_RELATORIO] followed by extra,
// and its master band prints NOME of frxDBDataset1, so the text export shows the title and then
// one line per record. It also declares its own variable MINHA, which
// variablesOfTheLayoutAreReplaced expects to be gone after a run.
QByteArray layoutNomes(bool comDialogo, const QString &extra = {})
{
    QString xml = QStringLiteral(
        "<report version=\"1\" name=\"Teste\">\n"
        "  <variable name=\"MINHA\" expression=\"'interna'\"/>\n"
        "  <page name=\"Page1\">\n"
        "    <band type=\"reportTitle\" name=\"Titulo\" height=\"8\">\n"
        "      <text name=\"T\" width=\"190\" height=\"6\">[TITULO_RELATORIO]%1</text>\n"
        "    </band>\n"
        "    <band type=\"masterData\" name=\"MasterData1\" dataset=\"frxDBDataset1\" height=\"6\">\n"
        "      <text name=\"Nome\" width=\"100\" height=\"5\">[frxDBDataset1.\"NOME\"]</text>\n"
        "    </band>\n"
        "  </page>\n")
                      .arg(extra);
    // With comDialogo the layout gains the dialog page dpOrdenacao. The tests show that such a
    // layout runs in sort mode OP (TD once cbListaDB is added), while one without the dialog runs
    // in SO and ignores the stored order.
    if (comDialogo)
        xml += QStringLiteral("  <dialog name=\"dpOrdenacao\" caption=\"Ordenação\" width=\"400\" height=\"300\">\n"
                              "    <control type=\"listbox\" name=\"listDisp\" left=\"8\" top=\"8\" width=\"150\" "
                              "height=\"200\"/>\n"
                              "  </dialog>\n");
    xml += QStringLiteral("</report>\n");
    // Returned as UTF-8 bytes, the form that both the layout column and rpt::Report::load take in
    // these tests.
    return xml.toUtf8();
}

// A parameter of the session's parameter table, as a statement for the
// test database.
QString linhaParametro(const char *grupo, const char *nome, QString valor)
{
    // Single quotes in the value are doubled for the SQL literal, so d'x becomes d''x. valor is
    // taken by value, so replace changes only that copy. The group and name are inserted
    // unchanged.
    return QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('%1', '%2', '%3')")
        .arg(QLatin1String(grupo), QLatin1String(nome), valor.replace(QLatin1Char('\''), QStringLiteral("''")));
}

// The layout's sort dialog offers the list of the report's datasets.
QByteArray comListaDB(QByteArray xml)
{
    // Inserts the combobox cbListaDB just before the dialog's closing tag, so the layout must have
    // been built with the dialog. On a layout without one, replace finds nothing and the bytes
    // come back unchanged.
    return xml.replace("</dialog>", "<control type=\"combobox\" name=\"cbListaDB\" left=\"8\" top=\"240\" "
                                    "width=\"150\" height=\"20\"/>\n  </dialog>");
}

// A layout row stored with bound values (the layout is binary-safe).
void gravarLayout(int codigo, const QString &descricao, const QString &formulario, const QByteArray &layout,
                  const QString &ordem = {}, int padrao = 0, const QString &arquivo = {})
{
    // Uses Sistema()->ConexaoDB, so every caller creates its SessaoTeste first.
    TSQLQuery q;
    q.SQLConnection = Sistema()->ConexaoDB;
    q.SQL << QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, FORMULARIO_RP, ARQUIVO_RP, ORDEM_RP, "
                            "PADRAO_RP, NOMEARQUIVO_RP) values (:C, :D, :F, :A, :O, :P, :N)");
    q.ParamByName(QStringLiteral("C")).setAsInteger(codigo);
    q.ParamByName(QStringLiteral("D")).setAsString(descricao);
    q.ParamByName(QStringLiteral("F")).setAsString(formulario);
    // The layout goes in as a byte-array value rather than as text in the statement. Bytes that
    // are not a layout at all, zero bytes included, are therefore stored exactly, as
    // corruptLayoutLeavesTheManagerUsable needs.
    q.ParamByName(QStringLiteral("A")).setValue(layout);
    q.ParamByName(QStringLiteral("O")).setAsString(ordem);
    q.ParamByName(QStringLiteral("P")).setAsInteger(padrao);
    // An empty file name is stored as NULL, not as an empty string.
    // savingAStandardLayoutCreatesANewRow reads the copied value back through
    // coalesce(NOMEARQUIVO_RP, '-').
    q.ParamByName(QStringLiteral("N")).setValue(arquivo.isEmpty() ? QVariant() : QVariant(arquivo));
    q.ExecSQL();
}

// The caller's dataset: names and cities in insertion order.
template <typename DataSet = TClientDataSet>
std::unique_ptr<TClientDataSet> pessoas(const QStringList &nomes)
{
    // The dataset is created as DataSet (TVXClientDataSet in one sort test) but held as
    // TClientDataSet. CIDADE is the first letter of the name, so CARLA, ANA and BIA get C, A and
    // B, and a sort by CIDADE differs from insertion order. The object name cdsPessoas is the one
    // that sort errors quote.
    std::unique_ptr<TClientDataSet> ds = std::make_unique<DataSet>();
    ds->setObjectName(QStringLiteral("cdsPessoas"));
    ds->FieldDefs().Add(QStringLiteral("NOME"), ftString, 40);
    ds->FieldDefs().Add(QStringLiteral("CIDADE"), ftString, 40);
    ds->CreateDataSet();
    for (const QString &n : nomes) {
        ds->Append();
        ds->FieldByName(QStringLiteral("NOME"))->setAsString(n);
        ds->FieldByName(QStringLiteral("CIDADE"))->setAsString(n.left(1));
        ds->Post();
    }
    return ds;
}

QStringList coluna(TClientDataSet *ds)
{
    // Reads NOME (column 0) row by row through valueAt, in the dataset's current order. Comparing
    // the result before and after a run shows whether a sort or an index was left behind.
    QStringList v;
    for (int r = 0; r < ds->RecordCount(); ++r)
        v << ds->valueAt(r, 0).toString();
    return v;
}


// The preview shows the pages as they are done: the whole report first.
void esperarPreparo(TdmFastReport &r)
{
    // Waits up to 60 seconds for the preparation to end, processing events meanwhile. On timeout
    // it only warns, so the caller carries on and its own checks fail.
    if (!QTest::qWaitFor([&r] { return !r.frxReport.isPreparing(); }, 60000))
        qWarning("the report is still being prepared");
}

QString textoPreparado(TdmFastReport &r)
{
    esperarPreparo(r);
    // Gives an empty string when no prepared report exists.
    return r.frxReport.prepared() ? rpt::TextExport::toText(*r.frxReport.prepared()) : QString();
}


// The access-control rows that give a user the right to design reports
// (the tests' access database is the main database file).
void darDireitoDeProjetar(const QString &banco, const QString &usuario, const QString &opcao = QStringLiteral("PROJETAR_RELATORIOS"))
{
    // Inserts the user, puts that user in menu group 1, and grants opcao in that group. The values
    // are placed into the SQL text as given, without doubling quotes, so the names passed here
    // must contain none.
    TestDatabase::exec(banco, {QStringLiteral("insert into USUARIOS (NOME_US) values ('%1')").arg(usuario),
                               QStringLiteral("insert into GRUPOS_MENU_USUARIO (USUARIO_GM, CODGRUPO_GM, DESC_GM) "
                                              "values ('%1', 1, 'EXPEDORA')").arg(usuario),
                               QStringLiteral("insert into OPCOES_MENU_USUARIO (USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP) "
                                              "values ('%1', 1, '%2')").arg(usuario, opcao)});
}

// Runs the manager once: the first layout is chosen and shown, the preview's
// text is read (and noPreview acts on the preview window) before it closes,
// then "Fechar". Returns the text printed.
QString imprimirUmaVez(TdmFastReport &r, QStringList *vistos = nullptr,
                       const std::function<void(QWidget *)> &noPreview = {})
{
    // The three handlers answer the windows in turn. The first manager gets Imprimir. The preview
    // is read, passed to noPreview and closed. The manager that comes back after the preview gets
    // Fechar. This order matches the vistos lists the tests expect: frmFastRepSelec, the preview,
    // frmFastRepSelec.
    QString impresso;
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btVisualizar->click(); },
                          [&](QWidget *w) {
                              // The text is read while the preview is still open; textoPreparado
                              // first waits for the preparation to finish.
                              impresso = textoPreparado(r);
                              if (noPreview)
                                  noPreview(w);
                              w->close();
                          },
                          [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    r.ImprimirRelatorio();
    // vistos is copied out while resp still exists, before it is destroyed at return.
    if (vistos)
        *vistos = resp.vistos;
    return impresso;
}

// Answers the report managers as they come, whatever shows between them:
// the first prints its first layout, the next one closes.
class RespostaGerenciadores : public QObject {
public:
    // Polls every 5 ms for the active modal window and answers each manager once: the first with
    // Visualizar, any later one with Desistir. It is used where the preview is not answered
    // through RespostasModais, for instance when the preview may close before anyone could answer
    // it.
    RespostaGerenciadores()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *m = qobject_cast<TfrmFastRepSelec *>(QApplication::activeModalWidget());
            // m_vistos holds QPointers, which turn null when their manager is deleted. A new
            // manager created at a freed address is therefore not mistaken for one already
            // answered.
            if (!m || m_vistos.contains(QPointer<QWidget>(m)))
                return;
            m_vistos << m;
            // The post-increment lets the first manager see 0. Afterwards vezes holds how many
            // managers were answered, which the tests expect to be 2.
            if (vezes++ == 0)
                m->btVisualizar->click();
            else
                m->btDesistir->click();
        });
        m_timer.start(5);
    }
    // Number of managers answered so far.
    int vezes = 0;

private:
    QList<QPointer<QWidget>> m_vistos;
    QTimer m_timer;
};

// Calls back with every window as it shows.
class AoMostrar : public QObject {
public:
    // Installs itself as an application-wide event filter at construction, so it also sees windows
    // that the runner creates and the test never touches directly.
    explicit AoMostrar(std::function<void(QWidget *)> f) : m_f(std::move(f)) { qApp->installEventFilter(this); }
    // Object names of the windows shown, in the order they appeared; a window shown twice is
    // listed twice.
    QStringList nomes;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only Show events of top-level widgets count; child widgets appearing inside a window are
        // skipped.
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()) {
            nomes << o->objectName();
            m_f(static_cast<QWidget *>(o));
        }
        // Returning false lets every event, Show included, go on to its target unchanged.
        return false;
    }

private:
    std::function<void(QWidget *)> m_f;
};

} // namespace

// Each slot with a _data twin runs once per row of that table.
class TestRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowWithoutLayoutsIsNamed_data();
    void windowWithoutLayoutsIsNamed();
    void functionsRegisteredForTheLayouts();
    void windowsCarryTheirNamesAndCaptions();
    void managerListsByDescriptionAndReopensUntilClosed();
    void storedOrderAppliedAndRestored_data();
    void storedOrderAppliedAndRestored();
    void variablesOfTheLayoutAreReplaced();
    void functions_data();
    void functions();
    void corruptLayoutLeavesTheManagerUsable();
    void loadingByCodeOrFileName();
    void standardColumnTexts();
    void savingAStandardLayoutCreatesANewRow_data();
    void savingAStandardLayoutCreatesANewRow();
    void failedSaveStoresNothingHalfWay();
    void descriptionCheckedWithLetterCase_data();
    void descriptionCheckedWithLetterCase();
    void cancellingTheSaveStoresNothing_data();
    void cancellingTheSaveStoresNothing();
    void jobsOfThreeRecords();
    void jobsOfADatasetWithNestedItems();
    void cancellingTheFirstJobPrintsNothing();
    void emailExportWritesTwoFiles();
    void emailFromTheStandardPreview_data();
    void emailFromTheStandardPreview();
    void ownPreview_data();
    void ownPreview();
    void ownPreviewNavigatesAndFinds();
    void managerClosedByTheTitleBarYieldsNothing();
    void orderNamingAMissingField();
    void sortDialogControls();
    void sortDialogOfSeveralDatasets();
    void sortDialogInTheDesigner_data();
    void sortDialogInTheDesigner();
    void twoDatasets_data();
    void twoDatasets();
    void masterDetailKeepsTheMastersDataSource_data();
    void masterDetailKeepsTheMastersDataSource();
    void baseLayoutByTheConfiguredName_data();
    void baseLayoutByTheConfiguredName();
    void printingFromTheStandardPreview_data();
    void printingFromTheStandardPreview();
    void printDialogChoicesAreHonoured_data();
    void printDialogChoicesAreHonoured();
    void nestedDetailsPrintUnderTheirOwnMaster();
    void alterarOnlyForUsersWhoDesignReports_data();
    void alterarOnlyForUsersWhoDesignReports();
    void alterarOpensTheSelectedLayoutAndTheListKeepsItsColumns();
    void overwritingALayoutDeletedMeanwhileIsReported();
    void aDerivedLayoutSavedTwiceFollowsItsBase();
    void emailFilesGoWhenThePreviewCloses();
    void theSaveQuestionsAppearOverTheDesigner();
    void previewOpensWhileTheReportIsPrepared_data();
    void previewOpensWhileTheReportIsPrepared();
    void errorWhilePreparingIsShownOnceAfterThePreview();
};

void TestRunner::windowWithoutLayoutsIsNamed_data()
{
    QTest::addColumn<QString>("formulario");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("no layout") << "frmNada"
                               << "DMFastReport: Não existe nenhum relatório configurado para o formulário \"frmNada\".";
    // the name reaches the database as a value, quote and all
    QTest::newRow("quote in the name")
        << "frmO'Nada" << "DMFastReport: Não existe nenhum relatório configurado para o formulário \"frmO'Nada\".";
    // An empty window name gets a different warning from the one naming the window.
    QTest::newRow("no window") << "" << "DMFastReport: Formulário de origem não informado";
}

void TestRunner::windowWithoutLayoutsIsNamed()
{
    QFETCH(QString, formulario);
    QFETCH(QString, aviso);
    SessaoTeste s;
    // The only layout belongs to frmOutra, so the lookup must filter by window name and find
    // nothing for these names.
    gravarLayout(1, QStringLiteral("De outra janela"), QStringLiteral("frmOutra"), layoutNomes(false));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = formulario;
    r.ImprimirRelatorio();
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().text, aviso);
    QCOMPARE(MessageBox::recorded().first().icon, QMessageBox::Warning);
    // One warning, with the warning icon, and the current report code stays 0.
    QCOMPARE(r.CodigoRelatorio, 0);
}

void TestRunner::functionsRegisteredForTheLayouts()
{
    SessaoTeste s;
    QWidget dono;
    TdmFastReport r(&dono);
    QStringList declaracoes, descricoes;
    // The functions are read in registration order, and each must carry the same category.
    for (const rpt::UserFunction &f : r.frxReport.functions()) {
        QCOMPARE(f.category, QString("ZPX - Funções"));
        declaracoes << f.declaration;
        descricoes << f.description;
    }
    QCOMPARE(declaracoes, (QStringList{"function ExtensoMoeda(xValor: Currency): string",
                                       "function Extenso(xValor: Currency): string",
                                       "function RemoveCaracterString(xValor, xCaracter: String): string",
                                       "function SubstituiCaracterString(xValor, xCaracter, xSubstituto: String): string",
                                       "function ProximoDiaUtil(xData: Date): Date",
                                       "function FormatarCpfCnpj(xCpfCnpj: String): string"}));
    QCOMPARE(descricoes, (QStringList{"Valor por Extenso - Moeda", "Valor por Extenso", "Remove caractere de String",
                                      "Substitui um caractere por outro caractere dentro da String",
                                      "Retorna o próximo dia útil da data informada", "Formatar CPF/CNPJ"}));
    // With nothing configured, the base layout's file name is RelatorioBase2.fr3.
    // aDerivedLayoutSavedTwiceFollowsItsBase stores its base row under that name.
    QCOMPARE(r.RelatorioBase, QString("RelatorioBase2.fr3"));
}

void TestRunner::windowsCarryTheirNamesAndCaptions()
{
    SessaoTeste s;
    QWidget dono;
    // Compares caption and action name as one 'text|action' string, so a wrong pair shows both
    // values in the failure.
    auto botao = [](TVXButton *b, const char *texto, const char *imagem) {
        return b->text() + QLatin1Char('|') + b->Action() == QString::fromUtf8(texto) + QLatin1Char('|')
                                                                 + QString::fromLatin1(imagem);
    };

    TfrmFastRepSelec selec(nullptr, &dono);
    QCOMPARE(selec.objectName(), QString("frmFastRepSelec"));
    QCOMPARE(selec.windowTitle(), QString("Relatórios disponíveis"));
    // Equal minimum and maximum sizes fix the manager at 533×232.
    QCOMPARE(selec.minimumSize(), QSize(533, 232));
    QCOMPARE(selec.maximumSize(), QSize(533, 232));
    QCOMPARE(selec.GroupBox1->title(), QString(" Selecione o relatório "));
    QVERIFY(botao(selec.btVisualizar, "Imprimir", "IMPRIMIR"));
    QVERIFY(botao(selec.btModificar, "Alterar", "ALTERAR"));
    // Alterar starts hidden and disabled; alterarOnlyForUsersWhoDesignReports checks for whom it
    // is shown.
    QVERIFY(selec.btModificar->isHidden() && !selec.btModificar->isEnabled());
    QVERIFY(botao(selec.btDesistir, "Fechar", "FECHAR"));
    QVERIFY(selec.findChild<TDataSetTableModel *>(QStringLiteral("dsRepForm")));

    TfrmFastRepSalvar salvar(&dono);
    QCOMPARE(salvar.objectName(), QString("frmFastRepSalvar"));
    QCOMPARE(salvar.windowTitle(), QString("Salvar Fast Report"));
    QCOMPARE(salvar.rgSalvar->title(), QString(" Opções para Salvar o Relatório "));
    QStringList itens;
    for (QRadioButton *r : salvar.rgSalvar->findChildren<QRadioButton *>())
        itens << r->text();
    QCOMPARE(itens, (QStringList{"Salvar Relatório", "Criar Novo Relatório", "Cancelar"}));
    // The save choice starts on 0, Salvar Relatório. setItemSelecionado selects by that same
    // index, so 2 is Cancelar.
    QCOMPARE(salvar.ItemSelecionado(), 0);
    salvar.setItemSelecionado(2);
    QCOMPARE(salvar.ItemSelecionado(), 2);
    QVERIFY(botao(salvar.btSalvar, "OK", "OK2"));
    QVERIFY(salvar.btSalvar->isDefault());

    TfrmFastRepSaveAs descricao(&dono);
    QCOMPARE(descricao.objectName(), QString("frmFastRepSaveAs"));
    QCOMPARE(descricao.windowTitle(), QString("Descrição do relatório"));
    QVERIFY(botao(descricao.BitBtn1, "Gravar", "GRAVAR"));
    QVERIFY(botao(descricao.BitBtn2, "Desistir", "DESISTIR"));
    QCOMPARE(descricao.edDesc->maxLength(), 255);

    TfrmPreviewFastReport preview(&dono, nullptr);
    QCOMPARE(preview.objectName(), QString("frmPreviewFastReport"));
    QCOMPARE(preview.windowTitle(), QString("Preview"));
    QCOMPARE(preview.Label1->text(), QString("Qtde Paginas por Impressão"));
    // The count spinner starts at 1.
    QCOMPARE(preview.ceNumPag->value(), 1);
    QVERIFY(botao(preview.VXButton1, "Imprimir", "IMPRIMIR"));
    // the top row in its order, the navigation pictures from the window's own list
    QStringList ordem;
    QStringList acoes;
    const QList<QWidget *> topo = {preview.VXButton1, preview.Label1, preview.ceNumPag, preview.VXButton2,
                                   preview.VXButton3, preview.VXButton4, preview.VXButton5, preview.VXButton6,
                                   preview.VXButton7, preview.VXButton8, preview.VXButton9};
    // The top row's order is read from the layout of the panel holding the first button. Moving or
    // adding widgets there changes the list this compares.
    QWidget *painel = preview.VXButton1->parentWidget();
    for (int i = 0; i < painel->layout()->count(); ++i)
        if (QWidget *w = painel->layout()->itemAt(i)->widget())
            ordem << w->objectName();
    QStringList esperado;
    for (QWidget *w : topo)
        esperado << w->objectName();
    QCOMPARE(ordem, esperado);
    // A '*' marks a button whose picture comes from an image list other than VXImageList1. Only
    // Fechar does; VXImageList1 holds seven images.
    for (TVXButton *b : {preview.VXButton2, preview.VXButton3, preview.VXButton4, preview.VXButton5,
                         preview.VXButton6, preview.VXButton7, preview.VXButton8, preview.VXButton9})
        acoes << b->Action() + (b->ImageList() == preview.VXImageList1 ? QString() : QStringLiteral("*"));
    QCOMPARE(acoes, (QStringList{"ZOOM IN", "ZOOM OUT", "FIRST", "PRIOR", "NEXT", "LAST", "PROCURAR", "FECHAR*"}));
    QCOMPARE(preview.VXImageList1->Images().Count(), 7);
    // A resolved index of 0 or more means the button's picture was found in its list. Both ends of
    // the row are checked: zoom in, and Fechar from the other list.
    QVERIFY(preview.VXButton2->ResolvedIndex() >= 0);
    QVERIFY(preview.VXButton9->ResolvedIndex() >= 0);
}

void TestRunner::managerListsByDescriptionAndReopensUntilClosed()
{
    SessaoTeste s;
    // Three rows for frmT, stored in an order unlike their descriptions, plus one row for another
    // window that must not be listed. Row 3 is marked standard.
    gravarLayout(1, QStringLiteral("Zeta"), QStringLiteral("frmT"), layoutNomes(false));
    gravarLayout(2, QStringLiteral("Alfa"), QStringLiteral("frmT"), layoutNomes(false));
    gravarLayout(3, QStringLiteral("Meio"), QStringLiteral("frmT"), layoutNomes(false), {}, 1);
    gravarLayout(4, QStringLiteral("Outra janela"), QStringLiteral("frmOutra"), layoutNomes(false));
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA"), QStringLiteral("BIA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Titulo = QStringLiteral("Pessoas d'Ávila");
    r.Formulario = QStringLiteral("frmT");
    QStringList descricoes;
    QString impresso;
    bool congelado = false;
    // The manager's grid is read in model order. Column 1 holds descriptions and column 2 the
    // standard mark as text, so Alfa (0) and Meio (1) read 0 - Não and 1 - Sim. Code and standard
    // columns must be at least as wide as their header and content hints.
    RespostasModais resp({[&](QWidget *w) {
                        auto *m = qobject_cast<TfrmFastRepSelec *>(w);
                        QVERIFY(m);
                        auto *g = m->dbgRepForm;
                        for (int i = 0; i < g->model()->rowCount(); ++i)
                            descricoes << g->model()->index(i, 1).data().toString();
                        QCOMPARE(g->model()->index(0, 2).data().toString(), QString("0 - Não"));
                        QCOMPARE(g->model()->index(1, 2).data().toString(), QString("1 - Sim"));
                        QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QString("Relatórios"));
                        // code and standard columns: never narrower than their title or values
                        for (int c : {0, 2}) {
                            QVERIFY(g->columnWidth(c) >= g->horizontalHeader()->sectionSizeHint(c));
                            QVERIFY(g->columnWidth(c) >= static_cast<QAbstractItemView *>(g)->sizeHintForColumn(c));
                        }
                        // After sorting, row 2 is Zeta; a double-click on it prints, the same way
                        // Imprimir does.
                        g->setCurrentIndex(g->model()->index(2, 0));
                        emit g->doubleClicked(g->currentIndex());
                    },
                    [&](QWidget *w) {
                        impresso = textoPreparado(r);
                        // The owner's updates are read while the preview is up. The run turns them
                        // off on the owner window and must turn them on again by the end.
                        congelado = !dono.updatesEnabled();
                        w->close();
                    },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    r.ImprimirRelatorio();
    QVERIFY(congelado);
    QCOMPARE(descricoes, (QStringList{"Alfa", "Meio", "Zeta"}));
    QCOMPARE(resp.vistos, (QStringList{"frmFastRepSelec", "frxPreviewPadrao", "frmFastRepSelec"}));
    // The apostrophe in the title reaches the printed text as typed.
    QVERIFY2(impresso.contains(QStringLiteral("Pessoas d'Ávila")), qPrintable(impresso));
    QVERIFY(impresso.contains(QStringLiteral("BIA")));
    // After Fechar the current report code goes back to 0.
    QCOMPARE(r.CodigoRelatorio, 0);
    QVERIFY(dono.updatesEnabled());
}

void TestRunner::storedOrderAppliedAndRestored_data()
{
    QTest::addColumn<bool>("comDialogo");
    QTest::addColumn<QString>("ordem");
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<bool>("daSuite");
    const QStringList original{"CARLA", "ANA", "BIA"};
    // ordem is the stored sort: fields joined by ';', with ' @DESC' for descending. 'CIDADE;NOME
    // @DESC' sorts C, B, A by CIDADE and prints CARLA, BIA, ANA. An empty order keeps insertion
    // order, and a layout without the dialog (SO) ignores the stored order altogether.
    QTest::newRow("OP ascending") << true << "NOME" << QStringList{"ANA", "BIA", "CARLA"} << false;
    QTest::newRow("OP descending") << true << "CIDADE;NOME @DESC" << QStringList{"CARLA", "BIA", "ANA"} << false;
    QTest::newRow("OP without order") << true << "" << original << false;
    QTest::newRow("SO ignores the order") << false << "NOME" << original << false;
    // The same sort, run on a TVXClientDataSet.
    QTest::newRow("OP on the suite's dataset") << true << "NOME" << QStringList{"ANA", "BIA", "CARLA"} << true;
}

void TestRunner::storedOrderAppliedAndRestored()
{
    QFETCH(bool, comDialogo);
    QFETCH(QString, ordem);
    QFETCH(QStringList, esperado);
    QFETCH(bool, daSuite);
    SessaoTeste s;
    // The order is stored on the layout row itself, through gravarLayout's ordem argument.
    gravarLayout(7, QStringLiteral("Ordem"), QStringLiteral("frmT"), layoutNomes(comDialogo), ordem);
    QWidget dono;
    const QStringList nomes{QStringLiteral("CARLA"), QStringLiteral("ANA"), QStringLiteral("BIA")};
    auto ds = daSuite ? pessoas<TVXClientDataSet>(nomes) : pessoas(nomes);
    const QStringList antes = coluna(ds.get());
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    const QString impresso = imprimirUmaVez(r);
    QCOMPARE(r.ModoOrdenacao, comDialogo ? QString("OP") : QString("SO"));
    QStringList linhas;
    // Only lines equal to an expected name are kept, in print order, so title and page lines do
    // not count.
    for (const QString &l : impresso.split(QLatin1Char('\n')))
        if (esperado.contains(l.trimmed()))
            linhas << l.trimmed();
    QCOMPARE(linhas, esperado);
    // Whatever the sort did during the run, the caller's dataset is back in its own order.
    QCOMPARE(coluna(ds.get()), antes);
}

void TestRunner::variablesOfTheLayoutAreReplaced()
{
    SessaoTeste s;
    gravarLayout(8, QStringLiteral("Var"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    // A caller's extra variable whose value contains quotes, to check the escaping.
    r.VariaveisExtras = {{QStringLiteral("EXTRA"), QStringLiteral("um 'dois'")}};
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btVisualizar->click(); },
                    [&](QWidget *w) { w->close(); },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    r.ImprimirRelatorio();
    QStringList nomes, valores;
    // The layout's own MINHA is gone. The run rewrites the variable list with four standard names
    // followed by the extras, in that order.
    for (const auto &v : r.frxReport.layout().variables) {
        nomes << v.name;
        valores << v.expression;
    }
    QCOMPARE(nomes, (QStringList{"TITULO_RELATORIO", "NOME_EMPRESA", "COD_EMPRESA", "CODIGO_RELATORIO", "EXTRA"}));
    // String values become quoted expressions with inner quotes doubled, so um 'dois' becomes 'um
    // ''dois'''. CODIGO_RELATORIO stays a bare number: the row's code, 8.
    QCOMPARE(valores.last(), QString("'um ''dois'''"));
    QCOMPARE(valores.at(3), QString("8"));
}

void TestRunner::functions_data()
{
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QVariant>("esperado");
    // ProximoDiaUtil drops the time and moves a Saturday or a Sunday to the following Monday. A
    // Friday is already a working day and is returned as it is.
    QTest::newRow("saturday") << "ProximoDiaUtil" << QVariantList{QDateTime(QDate(2026, 12, 12), QTime(15, 30))}
                              << QVariant(QDate(2026, 12, 14));
    QTest::newRow("sunday") << "ProximoDiaUtil" << QVariantList{QDate(2026, 12, 13)} << QVariant(QDate(2026, 12, 14));
    QTest::newRow("friday") << "ProximoDiaUtil" << QVariantList{QDateTime(QDate(2026, 12, 11), QTime(9, 0))}
                            << QVariant(QDate(2026, 12, 11));
    // Twelve digits, a length that is neither CPF nor CNPJ, only lose their punctuation. Fourteen
    // digits get the CNPJ mask.
    QTest::newRow("12 digits") << "FormatarCpfCnpj" << QVariantList{"123.456.789-012"} << QVariant("123456789012");
    QTest::newRow("cnpj") << "FormatarCpfCnpj" << QVariantList{"11222333000181"} << QVariant("11.222.333/0001-81");
    // Removal is case-sensitive: 'c' takes out only the lowercase c, and the C stays.
    QTest::newRow("remove") << "RemoveCaracterString" << QVariantList{"a-b-C-c", "c"} << QVariant("a-b-C-");
    QTest::newRow("replace") << "SubstituiCaracterString" << QVariantList{"a.b.c", ".", "/"} << QVariant("a/b/c");
    // Both spelled-out forms begin with a space, and two million ends in 'de '. These exact
    // strings are what the layouts receive.
    QTest::newRow("money in words") << "ExtensoMoeda" << QVariantList{1013.10}
                                    << QVariant(" Um Mil e Treze Reais e Dez Centavos");
    QTest::newRow("number in words") << "Extenso" << QVariantList{2000000.0} << QVariant(" Dois Milhões de ");
}

void TestRunner::functions()
{
    QFETCH(QString, funcao);
    QFETCH(QVariantList, args);
    QFETCH(QVariant, esperado);
    const auto todas = FuncoesRelatorio::Todas();
    // Exactly six functions, each name matched once, so a duplicate or a missing registration
    // fails here.
    QCOMPARE(todas.size(), 6);
    int chamadas = 0;
    for (const auto &f : todas) {
        QCOMPARE(f.category, QString("ZPX - Funções"));
        if (f.name == funcao) {
            QCOMPARE(f.call(args), esperado);
            ++chamadas;
        }
    }
    QCOMPARE(chamadas, 1);
}

void TestRunner::corruptLayoutLeavesTheManagerUsable()
{
    SessaoTeste s;
    // Two unusable layouts: bytes that are not a layout at all, and a layout of an unknown version
    // 99. The explicit length keeps the leading zero byte from ending the array.
    gravarLayout(9, QStringLiteral("A corrompido"), QStringLiteral("frmT"), QByteArray("\x00\x01PK garbage", 12));
    gravarLayout(10, QStringLiteral("B novo"), QStringLiteral("frmT"),
                 QByteArrayLiteral("<report version=\"99\"></report>"));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    // The manager lists 'A corrompido' first by description. After it fails, the second answer
    // picks row 1, 'B novo', which fails too, and the third answer closes. Each failure brings the
    // manager back, three appearances in all.
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btVisualizar->click(); },
                    [&](QWidget *w) {
                        auto *m = qobject_cast<TfrmFastRepSelec *>(w);
                        m->dbgRepForm->setCurrentIndex(m->dbgRepForm->model()->index(1, 0));
                        m->btVisualizar->click();
                    },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    r.ImprimirRelatorio();
    QCOMPARE(resp.vistos.count(QStringLiteral("frmFastRepSelec")), 3);
    QCOMPARE(MessageBox::recorded().size(), 2);
    // Each failure shows one message naming the failing row's code, in the order tried.
    QVERIFY(MessageBox::recorded().at(0).text.contains(QStringLiteral("9")));
    QVERIFY(MessageBox::recorded().at(1).text.contains(QStringLiteral("10")));
    QVERIFY(dono.updatesEnabled());
}

void TestRunner::loadingByCodeOrFileName()
{
    SessaoTeste s;
    QByteArray outro = layoutNomes(false);
    // The second layout differs only by its name, so layout().name tells which row was loaded.
    outro.replace("name=\"Teste\"", "name=\"PorArquivo\"");
    gravarLayout(21, QStringLiteral("Por código"), QStringLiteral("frmT"), layoutNomes(false));
    gravarLayout(22, QStringLiteral("Por arquivo"), QStringLiteral("frmT"), outro, {}, 0, QStringLiteral("Etiqueta.fr3"));
    QWidget dono;
    TdmFastReport r(&dono);
    rpt::Report relatorio;
    // Code 21 is given together with row 22's file name; the code wins.
    QVERIFY(r.CarregarRelatorio(relatorio, 21, QStringLiteral("Etiqueta.fr3")));
    QCOMPARE(relatorio.layout().name, QString("Teste"));
    // no row: the report keeps what it had, nothing is said
    QVERIFY(!r.CarregarRelatorio(relatorio, 99, QString()));
    QVERIFY(!r.CarregarRelatorio(relatorio, 0, QStringLiteral("Nenhum.fr3")));
    QCOMPARE(relatorio.layout().name, QString("Teste"));
    // by file name when no code is given; a folder in the name is left out
    QVERIFY(r.CarregarRelatorio(relatorio, 0, QStringLiteral("C:\\Relatorios\\Etiqueta.fr3")));
    QCOMPARE(relatorio.layout().name, QString("PorArquivo"));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestRunner::standardColumnTexts()
{
    SessaoTeste s;
    QWidget dono;
    TdmFastReport r(&dono);
    // Only 0 and 1 have a text; other numbers and a null value give an empty string.
    QCOMPARE(r.cdsRepFormPADRAO_RPGetText(0), QString("0 - Não"));
    QCOMPARE(r.cdsRepFormPADRAO_RPGetText(1), QString("1 - Sim"));
    QCOMPARE(r.cdsRepFormPADRAO_RPGetText(2), QString());
    QCOMPARE(r.cdsRepFormPADRAO_RPGetText(QVariant()), QString());
}

void TestRunner::savingAStandardLayoutCreatesANewRow_data()
{
    QTest::addColumn<int>("padrao");
    QTest::newRow("standard") << 1;
    // only an ordinary layout (0 or nothing) is ever written over
    QTest::newRow("mark of another module") << 2;
}

void TestRunner::savingAStandardLayoutCreatesANewRow()
{
    QFETCH(int, padrao);
    SessaoTeste s;
    s.sistema()->Usuario = QStringLiteral("MARIA");
    // Row 11 has the sort dialog and the order NOME, and padrao is 1 or 2 depending on the data
    // row. Either way the save must write a new row and leave row 11 with its mark.
    gravarLayout(11, QStringLiteral("Padrão"), QStringLiteral("frmT"), layoutNomes(true), QStringLiteral("NOME"), padrao);
    // Two stored orders, for two datasets, which must be carried over to the new row.
    TestDatabase::exec(s.banco, {"insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, "
                                 "ORDENACAO_RO) values (0, 11, 'frxDBDataset1', 'NOME')",
                                 "insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, "
                                 "ORDENACAO_RO) values (0, 11, 'frxDBDataset2', 'X;Y @DESC')"});
    // The generator is set so that the next code is 501.
    TestDatabase::exec(s.banco, {"set generator COD_REPORTS to 500"});
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    {
        // The designer is closed at once. Opening it loads row 11, and the save below then works
        // on that row.
        RespostasModais designer({[&](QWidget *w) { w->close(); }});
        r.DesenharRelatorio(11);
    }
    // Salvar keeps the default choice 0. For this row the description dialog still opens,
    // prefilled with the row's own description. That description is refused with a message; the
    // second one is accepted.
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSalvar *>(w)->btSalvar->click(); },
                    [&](QWidget *w) {
                        auto *d = qobject_cast<TfrmFastRepSaveAs *>(w);
                        QCOMPARE(d->edDesc->text(), QString("Padrão"));
                        d->BitBtn1->click(); // the standard description is taken
                        d->edDesc->setText(QStringLiteral("Minha cópia"));
                        d->BitBtn1->click();
                    }});
    // The save reports success even though the first description was refused.
    QVERIFY(r.frxDesignerSaveReport(r.frxReport));
    QCOMPARE(MessageBox::recorded().last().text,
             QString("A descrição informada já existe. Informe uma descrição diferente."));
    // The new row has code 501, standard mark 0, system 5, the session's user, the same window and
    // order, no file name, and a change date.
    QCOMPARE(s.linhas("select CODIGO_RP, DESCRICAO_RP, PADRAO_RP, SISTEMA_RP, USUARIO_RP, FORMULARIO_RP, ORDEM_RP, "
                      "coalesce(NOMEARQUIVO_RP, '-'), iif(DTALTER_RP is null, 'NAO', 'SIM') from REPORTS "
                      "where CODIGO_RP <> 11"),
             (QStringList{"501|Minha cópia|0|5|MARIA|frmT|NOME|-|SIM"}));
    QCOMPARE(r.CodigoRelatorio, 501);
    QCOMPARE(s.linhas("select PADRAO_RP, DESCRICAO_RP from REPORTS where CODIGO_RP = 11"),
             (QStringList{QString::number(padrao) + QStringLiteral("|Padrão")}));
    // Both stored orders are copied to the new row's code, with their dataset names and texts.
    QCOMPARE(s.linhas("select o.ID_RO, o.FRX_USER_NAME_RO, o.ORDENACAO_RO from REPORTS_ORDENACAO o "
                      "join REPORTS r on r.CODIGO_RP = o.COD_REPORTS_RO where r.CODIGO_RP <> 11 "
                      "order by o.FRX_USER_NAME_RO"),
             (QStringList{"0|frxDBDataset1|NOME", "0|frxDBDataset2|X;Y @DESC"}));
    QVERIFY(r.CodigoRelatorio != 11);
}

void TestRunner::failedSaveStoresNothingHalfWay()
{
    SessaoTeste s;
    QByteArray xml = layoutNomes(true);
    xml = comListaDB(xml);
    gravarLayout(19, QStringLiteral("Vários"), QStringLiteral("frmT"), xml, QStringLiteral("NOME"));
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    {
        RespostasModais designer({[&](QWidget *w) { w->close(); }});
        r.DesenharRelatorio(19);
    }
    // With cbListaDB in the sort dialog the mode is TD, and opening the designer loads one entry
    // per report dataset into cdsRepOrd; here only frxDBDataset1.
    QCOMPARE(r.ModoOrdenacao, QString("TD"));
    QCOMPARE(r.cdsRepOrd.size(), 1);
    // the layout's row is written first, then a sort order the table cannot hold
    r.Ordenacao = QStringLiteral("CIDADE");
    // 300 characters exceed what ORDENACAO_RO holds, so writing the orders throws after the layout
    // row was written.
    r.cdsRepOrd.first().ORDENACAO_RO = QString(300, QLatin1Char('X'));
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSalvar *>(w)->btSalvar->click(); }});
    // The error must leave frxDesignerSaveReport as an exception rather than as a returned
    // success.
    QVERIFY_THROWS_EXCEPTION(std::exception, r.frxDesignerSaveReport(r.frxReport));
    QCOMPARE(resp.vistos, QStringList{"frmFastRepSalvar"});
    // The layout row keeps its old order and no change date, and no order row exists, so the
    // earlier write of the layout row did not persist on its own.
    QCOMPARE(s.linhas("select ORDEM_RP, iif(DTALTER_RP is null, 'NAO', 'SIM') from REPORTS"),
             QStringList{"NOME|NAO"});
    QCOMPARE(s.linhas("select count(*) from REPORTS_ORDENACAO"), QStringList{"0"});
}

void TestRunner::descriptionCheckedWithLetterCase_data()
{
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<bool>("aceita");
    // The comparison is exact and case-sensitive, and covers only the current window's
    // descriptions. A different letter case, a prefix, or another window's description are all
    // accepted.
    QTest::newRow("same text") << "Romaneio" << false;
    QTest::newRow("other letter case") << "ROMANEIO" << true;
    QTest::newRow("part of a description") << "Roman" << true;
    QTest::newRow("another window's description") << "Outra" << true;
}

void TestRunner::descriptionCheckedWithLetterCase()
{
    QFETCH(QString, descricao);
    QFETCH(bool, aceita);
    SessaoTeste s;
    gravarLayout(1, QStringLiteral("Romaneio"), QStringLiteral("frmT"), layoutNomes(false));
    gravarLayout(2, QStringLiteral("Outra"), QStringLiteral("frmOutra"), layoutNomes(false));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    TClientDataSet *lista = r.cdsRepForm;
    // the manager's list, loaded as for a print
    RespostasModais manager({[&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    // Opening the manager and closing it fills cdsRepForm with frmT's rows, the list the
    // description dialog checks against. Its single row shows that frmOutra's layout is not
    // included.
    r.ImprimirRelatorio();
    QCOMPARE(lista->RecordCount(), 1);
    TfrmFastRepSaveAs d(&dono);
    d.setRepForm(lista);
    bool abertaAposAviso = false;
    RespostasModais resp({[&](QWidget *w) {
        auto *janela = qobject_cast<TfrmFastRepSaveAs *>(w);
        janela->edDesc->setText(descricao);
        janela->BitBtn1->click();
        // After a refusal the dialog stays open with the typed text. Desistir then closes it, so
        // ShowModal does not return Accepted.
        abertaAposAviso = janela->isVisible() && janela->edDesc->text() == descricao;
        if (abertaAposAviso)
            janela->BitBtn2->click();
    }});
    const int resultado = d.ShowModal();
    QCOMPARE(resultado == QDialog::Accepted, aceita);
    QCOMPARE(abertaAposAviso, !aceita);
    QCOMPARE(MessageBox::recorded().size(), aceita ? 0 : 1);
    if (!aceita)
        QCOMPARE(MessageBox::recorded().first().text,
                 QString("A descrição informada já existe. Informe uma descrição diferente."));
}

void TestRunner::cancellingTheSaveStoresNothing_data()
{
    QTest::addColumn<bool>("naDescricao");
    // Cancelar ends the save in the choice dialog. Desistir is reached by choosing Criar Novo
    // Relatório and then cancelling the description dialog.
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Desistir") << true;
}

void TestRunner::cancellingTheSaveStoresNothing()
{
    QFETCH(bool, naDescricao);
    SessaoTeste s;
    gravarLayout(12, QStringLiteral("Comum"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    {
        RespostasModais designer({[&](QWidget *w) { w->close(); }});
        r.DesenharRelatorio(12);
    }
    RespostasModais resp({[&](QWidget *w) {
                        auto *salvar = qobject_cast<TfrmFastRepSalvar *>(w);
                        // no title-bar buttons: only OK ends it
                        QCOMPARE(salvar->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint
                                                          | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
                                 Qt::WindowFlags());
                        // close() is refused, so the dialog is still visible afterwards and only
                        // btSalvar ends it.
                        salvar->close();
                        QVERIFY(salvar->isVisible());
                        salvar->setItemSelecionado(naDescricao ? 1 : 2);
                        salvar->btSalvar->click();
                    },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSaveAs *>(w)->BitBtn2->click(); }});
    // Either way the save returns false and only the original row remains.
    QVERIFY(!r.frxDesignerSaveReport(r.frxReport));
    QCOMPARE(s.linhas("select count(*) from REPORTS"), QStringList{"1"});
}

void TestRunner::jobsOfThreeRecords()
{
    SessaoTeste s;
    QWidget dono;
    QStringList nomes;
    for (int i = 1; i <= 7; ++i)
        nomes << QStringLiteral("PESSOA%1").arg(i);
    auto ds = pessoas(nomes);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.frxReport.load(layoutNomes(false));
    r.frxReport.setVariable(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Lista'"));
    QStringList arquivos;
    int dialogos = 0;
    // Each job gets its own PDF, numbered by how many were made before it: lote1, lote2, lote3.
    TdmFastReport::AntesDeImprimir() = [&](QPrinter &p) {
        arquivos << s.folder.path() + QStringLiteral("/lote%1.pdf").arg(arquivos.size() + 1);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(arquivos.last());
    };
    // The dialog hook counts its calls and always confirms.
    TdmFastReport::DialogoImpressaoPadrao() = [&](QPrinter &, QWidget *, int, int) {
        ++dialogos;
        return true;
    };
    // Seven records in jobs of three give jobs of 3, 3 and 1. The print dialog is asked for once,
    // not once per job.
    r.ImprimirEmLotes(3);
    TdmFastReport::AntesDeImprimir() = nullptr;
    QCOMPARE(arquivos.size(), 3);
    QCOMPARE(dialogos, 1);
    const QList<QStringList> esperado = {{"PESSOA1", "PESSOA2", "PESSOA3"}, {"PESSOA4", "PESSOA5", "PESSOA6"}, {"PESSOA7"}};
    for (int i = 0; i < 3; ++i) {
        const QString texto = TextoDoPdf(arquivos.at(i));
        // A name counts only when followed by a line end or a space.
        for (const QString &n : nomes)
            QCOMPARE(texto.contains(n + QLatin1Char('\n')) || texto.contains(n + QLatin1Char(' ')),
                     esperado.at(i).contains(n));
    }
    // bound to the caller's dataset again
    r.frxReport.prepare();
    QVERIFY(rpt::TextExport::toText(*r.frxReport.prepared()).contains(QStringLiteral("PESSOA7")));
    QVERIFY(rpt::TextExport::toText(*r.frxReport.prepared()).contains(QStringLiteral("PESSOA1")));
}

void TestRunner::jobsOfADatasetWithNestedItems()
{
    SessaoTeste s;
    QWidget dono;
    // orders with their items: the job table takes the orders, the item
    // definitions come along
    TClientDataSet pedidos;
    pedidos.setObjectName(QStringLiteral("cdsPedidos"));
    pedidos.FieldDefs().Add(QStringLiteral("NOME"), ftString, 40);
    // ITENS is a nested dataset field whose ITEM child is defined here. itens is bound to it, so
    // each order holds its own items.
    pedidos.FieldDefs().Add(QStringLiteral("ITENS"), ftDataSet).ChildDefs
        << TFieldDef{QStringLiteral("ITEM"), ftInteger, 0, 0, false, {}, TProviderFlags(pfInUpdate), {}};
    pedidos.CreateDataSet();
    TClientDataSet itens;
    itens.setDataSetField(pedidos.FieldByName(QStringLiteral("ITENS")));
    for (int i = 1; i <= 4; ++i) {
        pedidos.Append();
        pedidos.FieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("PEDIDO%1").arg(i));
        pedidos.Post();
        // itens can be opened once the first order exists; from then on it edits the current
        // order's items.
        if (!itens.Active())
            itens.Open();
        itens.Append();
        itens.FieldByName(QStringLiteral("ITEM"))->setAsInteger(i);
        itens.Post();
    }
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(&pedidos);
    r.frxReport.load(layoutNomes(false));
    r.frxReport.setVariable(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Pedidos'"));
    QStringList arquivos;
    TdmFastReport::AntesDeImprimir() = [&](QPrinter &p) {
        arquivos << s.folder.filePath(QStringLiteral("pedidos%1.pdf").arg(arquivos.size() + 1));
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(arquivos.last());
    };
    TdmFastReport::DialogoImpressaoPadrao() = [](QPrinter &, QWidget *, int, int) { return true; };
    // Four orders in jobs of three give two files; the second holds PEDIDO4 only.
    r.ImprimirEmLotes(3);
    TdmFastReport::AntesDeImprimir() = nullptr;
    // No message may be recorded while the jobs copy orders that carry nested items.
    QVERIFY2(MessageBox::recorded().isEmpty(), qPrintable(MessageBox::recorded().value(0).text));
    QCOMPARE(arquivos.size(), 2);
    const QString segundo = TextoDoPdf(arquivos.at(1));
    QVERIFY2(segundo.contains(QStringLiteral("PEDIDO4")), qPrintable(segundo));
    QVERIFY(!segundo.contains(QStringLiteral("PEDIDO3")));
    // the caller's orders and items are untouched
    QCOMPARE(pedidos.RecordCount(), 4);
    // On the last order, the nested items show that order's single item, 4.
    pedidos.Last();
    QCOMPARE(itens.RecordCount(), 1);
    QCOMPARE(itens.FieldByName(QStringLiteral("ITEM"))->AsInteger(), 4);
}

void TestRunner::cancellingTheFirstJobPrintsNothing()
{
    SessaoTeste s;
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA"), QStringLiteral("BIA"), QStringLiteral("CAIO")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.frxReport.load(layoutNomes(false));
    r.frxReport.setVariable(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Lista'"));
    int impressos = 0;
    TdmFastReport::AntesDeImprimir() = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(s.folder.filePath(QStringLiteral("lote%1.pdf").arg(++impressos)));
    };
    // Declining the first job's print dialog stops the run: the output hook ran once, and no later
    // job followed.
    TdmFastReport::DialogoImpressaoPadrao() = [](QPrinter &, QWidget *, int, int) { return false; };
    r.ImprimirEmLotes(2);
    TdmFastReport::AntesDeImprimir() = nullptr;
    // The dialog hook is set back to an always-confirming one for the tests that follow.
    TdmFastReport::DialogoImpressaoPadrao() = [](QPrinter &, QWidget *, int, int) { return true; };
    QCOMPARE(impressos, 1);
    // The hook named a file, but nothing was written to it.
    QVERIFY(!QFile::exists(s.folder.filePath(QStringLiteral("lote1.pdf"))));
    QVERIFY(MessageBox::recorded().isEmpty());
    // bound to the caller's dataset again
    r.frxReport.prepare();
    QVERIFY(textoPreparado(r).contains(QStringLiteral("CAIO")));
}

void TestRunner::emailExportWritesTwoFiles()
{
    SessaoTeste s;
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.frxReport.load(layoutNomes(false));
    r.frxReport.setVariable(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Lista'"));
    // ExportarEmail works on the prepared report, so the report is prepared first.
    r.frxReport.prepare();
    // With no mail hook set, each of these two exports leaves its own folder under Email, next to
    // the executable.
    r.ExportarEmail();
    r.ExportarEmail();
    // a folder per export, the files named after the report (no title here)
    const QDir pasta(QDir(AppPaths::executableDir()).filePath(QStringLiteral("Email")));
    QStringList pdfs, htmls;
    for (const QString &exportacao : pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir d(pasta.filePath(exportacao));
        // Each folder holds both formats, named Relatorio because this report has no title.
        QCOMPARE(d.entryList(QDir::Files), (QStringList{"Relatorio.html", "Relatorio.pdf"}));
        pdfs << d.filePath(QStringLiteral("Relatorio.pdf"));
        htmls << d.filePath(QStringLiteral("Relatorio.html"));
    }
    QCOMPARE(pdfs.size(), 2);
    QCOMPARE(htmls.size(), 2);
    QVERIFY(TextoDoPdf(pdfs.first()).contains(QStringLiteral("ANA")));
    // Without a mail client hook, the last message points the user to the e-mail window.
    QVERIFY(MessageBox::recorded().last().text.contains(QStringLiteral("janela de e-mail")));

    // handed over: the files go
    TEmailRelatorio recebido;
    // The hook returns whether the attachment existed when handed over; a true result makes the
    // runner delete the export.
    EmailRelatorio::ClienteEmail() = [&](QWidget *, const TEmailRelatorio &e) {
        recebido = e;
        return QFile::exists(e.anexo);
    };
    r.AssuntoEmail = QStringLiteral("Assunto");
    r.ExportarEmail();
    EmailRelatorio::ClienteEmail() = nullptr;
    QCOMPARE(recebido.assunto, QString("Assunto"));
    QVERIFY(recebido.corpo.contains(QStringLiteral("ANA")));
    // Once handed over, the file and its export folder are gone.
    QVERIFY(!QFile::exists(recebido.anexo));
    QVERIFY(!QFileInfo::exists(QFileInfo(recebido.anexo).path()));
    // The first two exports were never handed over, so their files are removed here; their folders
    // are left.
    for (const QString &f : pdfs + htmls)
        QFile::remove(f);
}

void TestRunner::emailFromTheStandardPreview_data()
{
    QTest::addColumn<QString>("emailPadrao");
    QTest::newRow("standard e-mail window") << "S";
    QTest::newRow("mail client") << "N";
}

void TestRunner::emailFromTheStandardPreview()
{
    QFETCH(QString, emailPadrao);
    // EMAIL_PADRAO S selects the standard e-mail window (JanelaPadrao), and N the mail client
    // hook.
    const bool padrao = emailPadrao == QLatin1String("S");
    SessaoTeste s({SessaoTeste::iniPadrao()},
                  {linhaParametro("CONFIG_RELATORIOS", "EMAIL_PADRAO", emailPadrao)});
    gravarLayout(40, QStringLiteral("Lista"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    r.Titulo = QStringLiteral("Clientes de Ávila");
    r.AssuntoEmail = QStringLiteral("Lista de clientes");
    QList<TEmailRelatorio> janela, cliente;
    QStringList anexosExistiam;
    // receber builds a hook that appends to the list it was given; onde is captured by reference,
    // so the hook appends to janela or cliente itself. It also notes which of the two exports
    // existed at hand-over.
    auto receber = [&](QList<TEmailRelatorio> &onde) {
        return [&](QWidget *, const TEmailRelatorio &e) {
            onde << e;
            anexosExistiam << (QFile::exists(e.anexo) ? QStringLiteral("pdf") : QString())
                    + (QFile::exists(QString(e.anexo).replace(QLatin1String(".pdf"), QLatin1String(".html")))
                           ? QStringLiteral("+html")
                           : QString());
            return true;
        };
    };
    EmailRelatorio::JanelaPadrao() = receber(janela);
    EmailRelatorio::ClienteEmail() = receber(cliente);
    QStringList vistos;
    // The e-mail action is triggered in the preview, before imprimirUmaVez closes it.
    imprimirUmaVez(r, &vistos, [](QWidget *w) { w->findChild<QAction *>(QStringLiteral("EmailExport"))->trigger(); });
    EmailRelatorio::JanelaPadrao() = nullptr;
    EmailRelatorio::ClienteEmail() = nullptr;
    QCOMPARE(vistos, (QStringList{"frmFastRepSelec", "frxPreviewPadrao", "frmFastRepSelec"}));
    QVERIFY2(MessageBox::recorded().isEmpty(), qPrintable(MessageBox::recorded().value(0).text));
    QCOMPARE(janela.size(), padrao ? 1 : 0);
    QCOMPARE(cliente.size(), padrao ? 0 : 1);
    const TEmailRelatorio e = padrao ? janela.first() : cliente.first();
    QCOMPARE(anexosExistiam, QStringList{"pdf+html"});
    // The attachment sits in its own folder inside Email and is named after the report's title.
    QCOMPARE(QFileInfo(QFileInfo(e.anexo).path()).dir().dirName(), QString("Email"));
    QCOMPARE(QFileInfo(e.anexo).fileName(), QString("Clientes de Ávila.pdf")); // the reader sees the report's name
    // The standard window gets a fixed subject and body. The mail client gets AssuntoEmail as
    // subject and the report's HTML, with its accents removed, as body.
    if (padrao) {
        QCOMPARE(e.assunto, QString("Enviar Relatório"));
        QCOMPARE(e.corpo, QString("Relatório em Anexo..."));
    } else {
        QCOMPARE(e.assunto, QString("Lista de clientes"));
        // the HTML of the report, without accents
        QVERIFY2(e.corpo.contains(QStringLiteral("Clientes de Avila")), qPrintable(e.corpo));
        QVERIFY(!e.corpo.contains(QStringLiteral("Ávila")));
        QVERIFY(e.corpo.contains(QStringLiteral("ANA")));
    }
    // handed over: the exported files are gone
    QVERIFY(!QFile::exists(e.anexo));
    QVERIFY(!QFile::exists(QString(e.anexo).replace(QLatin1String(".pdf"), QLatin1String(".html"))));
}

void TestRunner::ownPreview_data()
{
    QTest::addColumn<QString>("parametro");
    QTest::addColumn<int>("inicial");
    // The parameter gives ceNumPag's starting value; an empty or non-numeric one gives 1.
    QTest::newRow("50") << "50" << 50;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("abc") << "abc" << 1;
}

void TestRunner::ownPreview()
{
    QFETCH(QString, parametro);
    QFETCH(int, inicial);
    SessaoTeste s({SessaoTeste::iniPadrao()},
                  {linhaParametro("CONFIG_IMPRESSAO", "QTDE_MAX_ETIQ_MODO_DIRETO", parametro)});
    gravarLayout(13, QStringLiteral("Etiquetas"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    QStringList nomes;
    for (int i = 1; i <= 5; ++i)
        nomes << QStringLiteral("ETIQ%1").arg(i);
    auto ds = pessoas(nomes);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    // PreviewProprio swaps the standard preview for TfrmPreviewFastReport, with its own buttons
    // and job printing.
    r.PreviewProprio = true;
    int lotes = 0;
    TdmFastReport::AntesDeImprimir() = [&](QPrinter &p) {
        ++lotes;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(s.folder.path() + QStringLiteral("/etiq%1.pdf").arg(lotes));
    };
    TdmFastReport::DialogoImpressaoPadrao() = [](QPrinter &, QWidget *, int, int) { return true; };
    int valorInicial = -1;
    double zoom = 0;
    int paginas = 0;
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btVisualizar->click(); },
                    [&](QWidget *w) {
                        auto *p = qobject_cast<TfrmPreviewFastReport *>(w);
                        QVERIFY(p);
                        esperarPreparo(r);
                        valorInicial = p->ceNumPag->value();
                        paginas = p->frxPreview->pageCount();
                        // Three zoom-in clicks take the zoom to 1.75.
                        for (int i = 0; i < 3; ++i)
                            p->VXButton2->click();
                        zoom = p->frxPreview->zoom();
                        // 0 is raised to 1 when the field is left (ceNumPagExit).
                        p->ceNumPag->setValue(0);
                        p->ceNumPagExit();
                        QCOMPARE(p->ceNumPag->value(), 1);
                        // With 2 per job, printing splits the 5 records into 2, 2 and 1, so the
                        // third PDF holds ETIQ5 and not ETIQ4.
                        p->ceNumPag->setValue(2);
                        p->VXButton1->click();
                    },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    r.ImprimirRelatorio();
    TdmFastReport::AntesDeImprimir() = nullptr;
    QCOMPARE(resp.vistos, (QStringList{"frmFastRepSelec", "frmPreviewFastReport", "frmFastRepSelec"}));
    QCOMPARE(valorInicial, inicial);
    QCOMPARE(zoom, 1.75);
    // The five labels fit on one page.
    QCOMPARE(paginas, 1);
    QCOMPARE(lotes, 3); // 5 records in jobs of 2
    QVERIFY(TextoDoPdf(s.folder.path() + QStringLiteral("/etiq3.pdf")).contains(QStringLiteral("ETIQ5")));
    QVERIFY(!TextoDoPdf(s.folder.path() + QStringLiteral("/etiq3.pdf")).contains(QStringLiteral("ETIQ4")));
}

void TestRunner::ownPreviewNavigatesAndFinds()
{
    SessaoTeste s;
    gravarLayout(41, QStringLiteral("Etiquetas"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    QStringList nomes;
    // 150 zero-padded names fill several pages; ETIQ120 is searched for below.
    for (int i = 1; i <= 150; ++i)
        nomes << QStringLiteral("ETIQ%1").arg(i, 3, 10, QLatin1Char('0'));
    auto ds = pessoas(nomes);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    r.PreviewProprio = true;
    QList<int> paginas;
    int total = 0;
    bool maximizada = false;
    QString paginaAchada;
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btVisualizar->click(); },
                          [&](QWidget *w) {
                              auto *p = qobject_cast<TfrmPreviewFastReport *>(w);
                              esperarPreparo(r);
                              maximizada = p->isMaximized();
                              total = p->frxPreview->pageCount();
                              // VXButton7, 5, 4 and 6 are LAST, PRIOR, FIRST and NEXT, as
                              // windowsCarryTheirNamesAndCaptions lists them. Page numbers are
                              // zero-based, so the clicks give total − 1, total − 2, 0 and 1.
                              for (TVXButton *b : {p->VXButton7, p->VXButton5, p->VXButton4, p->VXButton6}) {
                                  b->click();
                                  paginas << p->frxPreview->pageNumber();
                              }
                              // the search asks its text, outside the answering timer
                              QTimer::singleShot(0, p, [&, p] {
                                  p->VXButton8->click();
                                  // The found page's text comes from splitting the text export at
                                  // form feeds and indexing it with the preview's zero-based page
                                  // number.
                                  paginaAchada = rpt::TextExport::toText(*r.frxReport.prepared())
                                                     .split(QLatin1Char('\f'))
                                                     .value(p->frxPreview->pageNumber());
                                  // VXButton9 closes the preview.
                                  p->VXButton9->click();
                              });
                          },
                          [&](QWidget *w) {
                              // The search's input dialog is the third modal window, answered with
                              // the text to find.
                              auto *d = qobject_cast<QInputDialog *>(w);
                              QVERIFY(d);
                              d->setTextValue(QStringLiteral("ETIQ120"));
                              d->accept();
                          },
                          [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    r.ImprimirRelatorio();
    QCOMPARE(resp.vistos.first(), QString("frmFastRepSelec"));
    QCOMPARE(resp.vistos.at(1), QString("frmPreviewFastReport"));
    // Four windows in all: the manager, the preview, the search input and the manager again.
    QCOMPARE(resp.vistos.size(), 4);
    QVERIFY(maximizada);
    QVERIFY2(total > 2, qPrintable(QString::number(total)));
    QCOMPARE(paginas, (QList<int>{total - 1, total - 2, 0, 1}));
    QVERIFY2(paginaAchada.contains(QStringLiteral("ETIQ120")), qPrintable(paginaAchada));
}

void TestRunner::managerClosedByTheTitleBarYieldsNothing()
{
    SessaoTeste s;
    gravarLayout(14, QStringLiteral("Um"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    // Closing the manager by its title bar is the only answer given.
    RespostasModais resp({[&](QWidget *w) { w->close(); }});
    r.ImprimirRelatorio();
    QCOMPARE(resp.vistos, QStringList{"frmFastRepSelec"});
    // No layout ran: the code stays 0 and no message is shown.
    QCOMPARE(r.CodigoRelatorio, 0);
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestRunner::orderNamingAMissingField()
{
    SessaoTeste s;
    gravarLayout(15, QStringLiteral("Campo sumido"), QStringLiteral("frmT"), layoutNomes(true),
                 QStringLiteral("NAO_EXISTE"));
    QWidget dono;
    auto ds = pessoas({QStringLiteral("B"), QStringLiteral("A")});
    // The caller's own index on CIDADE must survive the failed sort.
    ds->setIndexFieldNames(QStringLiteral("CIDADE"));
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btVisualizar->click(); },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    r.ImprimirRelatorio();
    // The failed sort stops the run before any preview, so only the manager shows, twice.
    QCOMPARE(resp.vistos, (QStringList{"frmFastRepSelec", "frmFastRepSelec"}));
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY2(MessageBox::recorded().first().text.contains(QStringLiteral("Erro ao ordernar os campos \"NAO_EXISTE\"")),
             qPrintable(MessageBox::recorded().first().text));
    QCOMPARE(ds->IndexFieldNames(), QString("CIDADE"));
    // CIDADE of B and A is B and A, so the index still reads A then B.
    QCOMPARE(coluna(ds.get()), (QStringList{"A", "B"}));
    QVERIFY(dono.updatesEnabled());
}

void TestRunner::twoDatasets_data()
{
    QTest::addColumn<QString>("ordem2");
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<int>("erros");
    // Dataset 1 is sorted by NOME descending and prints ZECA, ANA; dataset 2 is sorted by NOME and
    // prints XX1, XX2. When dataset 2's order names a missing field, it keeps its own CIDADE
    // index; both rows hold X there, and they print XX2, XX1.
    QTest::newRow("both sorted") << "NOME" << QStringList{"ZECA", "ANA", "XX1", "XX2"} << 0;
    QTest::newRow("second fails") << "NAO_EXISTE" << QStringList{"ZECA", "ANA", "XX2", "XX1"} << 1;
}

void TestRunner::twoDatasets()
{
    QFETCH(QString, ordem2);
    QFETCH(QStringList, esperado);
    QFETCH(int, erros);
    SessaoTeste s;
    QByteArray xml = layoutNomes(true);
    // A second master band, on frxDBDataset2, follows the first inside the page.
    xml.replace("</page>", "  <band type=\"masterData\" name=\"MasterData2\" dataset=\"frxDBDataset2\" height=\"6\">\n"
                           "      <text name=\"Nome2\" width=\"100\" height=\"5\">[frxDBDataset2.\"NOME\"]</text>\n"
                           "    </band>\n  </page>");
    xml = comListaDB(xml);
    gravarLayout(16, QStringLiteral("Dois"), QStringLiteral("frmT"), xml);
    {
        TSQLQuery q;
        q.SQLConnection = Sistema()->ConexaoDB;
        // One order row per dataset name, written with bound values since ordem2 varies between
        // rows.
        q.SQL << QStringLiteral("insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) "
                                "values (0, 16, :N, :O)");
        q.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral("frxDBDataset1"));
        q.ParamByName(QStringLiteral("O")).setAsString(QStringLiteral("NOME @DESC"));
        q.ExecSQL();
        q.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral("frxDBDataset2"));
        q.ParamByName(QStringLiteral("O")).setAsString(ordem2);
        q.ExecSQL();
    }
    QWidget dono;
    auto ds1 = pessoas({QStringLiteral("ANA"), QStringLiteral("ZECA")});
    auto ds2 = pessoas({QStringLiteral("XX2"), QStringLiteral("XX1")});
    ds2->setIndexFieldNames(QStringLiteral("CIDADE"));
    // The second dataset's link is created only as a child of dono, which owns and deletes it.
    new TfrxDBDataset(&dono, QStringLiteral("frxDBDataset2"), ds2.get());
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds1.get());
    r.Formulario = QStringLiteral("frmT");
    const QString impresso = imprimirUmaVez(r);
    QCOMPARE(r.ModoOrdenacao, QString("TD"));
    QStringList linhas;
    for (const QString &l : impresso.split(QLatin1Char('\n')))
        if (esperado.contains(l.trimmed()))
            linhas << l.trimmed();
    QCOMPARE(linhas, esperado);
    // The error names the missing field and the dataset's object name; both datasets here are
    // named cdsPessoas.
    QCOMPARE(MessageBox::recorded().size(), erros);
    if (erros)
        QVERIFY(MessageBox::recorded().first().text.startsWith(
            QStringLiteral("Erro ao ordernar os campos \"NAO_EXISTE\" do \"cdsPessoas\".")));
    // each dataset back in its own order, controls on again
    QCOMPARE(coluna(ds1.get()), (QStringList{"ANA", "ZECA"}));
    QCOMPARE(ds2->IndexFieldNames(), QString("CIDADE"));
    QVERIFY(!ds1->ControlsDisabled());
    QVERIFY(!ds2->ControlsDisabled());
}

void TestRunner::sortDialogControls()
{
    rpt::Report relatorio;
    // A minimal layout whose dialog has the controls TDialogoOrdenacao looks up by name; listDisp
    // comes with an item of its own.
    relatorio.load(QByteArrayLiteral(
        "<report version=\"1\" name=\"Ordem\">\n  <page name=\"Page1\"/>\n"
        "  <dialog name=\"dpOrdenacao\" caption=\"Ordenação\" width=\"420\" height=\"300\">\n"
        "    <control type=\"listbox\" name=\"listDisp\" left=\"8\" top=\"8\" width=\"150\" height=\"200\">"
        "<item>DO LAYOUT</item></control>\n"
        "    <control type=\"listbox\" name=\"listSelec\" left=\"250\" top=\"8\" width=\"150\" height=\"200\"/>\n"
        "    <control type=\"speedbutton\" name=\"sbUp\" left=\"170\" top=\"40\" width=\"30\" height=\"25\"/>\n"
        "    <control type=\"speedbutton\" name=\"sbDown\" left=\"170\" top=\"70\" width=\"30\" height=\"25\"/>\n"
        "    <control type=\"speedbutton\" name=\"sbOrdenarCamposDisp\" left=\"170\" top=\"100\" width=\"30\" "
        "height=\"25\"/>\n"
        "    <control type=\"checkbox\" name=\"cbOrdenarDecrescente\" left=\"8\" top=\"220\"/>\n"
        "  </dialog>\n</report>\n"));
    rpt::ReportDialog dialogo(*relatorio.layout().findDialog(QStringLiteral("dpOrdenacao")));
    TDialogoOrdenacao c(dialogo);
    QVERIFY(c.valido());
    auto itens = [](QListWidget *l) {
        QStringList v;
        for (int i = 0; i < l->count(); ++i)
            v << l->item(i)->text();
        return v;
    };
    // Buttons are found by name through the running dialog, under the names the layout gives them.
    auto clicar = [&](const char *nome) { dialogo.control<QAbstractButton>(QString::fromLatin1(nome))->click(); };
    auto duploClique = [](QListWidget *l, int linha) {
        l->setCurrentRow(linha);
        emit l->itemDoubleClicked(l->currentItem());
    };

    // the stored order: its fields chosen, in its order, the rest available
    c.Preencher({"PEDIDO", "NOME", "CIDADE", "DATA"}, QStringLiteral("CIDADE;PEDIDO @DESC"));
    // Preencher replaces the layout's own item. The fields not in the order stay available in
    // field order, and @DESC checks the box.
    QCOMPARE(itens(c.listDisp), (QStringList{"NOME", "DATA"}));
    QCOMPARE(itens(c.listSelec), (QStringList{"CIDADE", "PEDIDO"}));
    QVERIFY(c.cbOrdenarDecrescente->isChecked());

    // up and down move the selected field one place; nothing past the ends
    c.listSelec->setCurrentRow(1);
    // Trace: row 1 moved up gives PEDIDO, CIDADE. A second up does nothing at the top. The first
    // down moves PEDIDO back to the end, and the second does nothing there.
    clicar("sbUp");
    QCOMPARE(itens(c.listSelec), (QStringList{"PEDIDO", "CIDADE"}));
    QCOMPARE(c.listSelec->currentRow(), 0);
    clicar("sbUp");
    QCOMPARE(itens(c.listSelec), (QStringList{"PEDIDO", "CIDADE"}));
    clicar("sbDown");
    clicar("sbDown");
    QCOMPARE(itens(c.listSelec), (QStringList{"CIDADE", "PEDIDO"}));
    QCOMPARE(c.listSelec->currentItem()->text(), QString("PEDIDO"));

    // double-clicks move fields between the lists, to the end
    duploClique(c.listDisp, 1);
    // Row 1 of listDisp is DATA, which goes to the end of listSelec. CIDADE then goes back to the
    // end of listDisp, and sbOrdenarCamposDisp sorts that list alphabetically.
    QCOMPARE(itens(c.listSelec), (QStringList{"CIDADE", "PEDIDO", "DATA"}));
    duploClique(c.listSelec, 0);
    QCOMPARE(itens(c.listDisp), (QStringList{"NOME", "CIDADE"}));
    clicar("sbOrdenarCamposDisp");
    QCOMPARE(itens(c.listDisp), (QStringList{"CIDADE", "NOME"}));
    // Ordem joins the selected fields with ';' and adds ' @DESC' while the box is checked.
    QCOMPARE(c.Ordem(), QString("PEDIDO;DATA @DESC"));
    c.cbOrdenarDecrescente->setChecked(false);
    QCOMPARE(c.Ordem(), QString("PEDIDO;DATA"));

    // no order stored: nothing chosen, ascending
    c.Preencher({"PEDIDO", "NOME"}, QString());
    QCOMPARE(itens(c.listDisp), (QStringList{"PEDIDO", "NOME"}));
    QVERIFY(itens(c.listSelec).isEmpty());
    QVERIFY(!c.cbOrdenarDecrescente->isChecked());
    QCOMPARE(c.Ordem(), QString());
}

void TestRunner::sortDialogOfSeveralDatasets()
{
    SessaoTeste s;
    // The same user that sortDialogInTheDesigner's first row allows with no groups and no
    // parameter.
    s.sistema()->Usuario = QStringLiteral("ZENVIK");
    QByteArray xml = layoutNomes(true);
    xml.replace("</dialog>", "<control type=\"listbox\" name=\"listSelec\" left=\"200\" top=\"8\" width=\"150\" "
                             "height=\"200\"/>\n<control type=\"combobox\" name=\"cbListaDB\" left=\"8\" top=\"240\" "
                             "width=\"150\" height=\"20\"/>\n</dialog>");
    gravarLayout(20, QStringLiteral("Dois conjuntos"), QStringLiteral("frmT"), xml);
    // Only frxDBDataset2 has a stored order.
    TestDatabase::exec(s.banco, {"insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, "
                                 "ORDENACAO_RO) values (0, 20, 'frxDBDataset2', 'QTDE')"});
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TClientDataSet produtos(&dono);
    produtos.setObjectName(QStringLiteral("cdsProdutos"));
    produtos.FieldDefs().Add(QStringLiteral("PRODUTO"), ftString, 20);
    produtos.FieldDefs().Add(QStringLiteral("QTDE"), ftInteger);
    produtos.CreateDataSet();
    new TfrxDBDataset(&dono, QStringLiteral("frxDBDataset2"), &produtos);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    QStringList conjuntos, disponiveis, escolhidos;
    RespostasModais resp({[&](QWidget *w) {
                              // The sort action runs from a zero-delay timer, outside the current
                              // handler, so the dialog it opens can be answered by the next one.
                              // The designer then closes.
                              QTimer::singleShot(0, w, [&, w] {
                                  w->findChild<QAction *>(QStringLiteral("acOrdenacao"))->trigger();
                                  w->close();
                              });
                          },
                          [&](QWidget *w) {
                              // The combobox lists both report datasets. Choosing the second fills
                              // the lists with its fields, with its stored QTDE already selected.
                              auto *combo = w->findChild<QComboBox *>(QStringLiteral("cbListaDB"));
                              for (int i = 0; i < combo->count(); ++i)
                                  conjuntos << combo->itemText(i);
                              combo->setCurrentIndex(1);
                              auto *disp = w->findChild<QListWidget *>(QStringLiteral("listDisp"));
                              auto *selec = w->findChild<QListWidget *>(QStringLiteral("listSelec"));
                              for (int i = 0; i < disp->count(); ++i)
                                  disponiveis << disp->item(i)->text();
                              for (int i = 0; i < selec->count(); ++i)
                                  escolhidos << selec->item(i)->text();
                              disp->setCurrentRow(0);
                              // Moving PRODUTO after QTDE gives the order QTDE;PRODUTO.
                              emit disp->itemDoubleClicked(disp->currentItem());
                              qobject_cast<QDialog *>(w)->accept();
                          },
                          [&](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); },
                          [&](QWidget *w) { qobject_cast<TfrmFastRepSalvar *>(w)->btSalvar->click(); }});
    r.DesenharRelatorio(20);
    // The empty name is a QMessageBox answered Yes, before the save choice appears. It is not
    // among MessageBox::recorded, which stays empty.
    QCOMPARE(resp.vistos, (QStringList{"frxDesigner", "dpOrdenacao", "", "frmFastRepSalvar"}));
    QCOMPARE(conjuntos, (QStringList{"frxDBDataset1", "frxDBDataset2"}));
    // the fields of the dataset chosen in the list, its stored order chosen
    QCOMPARE(disponiveis, QStringList{"PRODUTO"});
    QCOMPARE(escolhidos, QStringList{"QTDE"});
    // frxDBDataset1 is stored as well, with an empty order.
    QCOMPARE(s.linhas("select FRX_USER_NAME_RO, ORDENACAO_RO from REPORTS_ORDENACAO where COD_REPORTS_RO = 20 "
                      "order by FRX_USER_NAME_RO"),
             (QStringList{"frxDBDataset1|", "frxDBDataset2|QTDE;PRODUTO"}));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestRunner::sortDialogInTheDesigner_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("autorizacao");
    QTest::addColumn<QString>("grupos");
    QTest::addColumn<bool>("autorizado");
    // The first row's user is allowed with no parameter and no groups. Anyone else needs
    // AUTORIZ_ALTERACAO_USUARIO set to S and group 7 among their groups. '2-7' passes; '2' alone,
    // or N, fails.
    QTest::newRow("maker's user") << "ZENVIK" << "" << "" << true;
    QTest::newRow("FAST_REPORT member, changes allowed") << "MARIA" << "S" << "2-7" << true;
    QTest::newRow("FAST_REPORT member, changes not allowed") << "MARIA" << "N" << "2-7" << false;
    QTest::newRow("changes allowed, not a member") << "MARIA" << "S" << "2" << false;
}

void TestRunner::sortDialogInTheDesigner()
{
    QFETCH(QString, usuario);
    QFETCH(QString, autorizacao);
    QFETCH(QString, grupos);
    QFETCH(bool, autorizado);
    SessaoTeste s(SessaoTeste::iniPadrao(),
                  {QStringLiteral("insert into GRUPOS (CODIGO_GR, DESC_GR) values (2, 'EXPEDICAO')"),
                   QStringLiteral("insert into GRUPOS (CODIGO_GR, DESC_GR) values (7, 'FAST_REPORT')"),
                   linhaParametro("CONFIG_RELATORIOS", "AUTORIZ_ALTERACAO_USUARIO", autorizacao)});
    s.sistema()->Usuario = usuario;
    s.sistema()->GruposUsuario = grupos;
    QByteArray xml = layoutNomes(true);
    xml.replace("</dialog>", "<control type=\"listbox\" name=\"listSelec\" left=\"200\" top=\"8\" width=\"150\" "
                             "height=\"200\"/>\n<control type=\"checkbox\" name=\"cbOrdenarDecrescente\" left=\"8\" "
                             "top=\"220\" width=\"150\" height=\"20\"/>\n</dialog>");
    gravarLayout(17, QStringLiteral("Ordenável"), QStringLiteral("frmT"), xml);
    QWidget dono;
    auto ds = pessoas({QStringLiteral("BIA"), QStringLiteral("ANA"), QStringLiteral("CAIO")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    QString ordemNoDesenho;
    QStringList disponiveis;
    // Handlers are added only for the windows an authorised user sees. An unauthorised user gets
    // only the designer, whose sort action opens nothing.
    QList<RespostasModais::Handler> passos = {[&](QWidget *w) {
        // outside the answering timer, which the dialogs opened here need
        QTimer::singleShot(0, w, [&, w] {
            w->findChild<QAction *>(QStringLiteral("acOrdenacao"))->trigger();
            // r.Ordenacao is read right after the action, before the save.
            ordemNoDesenho = r.Ordenacao;
            w->close();
        });
    }};
    if (autorizado)
        passos << [&](QWidget *w) {
            auto *disp = w->findChild<QListWidget *>(QStringLiteral("listDisp"));
            for (int i = 0; i < disp->count(); ++i)
                disponiveis << disp->item(i)->text();
            disp->setCurrentRow(0);
            emit disp->itemDoubleClicked(disp->currentItem());
            w->findChild<QCheckBox *>(QStringLiteral("cbOrdenarDecrescente"))->setChecked(true);
            qobject_cast<QDialog *>(w)->accept();
        } << [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            box->button(QMessageBox::Yes)->click();
        } << [&](QWidget *w) { qobject_cast<TfrmFastRepSalvar *>(w)->btSalvar->click(); };
    RespostasModais resp(passos);
    r.DesenharRelatorio(17);
    if (!autorizado) {
        QCOMPARE(resp.vistos, QStringList{"frxDesigner"});
        // Not authorised: the stored order stays empty.
        QCOMPARE(s.linhas("select coalesce(ORDEM_RP, '') from REPORTS"), QStringList{""});
        return;
    }
    QVERIFY(MessageBox::recorded().isEmpty());
    // NOME and CIDADE are offered. Picking NOME and descending gives 'NOME @DESC', which the save
    // stores in ORDEM_RP.
    QCOMPARE(disponiveis, (QStringList{"NOME", "CIDADE"}));
    QCOMPARE(ordemNoDesenho, QString("NOME @DESC"));
    QCOMPARE(resp.vistos, (QStringList{"frxDesigner", "dpOrdenacao", "", "frmFastRepSalvar"}));
    QCOMPARE(s.linhas("select ORDEM_RP from REPORTS where CODIGO_RP = 17"), QStringList{"NOME @DESC"});
    // The caller's dataset keeps its insertion order.
    QCOMPARE(coluna(ds.get()), (QStringList{"BIA", "ANA", "CAIO"}));
}

void TestRunner::masterDetailKeepsTheMastersDataSource_data()
{
    QTest::addColumn<bool>("naAreaMdi");
    QTest::newRow("window of its own") << false;
    QTest::newRow("window in the main window's MDI area") << true;
}

void TestRunner::masterDetailKeepsTheMastersDataSource()
{
    QFETCH(bool, naAreaMdi);
    SessaoTeste s;
    QMainWindow principalDoPrograma;
    auto *area = new QMdiArea(&principalDoPrograma);
    principalDoPrograma.setCentralWidget(area);
    QByteArray xml = layoutNomes(true);
    xml = comListaDB(xml);
    gravarLayout(18, QStringLiteral("Pedidos"), QStringLiteral("frmT"), xml);
    // an order stored for the detail: a detail is not sorted apart
    TestDatabase::exec(s.banco, {"insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, "
                                 "ORDENACAO_RO) values (0, 18, 'frxDBDataset3', 'ITEM @DESC')"});

    // the window: a main dataset, an order with its items (nested), and a
    // dataset that belongs to no window, each shown through a data source
    QWidget dono;
    dono.setObjectName(QStringLiteral("frmPedidos"));
    if (naAreaMdi)
        area->addSubWindow(&dono);
    // Released from its unique_ptr and given to dono, which owns and deletes it from here on.
    auto *principal = pessoas({QStringLiteral("ANA"), QStringLiteral("BIA")}).release();
    principal->setParent(&dono);
    auto *pedidos = new TClientDataSet(&dono);
    pedidos->setObjectName(QStringLiteral("cdsPedidos"));
    pedidos->FieldDefs().Add(QStringLiteral("PEDIDO"), ftInteger);
    pedidos->FieldDefs().Add(QStringLiteral("ITENS"), ftDataSet).ChildDefs
        << TFieldDef{QStringLiteral("ITEM"), ftInteger, 0, 0, false, {}, TProviderFlags(pfInUpdate), {}};
    pedidos->CreateDataSet();
    auto *itens = new TClientDataSet(&dono);
    itens->setObjectName(QStringLiteral("cdsItens"));
    itens->setDataSetField(pedidos->FieldByName(QStringLiteral("ITENS")));
    for (int pedido = 1; pedido <= 2; ++pedido) {
        pedidos->Append();
        pedidos->FieldByName(QStringLiteral("PEDIDO"))->setAsInteger(pedido);
        pedidos->Post();
        if (!itens->Active())
            itens->Open();
        // Order 1 gets item 1; order 2 gets items 1 and 2.
        for (int item = 1; item <= pedido; ++item) {
            itens->Append();
            itens->FieldByName(QStringLiteral("ITEM"))->setAsInteger(item);
            itens->Post();
        }
    }
    // avulso has no parent, so it belongs to no window.
    auto avulso = pessoas({QStringLiteral("ZE")});
    new TfrxDBDataset(&dono, QStringLiteral("frxDBDataset2"), pedidos);
    new TfrxDBDataset(&dono, QStringLiteral("frxDBDataset3"), itens);
    // Each data source is a TDataSetTableModel child of dono, named as the runner lists it when
    // disconnected.
    auto fonte = [&](const char *nome, TClientDataSet *ds) {
        auto *f = new TDataSetTableModel(ds, &dono);
        f->setObjectName(QString::fromLatin1(nome));
        return f;
    };
    TDataSetTableModel *dsPrincipal = fonte("dsPrincipal", principal);
    TDataSetTableModel *dsPedidos = fonte("dsPedidos", pedidos);
    TDataSetTableModel *dsItens = fonte("dsItens", itens);
    TDataSetTableModel *dsAvulso = fonte("dsAvulso", avulso.get());
    // the window left its main dataset past the last record
    principal->Last();
    principal->Next();
    QVERIFY(principal->Eof());
    // An index on the detail, which the run must leave in place.
    itens->setIndexFieldNames(QStringLiteral("ITEM"));

    TdmFastReport r(&dono);
    r.setDataSetPrincipal(principal);
    r.Formulario = QStringLiteral("frmT");
    QList<TClientDataSet *> durante;
    QStringList desligadas;
    QString ordemDoDetalhe;
    QStringList vistos;
    // Read while the preview is up.
    imprimirUmaVez(r, &vistos, [&](QWidget *) {
        ordemDoDetalhe = itens->IndexName() + QLatin1Char('|') + itens->IndexFieldNames();
        durante = {dsPrincipal->dataSet(), dsPedidos->dataSet(), dsItens->dataSet(), dsAvulso->dataSet()};
        for (const auto &l : std::as_const(r.cdsListaDataSource))
            desligadas << l.NOME_DATASOURCE + QLatin1Char('/') + l.NOME_CLIENTDATASET + QLatin1Char('/') + l.NOME_OWNER;
    });
    QCOMPARE(vistos, (QStringList{"frmFastRepSelec", "frxPreviewPadrao", "frmFastRepSelec"}));
    QCOMPARE(r.ModoOrdenacao, QString("TD"));
    // the master is sorted, the detail keeps its order during and after the run
    QStringList ordenados;
    for (const auto &o : std::as_const(r.cdsRepOrd))
        ordenados << o.FRX_USER_NAME_RO;
    // cdsRepOrd covers all three report datasets, even though the detail's stored order is not
    // applied.
    QCOMPARE(ordenados, (QStringList{"frxDBDataset1", "frxDBDataset2", "frxDBDataset3"}));
    // No named index, and ITEM as the index fields: 'ITEM @DESC' was never applied.
    QCOMPARE(ordemDoDetalhe, QString("|ITEM"));
    QCOMPARE(itens->IndexFieldNames(), QString("ITEM"));
    // The only dataset recorded as a master is cdsPedidos, the one whose field holds the nested
    // items.
    QCOMPARE(r.ListaMestres, QStringList{"cdsPedidos"});
    // during the run: the master and the dataset of no window keep their
    // data sources, the others are disconnected
    QCOMPARE(durante, (QList<TClientDataSet *>{nullptr, pedidos, nullptr, avulso.get()}));
    // Each disconnected source is noted as source/dataset/owner, and the list is emptied once they
    // are reconnected.
    QCOMPARE(desligadas, (QStringList{"dsPrincipal/cdsPessoas/frmPedidos", "dsItens/cdsItens/frmPedidos"}));
    // afterwards every data source is back, the main dataset on its first record
    QCOMPARE(dsPrincipal->dataSet(), principal);
    QCOMPARE(dsItens->dataSet(), itens);
    QCOMPARE(dsPedidos->dataSet(), pedidos);
    QVERIFY(r.cdsListaDataSource.isEmpty());
    QVERIFY(!principal->Eof());
    QCOMPARE(principal->RecNo(), 1);
    QCOMPARE(dsPrincipal->rowCount(), 2);
}

void TestRunner::baseLayoutByTheConfiguredName_data()
{
    QTest::addColumn<QString>("configurada");
    QTest::addColumn<QString>("esperada");
    QTest::newRow("configured base") << "MinhaBase.fr3" << "BASE MINHA";
    // A folder in the configured name is dropped. An empty setting falls back to
    // RelatorioBase2.fr3.
    QTest::newRow("configured with a folder") << "C:\\Relatorios\\MinhaBase.fr3" << "BASE MINHA";
    QTest::newRow("nothing configured") << "" << "BASE PADRAO";
}

void TestRunner::baseLayoutByTheConfiguredName()
{
    QFETCH(QString, configurada);
    QFETCH(QString, esperada);
    SessaoTeste s({SessaoTeste::iniPadrao()},
                  {linhaParametro("CONFIG_RELATORIOS", "RELATORIO_BASE", configurada)});
    auto base = [](const char *texto) {
        return QStringLiteral("<report version=\"1\" name=\"Base\">\n  <page name=\"Page1\">\n"
                              "    <band type=\"pageHeader\" name=\"Cabecalho\" height=\"8\">\n"
                              "      <text name=\"B\" width=\"100\" height=\"6\">%1</text>\n"
                              "    </band>\n  </page>\n</report>\n")
            .arg(QString::fromLatin1(texto))
            .toUtf8();
    };
    // Three base rows under the window name 'bases', each marked standard and each with its own
    // file name.
    gravarLayout(30, QStringLiteral("Base minha"), QStringLiteral("bases"), base("BASE MINHA"), {}, 1,
                 QStringLiteral("MinhaBase.fr3"));
    gravarLayout(31, QStringLiteral("Base outra"), QStringLiteral("bases"), base("BASE OUTRA"), {}, 1,
                 QStringLiteral("OutraBase.fr3"));
    gravarLayout(32, QStringLiteral("Base padrão"), QStringLiteral("bases"), base("BASE PADRAO"), {}, 1,
                 QStringLiteral("RelatorioBase2.fr3"));
    // the layout names another base than the configured one
    QByteArray xml = layoutNomes(false);
    // The layout names OutraBase.fr3 itself. The configured base wins, so BASE OUTRA never prints.
    xml.replace("name=\"Teste\">", "name=\"Teste\" base=\"OutraBase.fr3\">");
    gravarLayout(33, QStringLiteral("Herdado"), QStringLiteral("frmT"), xml);
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    const QString impresso = imprimirUmaVez(r);
    QVERIFY2(impresso.contains(esperada), qPrintable(impresso));
    QVERIFY(!impresso.contains(QStringLiteral("BASE OUTRA")));
    QVERIFY(impresso.contains(QStringLiteral("ANA")));
}

void TestRunner::printingFromTheStandardPreview_data()
{
    QTest::addColumn<bool>("confirma");
    QTest::newRow("printed") << true;
    QTest::newRow("print dialog cancelled") << false;
}

void TestRunner::printingFromTheStandardPreview()
{
    QFETCH(bool, confirma);
    SessaoTeste s;
    gravarLayout(34, QStringLiteral("Lista"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    QStringList nomes;
    for (int i = 1; i <= 7; ++i)
        nomes << QStringLiteral("PESSOA%1").arg(i);
    auto ds = pessoas(nomes);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    const QString arquivo = s.folder.filePath(QStringLiteral("preview.pdf"));
    int impressoes = 0;
    int dialogos = 0;
    // The output hook sends every print to one PDF and counts its calls.
    TdmFastReport::AntesDeImprimir() = [&](QPrinter &p) {
        ++impressoes;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(arquivo);
    };
    TdmFastReport::DialogoImpressaoPadrao() = [&](QPrinter &, QWidget *, int, int) {
        ++dialogos;
        return confirma;
    };
    QStringList vistos;
    imprimirUmaVez(r, &vistos, [](QWidget *w) { w->findChild<QAction *>(QStringLiteral("actPrint"))->trigger(); });
    TdmFastReport::AntesDeImprimir() = nullptr;
    QCOMPARE(vistos, (QStringList{"frmFastRepSelec", "frxPreviewPadrao", "frmFastRepSelec"}));
    QCOMPARE(dialogos, 1);
    // Hook and dialog each run once in both rows, so the hook is called even when the dialog is
    // then cancelled.
    QCOMPARE(impressoes, 1);
    // the whole report in one print, no error shown
    QVERIFY2(MessageBox::recorded().isEmpty(), qPrintable(MessageBox::recorded().value(0).text));
    // A cancelled dialog leaves no file; a confirmed one prints all seven records.
    QCOMPARE(QFile::exists(arquivo), confirma);
    if (confirma) {
        const QString texto = TextoDoPdf(arquivo);
        for (const QString &n : std::as_const(nomes))
            QVERIFY2(texto.contains(n), qPrintable(n));
    }
}

void TestRunner::printDialogChoicesAreHonoured_data()
{
    QTest::addColumn<int>("de");
    QTest::addColumn<int>("ate");
    QTest::addColumn<int>("copias");
    QTest::addColumn<bool>("agrupadas");
    QTest::addColumn<bool>("paginaAtual");
    QTest::addColumn<QList<int>>("folhas");
    // de 0 means all pages. Not collated, each page's copies come together (2, 2, 3, 3); collated,
    // the whole range repeats (1, 2, 3, 1, 2, 3).
    QTest::newRow("pages 2 to 3, two copies, not collated") << 2 << 3 << 2 << false << false << QList<int>{2, 2, 3, 3};
    QTest::newRow("all, two copies, collated") << 0 << 0 << 2 << true << false << QList<int>{1, 2, 3, 1, 2, 3};
    QTest::newRow("page 3 only") << 3 << 3 << 1 << true << false << QList<int>{3};
    // The preview is moved one page forward, so the current page prints as sheet 2.
    QTest::newRow("the page the preview shows") << 0 << 0 << 1 << true << true << QList<int>{2};
}

// What the print dialog sets (range, current page of the preview, copies,
// collation) is what prints. Each sheet of the PDF names its page.
void TestRunner::printDialogChoicesAreHonoured()
{
    QFETCH(int, de);
    QFETCH(int, ate);
    QFETCH(int, copias);
    QFETCH(bool, agrupadas);
    QFETCH(bool, paginaAtual);
    QFETCH(QList<int>, folhas);
    SessaoTeste s;
    // A page height of 60 spreads the 12 records over three pages, and each page footer prints
    // 'Folha' followed by its page number.
    gravarLayout(35, QStringLiteral("Folhas"), QStringLiteral("frmT"),
                 "<report version=\"1\"><page name=\"P\" paperHeight=\"60\">"
                 "<band type=\"masterData\" name=\"MasterData1\" dataset=\"frxDBDataset1\" height=\"6\">"
                 "<text name=\"Nome\" width=\"100\" height=\"5\">[frxDBDataset1.\"NOME\"]</text></band>"
                 "<band type=\"pageFooter\" name=\"Rodape\" height=\"6\">"
                 "<text name=\"Folha\" width=\"100\" height=\"5\">Folha [Page]</text></band></page></report>");
    QWidget dono;
    QStringList nomes;
    for (int i = 1; i <= 12; ++i)
        nomes << QStringLiteral("PESSOA%1").arg(i);
    auto ds = pessoas(nomes);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    const QString arquivo = s.folder.filePath(QStringLiteral("folhas.pdf"));
    TdmFastReport::AntesDeImprimir() = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(arquivo);
    };
    QList<int> dialogo;
    // The dialog hook receives the page count and the preview's current page, zero-based, and sets
    // the printer as a user would.
    TdmFastReport::DialogoImpressaoPadrao() = [&](QPrinter &p, QWidget *, int paginas, int atual) {
        dialogo = {paginas, atual};
        // CurrentPage takes precedence; otherwise a positive de means a range, and anything else
        // means all pages.
        p.setPrintRange(paginaAtual ? QPrinter::CurrentPage : de > 0 ? QPrinter::PageRange : QPrinter::AllPages);
        p.setFromTo(de, ate);
        p.setCopyCount(copias);
        p.setCollateCopies(agrupadas);
        return true;
    };
    imprimirUmaVez(r, nullptr, [](QWidget *w) {
        qobject_cast<rpt::ReportPreviewWindow *>(w)->preview()->next();
        w->findChild<QAction *>(QStringLiteral("actPrint"))->trigger();
    });
    TdmFastReport::AntesDeImprimir() = nullptr;
    TdmFastReport::DialogoImpressaoPadrao() = [](QPrinter &, QWidget *, int, int) { return true; };
    QVERIFY2(MessageBox::recorded().isEmpty(), qPrintable(MessageBox::recorded().value(0).text));
    // Three pages, with the preview on the second (index 1).
    QCOMPARE(dialogo, (QList<int>{3, 1}));
    QStringList paginas = TextoDoPdf(arquivo).split(QLatin1Char('\f'));
    paginas.removeLast();  // after the last page break
    QList<int> impressas;
    // Each sheet's number is taken from its footer text; a sheet without a match would give 0.
    static const QRegularExpression folha(QStringLiteral("Folha (\\d+)"));
    for (const QString &p : std::as_const(paginas))
        impressas << folha.match(p).captured(1).toInt();
    QCOMPARE(impressas, folhas);
}

// Orders with their items nested in each order's record: each order prints
// its own items, not those of the order the dataset stands on.
void TestRunner::nestedDetailsPrintUnderTheirOwnMaster()
{
    SessaoTeste s;
    QWidget dono;
    TClientDataSet pedidos;
    pedidos.setObjectName(QStringLiteral("cdsPedidos"));
    pedidos.FieldDefs().Add(QStringLiteral("NOME"), ftString, 40);
    pedidos.FieldDefs().Add(QStringLiteral("ITENS"), ftDataSet).ChildDefs
        << TFieldDef{QStringLiteral("ITEM"), ftString, 20, 0, false, {}, TProviderFlags(pfInUpdate), {}};
    pedidos.CreateDataSet();
    TClientDataSet itens;
    itens.setDataSetField(pedidos.FieldByName(QStringLiteral("ITENS")));
    const QList<QPair<QString, QStringList>> dados = {{QStringLiteral("PEDIDO1"), {QStringLiteral("BOTA"), QStringLiteral("SAPATO")}},
                                                      {QStringLiteral("PEDIDO2"), {QStringLiteral("CHINELO")}}};
    for (const auto &d : dados) {
        pedidos.Append();
        pedidos.FieldByName(QStringLiteral("NOME"))->setAsString(d.first);
        pedidos.Post();
        if (!itens.Active())
            itens.Open();
        for (const QString &item : d.second) {
            itens.Append();
            itens.FieldByName(QStringLiteral("ITEM"))->setAsString(item);
            itens.Post();
        }
    }
    // The dataset stands on the first order, yet each order must still print its own items.
    pedidos.First();
    TfrxDBDataset frxItens(&dono, QStringLiteral("frxDBDataset2"), &itens);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(&pedidos);
    r.frxReport.addDataSource(&frxItens);
    r.frxReport.load("<report version=\"1\"><page name=\"P\">"
                     "<band type=\"masterData\" name=\"MasterData1\" dataset=\"frxDBDataset1\" height=\"6\">"
                     "<text name=\"Nome\" width=\"100\" height=\"5\">[frxDBDataset1.\"NOME\"]</text></band>"
                     "<band type=\"detailData\" name=\"DetailData1\" dataset=\"frxDBDataset2\" master=\"MasterData1\" height=\"6\">"
                     "<text name=\"Item\" left=\"10\" width=\"100\" height=\"5\">[frxDBDataset2.\"ITEM\"]</text></band>"
                     "</page></report>");
    r.frxReport.removeDataSource(QStringLiteral("frxDBDataset2"));
    r.frxReport.addDataSource(&frxItens);
    const QString texto = rpt::TextExport::toText(r.frxReport.prepare());
    // Blank lines and form feeds are dropped, leaving one line per printed row, in print order.
    QStringList linhas;
    for (const QString &l : texto.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty() && l.trimmed() != QLatin1String("\f"))
            linhas << l.trimmed();
    QCOMPARE(linhas, (QStringList{"PEDIDO1", "BOTA", "SAPATO", "PEDIDO2", "CHINELO"}));
}

// "Alterar" is shown, and usable, to users who hold the right to design
// reports; everyone else sees the manager as before.
void TestRunner::alterarOnlyForUsersWhoDesignReports_data()
{
    QTest::addColumn<QString>("usuario");   // who is logged in
    QTest::addColumn<QString>("opcao");     // the option MARIA holds
    QTest::addColumn<bool>("visivel");
    QTest::newRow("holds the right") << "MARIA" << "PROJETAR_RELATORIOS" << true;
    QTest::newRow("another right") << "MARIA" << "SENHAS_OPERADORES" << false;
    QTest::newRow("another user") << "JOAO" << "PROJETAR_RELATORIOS" << false;
    QTest::newRow("nobody logged in") << "" << "PROJETAR_RELATORIOS" << false;
}

void TestRunner::alterarOnlyForUsersWhoDesignReports()
{
    QFETCH(QString, usuario);
    QFETCH(QString, opcao);
    QFETCH(bool, visivel);
    SessaoTeste s;
    darDireitoDeProjetar(s.banco, QStringLiteral("MARIA"), opcao);
    s.sistema()->Usuario = usuario;
    gravarLayout(611, QStringLiteral("Alfa"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    // Both start opposite to the expected value, so a handler that never ran fails the comparison.
    bool mostrado = !visivel;
    bool habilitado = !visivel;
    RespostasModais resp({[&](QWidget *w) {
        auto *gerente = qobject_cast<TfrmFastRepSelec *>(w);
        mostrado = gerente->btModificar->isVisible();
        habilitado = gerente->btModificar->isEnabled();
        gerente->btDesistir->click();
    }});
    r.ImprimirRelatorio();
    QCOMPARE(resp.vistos, QStringList{"frmFastRepSelec"});
    QCOMPARE(mostrado, visivel);
    QCOMPARE(habilitado, visivel);
}

// "Alterar" designs the layout of the row chosen in the list; after a save
// as new in the designer the list keeps its captions, widths and hidden
// columns.
void TestRunner::alterarOpensTheSelectedLayoutAndTheListKeepsItsColumns()
{
    SessaoTeste s;
    gravarLayout(601, QStringLiteral("Alfa"), QStringLiteral("frmT"), layoutNomes(false));
    gravarLayout(602, QStringLiteral("Beta"), QStringLiteral("frmT"), layoutNomes(false));
    gravarLayout(603, QStringLiteral("Gama"), QStringLiteral("frmT"), layoutNomes(false));
    darDireitoDeProjetar(s.banco, QStringLiteral("MARIA"));
    s.sistema()->Usuario = QStringLiteral("MARIA");
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    int desenhado = 0;
    QStringList titulos;
    QStringList ocultas;
    bool descricaoEstica = false;
    int larguraCodigo = 0;
    // A QPointer, so the queued callbacks reach the manager only while it exists.
    QPointer<TfrmFastRepSelec> gerente;
    RespostasModais resp({[&](QWidget *w) {
                              gerente = qobject_cast<TfrmFastRepSelec *>(w);
                              // Row 1, sorted by description, is Beta, code 602.
                              gerente->dbgRepForm->setCurrentIndex(gerente->dbgRepForm->model()->index(1, 1));
                              // Alterar is clicked from a zero-delay timer, so the designer it
                              // opens is answered by the next handler and not inside this one.
                              QTimer::singleShot(0, gerente, [&] { gerente->btModificar->click(); });
                          },
                          [&](QWidget *designer) {
                              // The designer opens with the chosen row's code as the current
                              // report.
                              desenhado = r.CodigoRelatorio;
                              QTimer::singleShot(0, designer, [&, designer] {
                                  // Saving in the designer brings up the save choice and then the
                                  // description dialog, answered by the third and fourth handlers.
                                  designer->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
                                  designer->close();
                                  // the manager as it is once back on screen
                                  QTimer::singleShot(0, gerente, [&] {
                                  QTableView *grade = gerente->dbgRepForm;
                                  for (int c = 0; c < grade->model()->columnCount(); ++c) {
                                      const QString titulo = grade->model()->headerData(c, Qt::Horizontal).toString();
                                      if (grade->isColumnHidden(c))
                                          ocultas << titulo;
                                      else
                                          titulos << titulo;
                                      if (titulo == QStringLiteral("Relatórios"))
                                          descricaoEstica = grade->horizontalHeader()->sectionResizeMode(c) == QHeaderView::Stretch;
                                      if (titulo == QStringLiteral("Código"))
                                          larguraCodigo = grade->columnWidth(c);
                                  }
                                  gerente->btDesistir->click();
                                  });
                              });
                          },
                          [&](QWidget *w) {
                              auto *salvar = qobject_cast<TfrmFastRepSalvar *>(w);
                              // 1 is Criar Novo Relatório, so a description is asked for.
                              salvar->setItemSelecionado(1);
                              salvar->btSalvar->click();
                          },
                          [&](QWidget *w) {
                              auto *d = qobject_cast<TfrmFastRepSaveAs *>(w);
                              d->edDesc->setText(QStringLiteral("Beta - cópia"));
                              d->BitBtn1->click();
                          }});
    r.ImprimirRelatorio();
    QCOMPARE(resp.vistos, (QStringList{"frmFastRepSelec", "frxDesigner", "frmFastRepSalvar", "frmFastRepSaveAs"}));
    QCOMPARE(desenhado, 602);
    QCOMPARE(s.linhas("select count(*) from REPORTS where DESCRICAO_RP = 'Beta - cópia'"), QStringList{"1"});
    // After the save as new, the manager's list is reloaded; its columns must look as they did
    // before.
    QCOMPARE(titulos, (QStringList{"Código", "Relatórios", "Padrão"}));
    QCOMPARE(ocultas.size(), 2);  // ORDEM_RP and USUARIO_RP
    QVERIFY(descricaoEstica);  // the description takes the room the others leave
    QVERIFY2(larguraCodigo >= 39, qPrintable(QString::number(larguraCodigo)));
}

// The row was deleted (at another station) while the layout was open: the
// save says so instead of reporting a success that stored nothing.
void TestRunner::overwritingALayoutDeletedMeanwhileIsReported()
{
    SessaoTeste s;
    gravarLayout(12, QStringLiteral("Comum"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    {
        RespostasModais designer({[&](QWidget *w) { w->close(); }});
        // The designer loads row 12 and closes without saving.
        r.DesenharRelatorio(12);
    }
    {
        // The row is deleted through a separate query while its layout is still loaded.
        TSQLQuery apagar;
        apagar.SQLConnection = Sistema()->ConexaoDB;
        apagar.SQL << QStringLiteral("delete from REPORTS where CODIGO_RP = 12");
        apagar.ExecSQL();
    }
    // Salvar with the default choice overwrites the loaded row.
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmFastRepSalvar *>(w)->btSalvar->click(); }});
    try {
        r.frxDesignerSaveReport(r.frxReport);
        QFAIL("the save reported success");
    } catch (const Exception &e) {
        QVERIFY2(e.message().contains(QStringLiteral("não existe mais")), qPrintable(e.message()));
    }
    // Nothing was written back in its place.
    QCOMPARE(s.linhas("select count(*) from REPORTS"), QStringList{"0"});
}

// A layout inheriting from the base layout is opened and saved in two
// sittings; then the base changes: the base's new text prints, and the
// base's script (which declares with let) runs once.
void TestRunner::aDerivedLayoutSavedTwiceFollowsItsBase()
{
    SessaoTeste s;
    // The derived layout's marca reads empresa, which only the base's script declares. Printing
    // 'empresa:name' therefore needs both scripts to run together; declaring empresa a second time
    // would be an error.
    const QByteArray base = "<report version=\"1\" name=\"Base\"><script>let empresa = 'ZPX';</script>"
                            "<page name=\"Page1\"><band type=\"pageHeader\" name=\"Cabecalho\" height=\"6\">"
                            "<text name=\"Empresa\" width=\"100\" height=\"5\">Empresa Velha</text></band></page></report>";
    // The base row is stored under RelatorioBase2.fr3, the default base name, and is not marked
    // standard.
    gravarLayout(90, QStringLiteral("Base"), QStringLiteral("frmBase"), base, {}, 0, QStringLiteral("RelatorioBase2.fr3"));
    gravarLayout(91, QStringLiteral("Lista"), QStringLiteral("frmT"),
                 "<report version=\"1\" name=\"Lista\" base=\"RelatorioBase2.fr3\">"
                 "<script>function marca(n) { return empresa + ':' + n; }</script><page name=\"Page1\">"
                 "<band type=\"masterData\" name=\"MasterData1\" dataset=\"frxDBDataset1\" height=\"6\">"
                 "<text name=\"Nome\" width=\"100\" height=\"5\">[marca(frxDBDataset1.\"NOME\")]</text></band>"
                 "</page></report>");
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    // Two designer sittings, each saved with the default choice, so the derived layout is stored
    // twice.
    for (int sessao = 0; sessao < 2; ++sessao) {
        RespostasModais resp({[&](QWidget *designer) {
                                  QTimer::singleShot(0, designer, [designer] {
                                      designer->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
                                      designer->close();
                                  });
                              },
                              [&](QWidget *w) { qobject_cast<TfrmFastRepSalvar *>(w)->btSalvar->click(); }});
        r.DesenharRelatorio(91);
        QCOMPARE(resp.vistos, (QStringList{"frxDesigner", "frmFastRepSalvar"}));
    }
    // The base changes only after both saves. The print must show the new text, not the one
    // current when the layout was saved.
    QByteArray nova = base;
    nova.replace("Empresa Velha", "Empresa Nova");
    TSQLQuery q;
    q.SQLConnection = Sistema()->ConexaoDB;
    q.SQL << QStringLiteral("update REPORTS set ARQUIVO_RP = :A where CODIGO_RP = 90");
    q.ParamByName(QStringLiteral("A")).setValue(nova);
    q.ExecSQL();
    const QString impresso = imprimirUmaVez(r);
    QVERIFY2(MessageBox::recorded().isEmpty(), qPrintable(MessageBox::recorded().value(0).text));
    // marca puts the base's value in front of the name, so this output shows both scripts ran.
    QVERIFY2(impresso.contains(QStringLiteral("Empresa Nova")) && impresso.contains(QStringLiteral("ZPX:ANA")),
             qPrintable(impresso));
}

// The mail client reads the attachment later: the exported files stay while
// the preview is open and go when it closes.
void TestRunner::emailFilesGoWhenThePreviewCloses()
{
    SessaoTeste s;
    gravarLayout(40, QStringLiteral("Lista"), QStringLiteral("frmT"), layoutNomes(false));
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    QString anexo;
    bool existiaComAPreviewAberta = false;
    // The mail client hook records the attachment and returns false.
    EmailRelatorio::ClienteEmail() = [&](QWidget *, const TEmailRelatorio &e) {
        anexo = e.anexo;
        return false;
    };
    imprimirUmaVez(r, nullptr, [&](QWidget *w) {
        w->findChild<QAction *>(QStringLiteral("EmailExport"))->trigger();
        // Checked right after the e-mail action, while the preview is still open.
        existiaComAPreviewAberta = QFile::exists(anexo);
    });
    EmailRelatorio::ClienteEmail() = nullptr;
    QVERIFY(!anexo.isEmpty());
    QVERIFY(existiaComAPreviewAberta);
    // Closing the preview removes both exports and their folder.
    QVERIFY(!QFile::exists(anexo));
    QVERIFY(!QFile::exists(QString(anexo).replace(QLatin1String(".pdf"), QLatin1String(".html"))));
    QVERIFY(!QFileInfo::exists(QFileInfo(anexo).path()));  // the export's folder too
}

// The save choice and the description are asked over the designer, not in
// a corner of the screen.
void TestRunner::theSaveQuestionsAppearOverTheDesigner()
{
    SessaoTeste s;
    // Row 11 is marked standard, so the save asks for a description as well.
    gravarLayout(11, QStringLiteral("Padrão"), QStringLiteral("frmT"), layoutNomes(false), {}, 1);
    QWidget dono;
    TdmFastReport r(&dono);
    r.Formulario = QStringLiteral("frmT");
    QRect designer;
    QList<QPoint> centros;
    RespostasModais resp({[&](QWidget *w) {
                              // The designer gets a known geometry. Each dialog's centre must then
                              // lie within 40 pixels, by Manhattan distance, of the designer's
                              // centre.
                              w->setGeometry(400, 300, 900, 600);
                              designer = w->frameGeometry();
                              QTimer::singleShot(0, w, [w] {
                                  w->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
                                  w->close();
                              });
                          },
                          [&](QWidget *w) {
                              centros << w->frameGeometry().center();
                              qobject_cast<TfrmFastRepSalvar *>(w)->btSalvar->click();
                          },
                          [&](QWidget *w) {
                              centros << w->frameGeometry().center();
                              // Desistir cancels, so nothing is stored.
                              qobject_cast<TfrmFastRepSaveAs *>(w)->BitBtn2->click();
                          }});
    r.DesenharRelatorio(11);
    QCOMPARE(resp.vistos, (QStringList{"frxDesigner", "frmFastRepSalvar", "frmFastRepSaveAs"}));
    for (const QPoint &c : std::as_const(centros))
        QVERIFY2((c - designer.center()).manhattanLength() < 40,
                 qPrintable(QStringLiteral("%1,%2 / %3,%4").arg(c.x()).arg(c.y()).arg(designer.center().x()).arg(designer.center().y())));
}

// The preview opens at once with the pages done so far; closing it (in
// either preview) stops the preparation and the manager comes back.
void TestRunner::previewOpensWhileTheReportIsPrepared_data()
{
    QTest::addColumn<bool>("proprio");
    QTest::newRow("standard preview") << false;
    QTest::newRow("own preview") << true;
}

void TestRunner::previewOpensWhileTheReportIsPrepared()
{
    QFETCH(bool, proprio);
    SessaoTeste s;
    // "of N" pages: the pages are counted first, then printed; several
    // values a row, so that it takes a good many slices
    QByteArray xml = layoutNomes(false, QStringLiteral(" de [TotalPages#]"));
    QByteArray valores;
    // Eight more texts per row, at x = 110 to 180 in steps of 10, each printing CIDADE followed by
    // its own number.
    for (int i = 1; i <= 8; ++i)
        valores += QStringLiteral("<text name=\"V%1\" left=\"%2\" width=\"10\" height=\"5\">[frxDBDataset1.\"CIDADE\"]%1</text>")
                       .arg(i)
                       .arg(100 + 10 * i)
                       .toUtf8();
    xml.replace("</band>\n  </page>", valores + "</band>\n  </page>");
    gravarLayout(60, QStringLiteral("Longa"), QStringLiteral("frmT"), xml);
    QWidget dono;
    QStringList nomes;
    // Ten thousand records keep the preparation running after the preview first shows pages.
    for (int i = 1; i <= 10000; ++i)
        nomes << QStringLiteral("CLIENTE%1").arg(i, 5, 10, QLatin1Char('0'));
    auto ds = pessoas(nomes);
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    r.PreviewProprio = proprio;
    bool preparando = false;
    int paginas = 0;
    bool comFaixa = false;
    // the preview is watched from the moment it shows: read and closed as
    // soon as its first pages are there
    AoMostrar aoMostrar([&](QWidget *w) {
        auto *preview = w->findChild<rpt::ReportPreview *>();
        if (!preview)
            return;
        // lido is shared by every copy of the connected lambda, so only the first non-zero page
        // count is acted on.
        auto lido = std::make_shared<bool>(false);
        connect(preview, &rpt::ReportPreview::pageCountChanged, w, [&, w, preview, lido](int n) {
            if (n == 0 || *lido)
                return;
            *lido = true;
            // The read and the close run from a zero-delay timer, after the signal handler has
            // returned.
            QTimer::singleShot(0, w, [&, w, preview] {
                preparando = r.frxReport.isPreparing();
                paginas = preview->pageCount();
                // The preview window offers btCancelar while preparation runs.
                comFaixa = w->findChild<QPushButton *>(QStringLiteral("btCancelar")) != nullptr;
                w->close();
            });
        });
    });
    // Managers are answered by polling, since the preview here is not answered through
    // RespostasModais.
    RespostaGerenciadores gerenciadores;
    r.ImprimirRelatorio();
    QCOMPARE(gerenciadores.vezes, 2);
    // The chosen kind of preview showed exactly once.
    QCOMPARE(aoMostrar.nomes.count(proprio ? QStringLiteral("frmPreviewFastReport") : QStringLiteral("frxPreviewPadrao")), 1);
    QVERIFY(preparando);
    QVERIFY(paginas > 0);
    QVERIFY(comFaixa);
    QVERIFY(!r.frxReport.isPreparing());
    // Closing the preview stopped the preparation and dropped the partial report.
    QVERIFY(!r.frxReport.prepared());
    QVERIFY2(MessageBox::recorded().isEmpty(), qPrintable(MessageBox::recorded().value(0).text));
    QVERIFY(dono.updatesEnabled());
    // The first record is still CLIENTE00001, so the caller's dataset was left in its order.
    QCOMPARE(coluna(ds.get()).first(), QString("CLIENTE00001"));
}

// An expression that fails on a row ends the preparation: the preview goes
// and the error is shown once, then the manager comes back.
void TestRunner::errorWhilePreparingIsShownOnceAfterThePreview()
{
    SessaoTeste s;
    QByteArray xml = layoutNomes(false);
    // The member access on a field value fails for every row, inside the Nome text object.
    xml.replace("[frxDBDataset1.\"NOME\"]", "[frxDBDataset1.\"NOME\".naoExiste.nada]");
    gravarLayout(61, QStringLiteral("Quebrada"), QStringLiteral("frmT"), xml);
    QWidget dono;
    auto ds = pessoas({QStringLiteral("ANA"), QStringLiteral("BIA")});
    TdmFastReport r(&dono);
    r.setDataSetPrincipal(ds.get());
    r.Formulario = QStringLiteral("frmT");
    // the preview may be gone before anyone sees it: the managers are answered as they come
    RespostaGerenciadores gerenciadores;
    r.ImprimirRelatorio();
    QCOMPARE(gerenciadores.vezes, 2);
    // One message, shown after the preview, naming the failing object.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY2(MessageBox::recorded().first().text.contains(QStringLiteral("Nome")),
             qPrintable(MessageBox::recorded().first().text));
    QVERIFY(!r.frxReport.isPreparing());
    QVERIFY(dono.updatesEnabled());
}

// Runs every slot of TestRunner inside a QApplication.
QTEST_MAIN(TestRunner)
#include "tst_runner_gui.moc"
