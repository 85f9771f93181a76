#pragma once

#include <QString>

// The suite's message boxes, with their fixed titles and icons.
void Alerta(const QString &texto);      // "Alerta", warning icon, OK
void Erro(const QString &texto);        // "Erro", error icon, OK
void Informacao(const QString &texto);  // "Informação", information icon, OK
// "Confirmação", question icon, Yes/No; true exactly when Yes is chosen.
// padraoNao makes No the default button.
bool Confirmacao(const QString &texto, bool padraoNao = false);
