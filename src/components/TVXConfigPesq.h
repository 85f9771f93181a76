#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

class QDialog;
class QWidget;

// Kinds of code a lookup edit searches for (one byte, as stored in layouts).
enum TVXTabelaPesquisa : quint8 {
    tpAcaoManut, tpAcerto, tpAgenciaBancaria, tpCfop, tpContas, tpCidades, tpContaContabil,
    tpCondicaoPagamento, tpCliente, tpFacas, tpFormas, tpFornecedor, tpGerente, tpIdentificador,
    tpMateriaPrima, tpLote, tpOcorrBanco, tpPadronizacao, tpPedVenda, tpPreposto, tpProduto,
    tpRepresentante, tpSetor, tpTabelas, tpTerceirizado, tpTabelaPreco, tpTransportadora, tpUF,
    tpUsuario, tpProdCli, tpFornecedorSinc, tpTipoDoctoFiscal, tpTipoTituloCred, tpFilial,
    tpPedVendaBloqueio, tpPedCompra, tpNCM, tpRepresPrepGerente, tpIdentifAtivo, tpIPCRegiao,
    tpIPCMicroregiao, tpIPCMesoregiao, tpCodAjusteC197, tpPictograma, tpMotoristas, tpMunicipioIBGE,
    tpPais, tpOrigemPed, tpAtivEconContPrev, tpIntegracao, tpEquipamentoProducao, tpParametroFaturLote,
    tpFilialSerieFat, tpDefeitos, tpFornecTransp, tpContaContabAnalitica, tpPerfilIntegrador,
    tpCarteira, tpFuncionarios
};
constexpr int QtdeTabelasPesquisa = int(tpFuncionarios) + 1;

// One registration: the search window (by class name), the grid inside it
// whose current row is chosen, and the field returned as the code.
struct TFormPesquisa {
    TVXTabelaPesquisa tipo = tpCliente;
    QString FormClass;
    QString NomeGrid;
    QString CampoChave;
};

// The finder registry: tells every lookup edit which search window opens for
// its kind of code. The global data module owns the one instance
// ("vxConfigPesquisa") and fills it at start-up.
//
// Search windows are named by class; the program registers a factory for
// each window it has (RegistrarJanela), so that a registration naming a
// window this program lacks is reported instead of silently doing nothing.
class TVXConfigPesq : public QObject {
    Q_OBJECT
public:
    using TFabricaJanela = std::function<QDialog *(QWidget *owner)>;

    explicit TVXConfigPesq(QObject *owner = nullptr);

    // Appends an entry; a kind registered twice keeps both, the first wins.
    void Registrar(TVXTabelaPesquisa tipo, const QString &formClass, const QString &campoChave,
                   const QString &nomeGrid);
    const TFormPesquisa *Localizar(TVXTabelaPesquisa tipo) const;
    const QVector<TFormPesquisa> &Registros() const { return m_lista; }

    static void RegistrarJanela(const QString &formClass, TFabricaJanela fabrica);
    // The factory of a window class, or an empty function.
    static TFabricaJanela Janela(const QString &formClass);

private:
    QVector<TFormPesquisa> m_lista;
};
