/*
 * Checks TServicos::CopiarPropriedadesCampos, which gives the fields of one dataset the display
 * settings of the same-named fields of a model dataset, plus the emptiness and taxpayer-number
 * wrappers. The model is set up first, the target is created and given a posted row, then a single
 * copy call is made and each setting is read back from the target.
 */
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "textutil/TServicos.h"

#include <QtTest>

// Presentation templates: one dataset's display settings given to another.
class TestServicos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesDisplaySettingsBySameName();
    void emptinessAndTaxpayerWrappers();
};

void TestServicos::copiesDisplaySettingsBySameName()
{
    TClientDataSet modelo;
    modelo.FieldDefs().Add("NOME", ftString, 40);
    modelo.FieldDefs().Add("PRECO", ftFloat);
    modelo.FieldDefs().Add("EMISSAO", ftDateTime);
    modelo.FieldDefs().Add("OCULTO", ftString, 5);
    modelo.CreateDataSet();
    TDataField *nome = modelo.FieldByName("NOME");
    nome->DisplayLabel = "Nome do cliente";
    nome->DisplayWidth = 30;
    nome->Alignment = Qt::AlignRight;
    nome->EditMask = ">aaa";
    // A display format on a string field is set only to show that it does not go across: formats
    // are copied just for the float and date-time fields.
    nome->DisplayFormat = "nao copiar";
    nome->OnGetText = [](TDataField *, bool) { return QStringLiteral("texto do modelo"); };
    modelo.FieldByName("PRECO")->DisplayFormat = "#,##0.00";
    modelo.FieldByName("PRECO")->EditFormat = "0.00";
    modelo.FieldByName("EMISSAO")->DisplayFormat = "dd/mm/yyyy";
    modelo.FieldByName("OCULTO")->Visible = false;
    modelo.FieldByName("OCULTO")->DisplayLabel = "Oculto";

    TClientDataSet resultado;
    resultado.FieldDefs().Add("NOME", ftString, 40);
    resultado.FieldDefs().Add("PRECO", ftFloat);
    resultado.FieldDefs().Add("EMISSAO", ftDateTime);
    resultado.FieldDefs().Add("OCULTO", ftString, 5);
    resultado.FieldDefs().Add("SO_AQUI", ftString, 5);
    resultado.CreateDataSet();
    // A target field tagged -1 is skipped entirely, so OCULTO keeps Visible true and its default
    // label, the field name, despite the model's settings.
    resultado.FieldByName("OCULTO")->Tag = -1;
    // SO_AQUI has no model field of that name, so its own label must survive the copy.
    resultado.FieldByName("SO_AQUI")->DisplayLabel = "Meu";
    // The posted row gives DisplayText a current record; the copied OnGetText handler then
    // supplies the text instead of the stored x.
    resultado.Append();
    resultado.FieldByName("NOME")->setAsString("x");
    resultado.Post();

    TServicos::CopiarPropriedadesCampos(&modelo, &resultado);
    TDataField *copia = resultado.FieldByName("NOME");
    QCOMPARE(copia->DisplayLabel, QString("Nome do cliente"));
    QCOMPARE(copia->DisplayWidth, 30);
    QCOMPARE(copia->Alignment, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(copia->EditMask, QString(">aaa"));
    QCOMPARE(copia->DisplayFormat, QString()); // formats only for numbers and timestamps
    QCOMPARE(copia->DisplayText(), QString("texto do modelo"));
    QCOMPARE(resultado.FieldByName("PRECO")->DisplayFormat, QString("#,##0.00"));
    QCOMPARE(resultado.FieldByName("PRECO")->EditFormat, QString("0.00"));
    QCOMPARE(resultado.FieldByName("EMISSAO")->DisplayFormat, QString("dd/mm/yyyy"));
    QCOMPARE(resultado.FieldByName("OCULTO")->Visible, true); // tagged -1: left alone
    QCOMPARE(resultado.FieldByName("OCULTO")->DisplayLabel, QString("OCULTO"));
    QCOMPARE(resultado.FieldByName("SO_AQUI")->DisplayLabel, QString("Meu"));
}

void TestServicos::emptinessAndTaxpayerWrappers()
{
    QVERIFY(TServicos::Vazio("   "));
    QVERIFY(!TServicos::Vazio(" x "));
    QCOMPARE(TServicos::FormataCGCCPF(""), QString());
    QCOMPARE(TServicos::DesFormataCGCCPF(""), QString());
    QCOMPARE(TServicos::DesFormataCGCCPF("123.456.789-09"), QString("12345678909"));
}

QTEST_MAIN(TestServicos)
#include "tst_servicos.moc"
