#pragma once

#include "reports/engine/ui/DesignerEdits.h"

#include <QTableWidget>

namespace rpt {

class DesignerDocument;

// The properties of the selection (objects, bands, dialog pages or dialog
// controls; of the report page or dialog page shown when nothing is
// selected), as stored in the layout, each editable as text. With several
// items of the same kind selected, a value they share is shown (a blank when
// they differ) and an edit sets it on all of them in one undoable step; the
// name is then read-only. A value the layout format does not accept is
// refused with the reason and not applied.
//
// Besides the stored attributes: "(conteúdo)" is an object's text,
// "(banda)" the band holding it (naming another band moves it there),
// "(itens)" the entries of a list or combo box, separated by ";".
// barcodeType is picked from the types the engine draws ("barcodeTypes");
// "(regras)" counts the object's conditional styles, a double-click edits them.
class PropertyEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit PropertyEditor(DesignerDocument *document, QWidget *parent = nullptr);

    // The row of a property, -1 when not shown.
    int rowOf(const QString &property) const;
    // Opens the conditional styles of the one selected object (not a
    // cross-tab) in a window-modal dialog; its OK applies them as one step.
    void editRules();

private:
    struct Target {
        designer::ItemKind kind = designer::ItemKind::None; // None: the report page shown
        QStringList names;
        int page = 0;
    };
    Target target() const;
    void refresh();
    // The barcode types as a list to pick from, in place of typing one.
    void offerBarcodeTypes();
    void edited(int row, int column);
    // Checks a value the attribute setters cannot judge alone; the reason, or
    // empty when the value may be applied.
    QString refusal(const Target &target, const QString &property, const QString &value) const;

    DesignerDocument *m_document;
    bool m_filling = false;
};

} // namespace rpt
