/*
 * Pins down the standard image list. AcoesImagensPadrao must return exactly the 64 action names in
 * order. CriarImagensPadrao must build a TVXImageList, owned by the given object, whose items
 * carry those actions and each have a non-blank 16x16 picture. A TVXButton given that list finds
 * its picture by action, so moving an entry would change which picture a stored layout shows. The
 * last test builds a one-icon desktop theme to check that a theme icon is used where one exists
 * and a drawn picture otherwise.
 */
#include "components/ImagensPadrao.h"
#include "components/TVXButton.h"
#include "components/TVXImageList.h"

#include <QtTest>

namespace {

// The positions are what stored layouts rely on, so the whole list is spelt
// out here rather than derived.
const QStringList expectedActions = {
    "GRAVAR", "DESISTIR", "NOVO", "ALTERAR", "EXCLUIR", "PESQUISAR", "IMPRIMIR", "FECHAR", "OK", "CANCELAR",
    "ADD_GRID", "EXCLUIR_GRID", "ADD", "REMOVER", "MAPA", "SENHA", "IMAGEM", "ALTERAR_GRID", "INTERNET",
    "EXPORTAR", "GRAVAR_AUX", "ABRIR_JANELA", "DUPLICAR", "MARCAR_TODOS", "DESMARCAR_TODOS", "LIMPAR",
    "CONFIG", "ATUALIZAR", "EXECUTAR", "ANTERIOR", "PROXIMA", "ACIMA", "ABAIXO", "SUBSTITUIR", "SEGURANCA",
    "ABRIR", "LOG", "ADICIONAR_TODOS", "IMPORTAR", "EXCEL", "REMOVER_TODOS", "MOVER_DIREITA",
    "MOVER_ESQUERDA", "MOVER_ACIMA", "MOVER_ABAIXO", "VOLTAR", "CLASSIFICAR", "CALCULADORA", "EMAIL",
    "INTERNET_CONECTAR", "INTERNET_ENVIAR", "BLOQUEAR", "DESBLOQUEAR", "FILTRO", "AGRUPAR", "", "OK2",
    "FECHAR2", "INFO", "ANEXO", "ZOOM", "WHATSAPP", "SENT_MSG", "PDF"};

} // namespace

class TestImagensPadrao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listHoldsTheActionsInOrder();
    void everyItemHasAPicture();
    void buttonsFindTheirPictureByAction_data();
    void buttonsFindTheirPictureByAction();
    void desktopThemeIconIsPreferred();
};

void TestImagensPadrao::listHoldsTheActionsInOrder()
{
    // Checking the count first makes a short or long literal fail here, before the list
    // comparison.
    QCOMPARE(expectedActions.size(), 64);
    QCOMPARE(AcoesImagensPadrao(), expectedActions);

    QObject owner;
    // The list is parented to owner, which frees it when the test returns.
    TVXImageList *list = CriarImagensPadrao(&owner);
    QCOMPARE(list->parent(), &owner);
    QCOMPARE(list->Images().Count(), 64);
    for (int i = 0; i < 64; ++i)
        QCOMPARE(list->Images().Item(i).Action(), expectedActions.at(i));
}

void TestImagensPadrao::everyItemHasAPicture()
{
    QObject owner;
    const TVXImageList *list = CriarImagensPadrao(&owner);
    QCOMPARE(list->Width(), 16);
    QCOMPARE(list->Height(), 16);
    for (int i = 0; i < list->Images().Count(); ++i) {
        const QImage &picture = list->Images().Item(i).Image();
        QCOMPARE(picture.size(), QSize(16, 16));
        // something is drawn: not every pixel is transparent
        bool drawn = false;
        // Stops at the first pixel with any alpha.
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) > 0;
        // The failure message names the action, which is empty for position 55.
        QVERIFY2(drawn, qPrintable(expectedActions.at(i)));
    }
}

void TestImagensPadrao::buttonsFindTheirPictureByAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("position");
    QTest::newRow("gravar") << "gravar" << 0;
    QTest::newRow("fechar") << "Fechar" << 7;
    // OK2 resolves to its own position 56, not to OK at 8: the whole name has to match.
    QTest::newRow("ok2 is not ok") << "ok2" << 56;
    QTest::newRow("pdf, the last") << "PDF" << 63;
    // PESQUISA is a prefix of PESQUISAR at 5 and still resolves to -1.
    QTest::newRow("unknown") << "PESQUISA" << -1;
}

void TestImagensPadrao::buttonsFindTheirPictureByAction()
{
    QFETCH(QString, action);
    QFETCH(int, position);
    QObject owner;
    TVXImageList *list = CriarImagensPadrao(&owner);
    TVXButton button;
    button.setImageList(list);
    button.setAction(action);
    QCOMPARE(button.ResolvedIndex(), position);
    if (position >= 0)
        QCOMPARE(button.PictureToDraw(), list->Images().Item(position).Image());
    else
        QVERIFY(button.PictureToDraw().isNull());
}

void TestImagensPadrao::desktopThemeIconIsPreferred()
{
    // a one-icon theme of our own, so that the result does not depend on the
    // desktop this runs on
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    QDir dir(themes.path());
    QVERIFY(dir.mkpath("Teste/16x16/actions"));
    QFile index(dir.filePath("Teste/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // A minimal index.theme in the freedesktop icon theme format, with one fixed 16-pixel actions
    // directory.
    index.write("[Icon Theme]\nName=Teste\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage magenta(16, 16, QImage::Format_ARGB32);
    magenta.fill(QColor(255, 0, 255));
    // Only document-save exists, filled magenta so that a picture taken from the theme is
    // unmistakable.
    QVERIFY(magenta.save(dir.filePath("Teste/16x16/actions/document-save.png")));

    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("Teste");
    QObject owner;
    const TVXImageList *list = CriarImagensPadrao(&owner);
    // The global theme settings are restored right after creation, yet the checks below still see
    // the theme's picture, so the pictures are taken when the list is built.
    QIcon::setThemeName(oldTheme);
    QIcon::setThemeSearchPaths(oldPaths);

    const QImage gravar = list->Images().Item(0).Image();
    QCOMPARE(gravar.size(), QSize(16, 16));
    // GRAVAR takes the theme's document-save icon.
    QCOMPARE(gravar.pixelColor(8, 8), QColor(255, 0, 255));
    // the theme has no picture for NOVO: it is drawn, never blank
    QVERIFY(list->Images().Item(2).Image().pixelColor(8, 8) != QColor(255, 0, 255));
    QVERIFY(qAlpha(list->Images().Item(2).Image().pixel(8, 8)) > 0);
}

QTEST_MAIN(TestImagensPadrao)
#include "tst_imagenspadrao.moc"
