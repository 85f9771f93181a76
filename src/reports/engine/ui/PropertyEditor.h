#pragma once

#include <QTableWidget>

namespace rpt {

class DesignerDocument;

// The properties of the selected object or band (or of the page when nothing
// is selected), as stored in the layout, each editable as text. A value the
// layout format does not accept is refused with the reason and not applied.
class PropertyEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit PropertyEditor(DesignerDocument *document, QWidget *parent = nullptr);

    // The row of a property, -1 when not shown.
    int rowOf(const QString &property) const;

private:
    void refresh();
    void edited(int row, int column);

    DesignerDocument *m_document;
    bool m_filling = false;
};

} // namespace rpt
