/*
 * Keeps the designed layout and records every change on a QUndoStack as a command holding whole
 * copies of the layout before and after. apply() runs the change on a copy and records it only
 * when the written form differs. Pushing the command runs its redo at once through replaceLayout,
 * so a change, its undo and its redo all take the same path. replaceLayout keeps the page and
 * dialog indexes in range and drops selected names that no longer exist. The document also tracks
 * which report or dialog page is shown, and it hands out and checks names against every page,
 * band, object, dialog and control.
 */
#include "reports/engine/ui/DesignerDocument.h"

#include "reports/engine/LayoutWriter.h"
#include "reports/engine/ui/NameReferences.h"

#include <QSet>
#include <QUndoCommand>

namespace rpt {

namespace {

// An undo step that holds whole layouts; replaceLayout does the work in both directions.
class LayoutChange : public QUndoCommand {
public:
    LayoutChange(DesignerDocument *document, const QString &text, Layout before, Layout after,
                 DesignerDocument::Reveal reveal = {}, DesignerDocument::Reveal revealUndone = {})
        : QUndoCommand(text), m_document(document), m_before(std::move(before)), m_after(std::move(after)),
          m_reveal(std::move(reveal)), m_revealUndone(std::move(revealUndone))
    {
    }
    void undo() override
    {
        m_document->replaceLayout(m_before);
        // Reveal callbacks run only after the layout is in place, so what they select refers to
        // the layout just installed.
        if (m_revealUndone)
            m_revealUndone();
    }
    void redo() override
    {
        m_document->replaceLayout(m_after);
        if (m_reveal)
            m_reveal();
    }

private:
    DesignerDocument *m_document;
    Layout m_before;
    Layout m_after;
    DesignerDocument::Reveal m_reveal;
    DesignerDocument::Reveal m_revealUndone;
};

// Adds the name of every report page, band, object, dialog page and control; duplicates merge in
// the set.
void collectNames(const Layout &layout, QSet<QString> &names)
{
    for (const ReportPage &page : layout.pages) {
        names.insert(page.name);
        for (const Band &band : page.bands) {
            names.insert(band.name);
            for (const ReportObject &object : band.objects)
                names.insert(object.name);
        }
    }
    for (const DialogPage &dialog : layout.dialogs) {
        names.insert(dialog.name);
        for (const DialogControl &control : dialog.controls)
            names.insert(control.name);
    }
}

} // namespace

DesignerDocument::DesignerDocument(const Layout &layout, QObject *parent) : QObject(parent), m_layout(layout)
{
    // A layout with no report page gets one, so page index 0 points at a page from the start.
    if (m_layout.pages.isEmpty()) {
        ReportPage page;
        page.name = QStringLiteral("Page1");
        m_layout.pages.append(page);
    }
}

void DesignerDocument::apply(const QString &description, const std::function<void(Layout &)> &change, const Reveal &reveal,
                             const Reveal &revealUndone)
{
    Layout after = m_layout;
    change(after);
    // Compared by written form: a change that edits nothing, or puts back what was there, leaves
    // no undo step. Otherwise push() calls redo at once, which installs `after` and runs reveal.
    if (LayoutWriter::write(after) == LayoutWriter::write(m_layout))
        return;
    m_undo.push(new LayoutChange(this, description, m_layout, after, reveal, revealUndone));
}

void DesignerDocument::markModified(const QString &description)
{
    // Before and after are equal, so undo and redo change nothing, yet the stack leaves its clean
    // state and isModified() turns true.
    m_undo.push(new LayoutChange(this, description, m_layout, m_layout));
}

void DesignerDocument::replaceLayout(const Layout &layout)
{
    m_layout = layout;
    // Pulls the index back to the last page, or to 0 when none is left; index 3 with 2 pages left
    // becomes 1.
    if (m_page >= m_layout.pages.size())
        m_page = std::max(0, int(m_layout.pages.size()) - 1);
    const bool dialogGone = m_dialog >= m_layout.dialogs.size();
    if (dialogGone)
        m_dialog = -1;
    // layoutChanged goes out before viewChanged, so listeners see the new layout before the view
    // switches away from the dropped dialog.
    emit layoutChanged();
    if (dialogGone)
        emit viewChanged();
    // names an undone insertion or a deletion took away leave the selection
    QSet<QString> names;
    collectNames(m_layout, names);
    QStringList kept = m_selection;
    // The kept names stay in their order, so the first remains first when it survives.
    kept.removeIf([&](const QString &name) { return !names.contains(name); });
    setSelection(kept);
}

void DesignerDocument::setCurrentPage(int page)
{
    // Picking the current page again still goes through while a dialog is shown, to switch back to
    // the page; currentPageChanged fires only when the index changes, but viewChanged fires every
    // time.
    if ((page == m_page && m_dialog < 0) || page < 0 || page >= m_layout.pages.size())
        return;
    const bool pageChanged = page != m_page;
    m_page = page;
    m_dialog = -1;
    if (pageChanged)
        emit currentPageChanged(page);
    emit viewChanged();
}

void DesignerDocument::setCurrentDialog(int dialog)
{
    if (dialog == m_dialog || dialog < 0 || dialog >= m_layout.dialogs.size())
        return;
    // m_page is left as it was, so setCurrentPage with that same index later switches back to it.
    m_dialog = dialog;
    emit viewChanged();
}

void DesignerDocument::select(const QString &name)
{
    setSelection(name.isEmpty() ? QStringList() : QStringList{name});
}

void DesignerDocument::setSelection(const QStringList &names)
{
    // Empty names and repeats are dropped, keeping first occurrences in order; an unchanged list
    // emits nothing.
    QStringList unique;
    for (const QString &name : names)
        if (!name.isEmpty() && !unique.contains(name))
            unique.append(name);
    if (unique == m_selection)
        return;
    m_selection = unique;
    // The signal carries the first name even when only later names changed.
    emit selectionChanged(selection());
}

void DesignerDocument::toggleSelected(const QString &name)
{
    QStringList names = m_selection;
    // removeOne reports whether the name was there; if it was not, it is added at the end, so it
    // becomes first only when the selection was empty.
    if (!names.removeOne(name))
        names.append(name);
    setSelection(names);
}

bool DesignerDocument::isNameTaken(const QString &name) const
{
    QSet<QString> names;
    collectNames(m_layout, names);
    return names.contains(name);
}

QString DesignerDocument::renameRefusal(const QString &oldName, const QString &newName) const
{
    if (newName == oldName)
        return {};
    // A name made only of whitespace is refused with the same message as a taken name.
    if (newName.trimmed().isEmpty() || isNameTaken(newName))
        return QStringLiteral("o nome \"%1\" está vazio ou já existe").arg(newName);
    // expressions that mention the item are renamed with it and must still read it
    if (!designer::isIdentifier(newName))
        return QStringLiteral("o nome \"%1\" deve começar por uma letra e ter só letras, números e _").arg(newName);
    return {};
}

void DesignerDocument::rename(const QString &oldName, const QString &newName)
{
    // The reveals select the name that exists after each step: newName on apply and redo, oldName
    // on undo.
    apply(QStringLiteral("Renomear %1 para %2").arg(oldName, newName),
          [&](Layout &layout) { designer::renameItem(layout, oldName, newName); }, [this, newName] { select(newName); },
          [this, oldName] { select(oldName); });
}

QString DesignerDocument::freeName(const QString &prefix, const QSet<QString> &alsoTaken) const
{
    QSet<QString> names = alsoTaken;
    collectNames(m_layout, names);
    // Counts up from 1 and returns the first unused name; with Text1 and Text2 taken, in the
    // layout or in alsoTaken, the prefix Text gives Text3.
    for (int i = 1;; ++i) {
        const QString candidate = prefix + QString::number(i);
        if (!names.contains(candidate))
            return candidate;
    }
}

} // namespace rpt
