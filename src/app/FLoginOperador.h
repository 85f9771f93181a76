#pragma once

#include <QDialog>

class TCRSQLConnection;
class QTimer;

namespace Ui {
class TfrmLoginOperador;
}

// The operator's login at the dispatch desk: a user of the suite and the
// password set for the desk. A wrong password is refused with a growing pause
// before the next try; the third failure closes the window. A user who holds
// the right to manage passwords and has none yet defines it here.
class TfrmLoginOperador : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaximoTentativas = 3;

    TfrmLoginOperador(TCRSQLConnection *acesso, QWidget *parent = nullptr);
    ~TfrmLoginOperador() override;

    QString Usuario() const { return m_usuario; }

private:
    void CarregarUsuarios();
    void btEntrarClick();
    bool DefinirPrimeiraSenha(const QString &usuario, const QString &senha);
    void Recusar(const QString &texto);

    Ui::TfrmLoginOperador *ui;
    TCRSQLConnection *m_acesso;
    QTimer *m_pausa;
    int m_falhas = 0;
    QString m_usuario;
};
