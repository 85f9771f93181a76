/*
 * Copies designer bands and objects to the system clipboard as a one-page layout written by
 * LayoutWriter, then reads such fragments back and pastes them. Objects copied without their band
 * travel in a marker band placed first on the page. On paste, those objects go into a band the
 * caller chooses, and every other band is appended to a report page. The fragment is parsed by
 * LayoutReader like any stored layout. Pasting renames anything that clashes with a name in the
 * layout or one used earlier in the same paste.
 */
#include "reports/engine/ui/DesignerClipboard.h"

#include "reports/engine/LayoutError.h"
#include "reports/engine/LayoutReader.h"
#include "reports/engine/LayoutWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace rpt::designer {

namespace {

// clipboardFragment reads only this format; the plain text set beside it is never read back here.
const QString MimeType = QStringLiteral("application/x-expedora-report-fragment");
// The band that carries objects copied without their band (it is never
// pasted itself); the designer gives no band such a name.
const QString LooseObjects = QStringLiteral("(objetos)");

} // namespace

bool copyToClipboard(const Layout &layout, const QStringList &names)
{
    Band loose;
    loose.name = LooseObjects;
    QList<Band> bands;
    for (const QString &name : names) {
        if (const Band *band = layout.findBand(name)) {
            bands.append(*band);
        } else if (const ReportObject *object = layout.findObject(name)) {
            // An object whose band is also named goes only with that band, so it is not pasted
            // twice.
            if (!names.contains(bandOfObject(layout, name)->name))
                loose.objects.append(*object);
        }
    }
    // Names that match no band or object are skipped; when nothing is left, the clipboard is not
    // touched.
    if (bands.isEmpty() && loose.objects.isEmpty())
        return false;
    Layout fragment;
    ReportPage page;
    page.name = QStringLiteral("Page1");
    // The marker band goes first because pasteFragment looks for it only in first place.
    if (!loose.objects.isEmpty())
        page.bands.append(loose);
    page.bands.append(bands);
    fragment.pages.append(page);
    // The clipboard takes ownership of the mime data once it is set.
    auto *data = new QMimeData;
    const QByteArray xml = LayoutWriter::write(fragment);
    data->setData(MimeType, xml);
    data->setText(QString::fromUtf8(xml));
    QApplication::clipboard()->setMimeData(data);
    return true;
}

std::optional<Layout> clipboardFragment()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(MimeType))
        return std::nullopt;
    try {
        Layout fragment = LayoutReader::read(data->data(MimeType));
        // copyToClipboard always writes exactly one page, so any other count is treated as foreign
        // data.
        if (fragment.pages.size() != 1)
            return std::nullopt;
        return fragment;
    } catch (const LayoutError &) {
        // another program's data under our type: nothing to paste
        return std::nullopt;
    }
}

QStringList pasteFragment(Layout &layout, const Layout &fragment, int page, const QString &band, const NameGiver &newName)
{
    const QList<Band> &bands = fragment.pages.value(0).bands;
    const bool hasObjects = !bands.isEmpty() && bands.first().name == LooseObjects;
    // Checked before anything changes, so a refused paste leaves the layout as it was; a fragment
    // of bands alone needs no target band, but the page index is always checked.
    if ((hasObjects && !layout.findBand(band)) || page < 0 || page >= layout.pages.size())
        return {};
    QSet<QString> used;
    // A name is replaced when the layout already has it or an earlier item in this paste took it,
    // and newName is asked again until its answer is unused in this paste; two copies of Text1
    // pasted together get two different new names.
    const auto rename = [&](auto &item, const QString &prefix) {
        if (used.contains(item.name) || kindOf(layout, item.name) != ItemKind::None) {
            do {
                item.name = newName(prefix);
            } while (used.contains(item.name));
        }
        used.insert(item.name);
    };
    QStringList pasted;
    QList<Band> newBands;
    // Each band is taken by value, so renaming never alters the fragment.
    for (Band copy : bands) {
        if (copy.name != LooseObjects) {
            rename(copy, namePrefix(copy.type));
            pasted.append(copy.name);
        }
        for (ReportObject &object : copy.objects) {
            rename(object, namePrefix(object.kind));
            // Objects inside a pasted band are renamed but not reported; only their band's name
            // is.
            if (copy.name == LooseObjects)
                pasted.append(object.name);
        }
        newBands.append(copy);
    }
    // Insertion waits until all renaming is done, so every kindOf check above sees the layout as
    // it was before the paste.
    for (const Band &copy : newBands) {
        if (copy.name == LooseObjects) {
            QStringList names;
            for (const ReportObject &object : copy.objects)
                names.append(object.name);
            // Objects keep their stored positions, and growBandsToFit then enlarges bands so the
            // pasted objects fit.
            layout.findBand(band)->objects.append(copy.objects);
            growBandsToFit(layout, names);
        } else {
            layout.pages[page].bands.append(copy);
        }
    }
    return pasted;
}

} // namespace rpt::designer
