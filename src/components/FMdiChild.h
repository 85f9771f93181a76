#pragma once

#include "components/FFormJanelaMinimizada.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>

class QEventLoop;
class QKeyEvent;

class QMenu;
class QAction;
class QToolButton;

namespace Ui {
class TfMdiChild;
}

// Base of every working window of the suite: the screen path that names the
// window to the support tools, Enter-as-Tab, clearing of input fields when
// shown, branch-field checks and the support menu behind a title-bar button.
class TfMdiChild : public QWidget {
    Q_OBJECT
public:
    enum class TCloseAction { caNone, caHide, caFree, caMinimize };

    ~TfMdiChild() override;

    // Creates a window the way the suite does: construction, creation
    // handler, shown inside owner's MDI area (or as a window of its own),
    // show handler; only then the screen path is stored.
    template <typename T, typename... Args>
    static T *Criar(QWidget *owner, const QString &caminhoTela, Args &&...args)
    {
        T *form = new T(owner, std::forward<Args>(args)...);
        form->Inicializar(owner, caminhoTela);
        return form;
    }

    QString CaminhoTela;
    QString FormularioReport;
    bool EmModal() const { return m_emModal; }
    bool EhFilhaMdi() const { return !m_subWindow.isNull(); }
    QMdiSubWindow *subWindow() const { return m_subWindow; }

    // Runs the window modally (no minimise button) and returns its result.
    int ShowModal();
    int ModalResult = 0;

    bool FilialPreenchida();

    // The window is being hidden behind its placeholder.
    bool Minimizando = false;
    // Hides the window behind a placeholder in the main window's work area
    // (a modal window is minimised the usual way).
    void Minimizar();
    // Stacks the placeholders of the work area at its top-left.
    void OrganizarMinimizadas();
    TfrmFormJanelaMinimizada *JanelaMinimizada() const { return m_minimizada; }

    // Replaces the base close handling when set (the main window uses it).
    std::function<void(TfMdiChild *, TCloseAction &)> OnClose;

    // Windows the support menu opens; registered by the program, which
    // knows them all.
    struct TAbridoresSuporte {
        std::function<void(TfMdiChild *)> LogVersoes;
        std::function<void(TfMdiChild *)> Parametros;
        std::function<void(TfMdiChild *)> RedmineInterno;
        std::function<void(TfMdiChild *)> CriarTicket;
        std::function<void(TfMdiChild *)> ConsultarTicket;
    };
    static TAbridoresSuporte &Suporte();

    // The support popup and its items.
    QMenu *pmMenu = nullptr;
    QAction *Log1 = nullptr;
    QAction *mmParametro = nullptr;
    QAction *mmCriarRedmine = nullptr;
    QAction *GerenciadordeRelatrios1 = nullptr;
    QAction *mmTicket = nullptr;
    QAction *Criar1 = nullptr;
    QAction *Consultar1 = nullptr;
    QToolButton *cpbLogSis = nullptr;

    void cpbLogSisClick();
    // Sets the menu items' visibility for the current user (part of the click).
    void AjustarMenu();

protected:
    explicit TfMdiChild(QWidget *owner);

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose(TCloseAction &action);
    // Called by each window's destructor (a base destructor cannot reach the
    // descendant's override).
    virtual void FormDestroy() {}
    // Sees every key typed in the window before its controls; setting the
    // key to the null character consumes it.
    virtual void FormKeyPress(QChar &key);

    void LimparCampos();
    void AtribuirFiliais();

    // The title-bar buttons of the window while ShowModal runs it; a window
    // that may end only through its own buttons clears them.
    Qt::WindowFlags BotoesTituloModal = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Inicializar(QWidget *owner, const QString &caminhoTela);
    void CriarMenu();
    void PosicionarBotaoLegenda();
    bool EhMinhaSubJanela(const QObject *objeto) const;
    void AbrirSuporte(const std::function<void(TfMdiChild *)> &abridor);

    Ui::TfMdiChild *ui;
    QPointer<QMdiSubWindow> m_subWindow;
    QPointer<TfrmFormJanelaMinimizada> m_minimizada;
    bool m_emModal = false;
    bool m_cursorAlterado = false;
    QEventLoop *m_loopModal = nullptr;
    // the key this window is delivering itself (see eventFilter)
    QKeyEvent *m_teclaRepassada = nullptr;
};
