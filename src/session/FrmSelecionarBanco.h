#pragma once

#include <QDialog>
#include <functional>
#include <memory>

struct TDatabaseInfo;
namespace Ui {
class TfrmSelecionarBanco;
}

// Asks which company (database entry of the connection service) to work with.
class TfrmSelecionarBanco : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecionarBanco(QWidget *parent = nullptr);
    ~TfrmSelecionarBanco() override;

    // Lists the entry under its description; the first one listed is pre-selected.
    void adicionarBanco(const TDatabaseInfo *entry);
    // The entry of the chosen item, or none.
    const TDatabaseInfo *bancoEscolhido() const;

    // Shows the dialog modally, centred on the screen; returns its result.
    int executar();

    // Test seam: while set, executar() hands the dialog to the hook instead of
    // running it, and returns what the hook returns.
    using ExecHook = std::function<int(TfrmSelecionarBanco &)>;
    static void setExecHook(ExecHook hook);

    static QPixmap desenharLogo(const QSize &size);

private:
    std::unique_ptr<Ui::TfrmSelecionarBanco> ui;
};
