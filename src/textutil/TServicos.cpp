/*
 * Thin wrappers around the shared taxpayer-number and trim routines, plus a copier of display
 * settings between the like-named fields of two datasets.
 */
#include "textutil/TServicos.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"

#include "textutil/Documento.h"
#include "textutil/TextoUtil.h"

bool TServicos::Vazio(const QString &text)
{
    // Because Trim drops every character up to the blank, text made only of tabs or control
    // characters also counts as empty.
    return Trim(text).isEmpty();
}

QString TServicos::DesFormataCGCCPF(const QString &text)
{
    // Blank input gives an empty string and never reaches the formatter.
    return Vazio(text) ? QString() : desFormataCGCCPF(text);
}

QString TServicos::FormataCGCCPF(const QString &text)
{
    return Vazio(text) ? QString() : formataCGCCPF(text);
}

void TServicos::CopiarPropriedadesCampos(const TClientDataSet *origem, TClientDataSet *destino)
{
    if (!origem || !destino)
        return;
    // The walk goes over the destination's fields, so fields that exist only in origem are
    // ignored; fields are matched by name.
    for (int i = 0; i < destino->FieldCount(); ++i) {
        TDataField *campo = destino->Fields(i);
        // A tag of -1 opts a field out of the copy.
        if (campo->Tag == -1)
            continue;
        const TDataField *modelo = origem->FindField(campo->FieldName());
        if (!modelo)
            continue;
        campo->DisplayLabel = modelo->DisplayLabel;
        campo->Alignment = modelo->Alignment;
        campo->DisplayWidth = modelo->DisplayWidth;
        campo->EditMask = modelo->EditMask;
        campo->Visible = modelo->Visible;
        // The handler is replaced only when origem has one, so the destination keeps its own
        // otherwise.
        if (modelo->OnGetText)
            campo->OnGetText = modelo->OnGetText;
        // Numeric fields take both formats, date-time fields only the display format, and all
        // other fields neither.
        if (campo->IsNumeric()) {
            campo->DisplayFormat = modelo->DisplayFormat;
            campo->EditFormat = modelo->EditFormat;
        } else if (campo->DataType() == ftDateTime) {
            campo->DisplayFormat = modelo->DisplayFormat;
        }
    }
}
