#pragma once

#include <QTreeWidget>

namespace rpt {

class DesignerDocument;

// The designer's structure: report pages with their bands and objects, then
// dialog pages with their controls. Follows the document's selection and
// makes the items chosen in it (Ctrl/Shift+click for several) the selection,
// showing the page or dialog page of the item clicked last.
class DesignerTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerTree(DesignerDocument *document, QWidget *parent = nullptr);

private:
    void rebuild();
    void showSelection();
    void chosen();

    DesignerDocument *m_document;
};

} // namespace rpt
