/*
 * Refuses every resource the text asks for and counts each refusal; links are neither followed nor
 * opened.
 */
#include "support/NavegadorHtml.h"

TNavegadorHtml::TNavegadorHtml(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

QVariant TNavegadorHtml::loadResource(int, const QUrl &)
{
    ++m_recusados;
    return QVariant();
}
