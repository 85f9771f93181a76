/*
 * Serializes a Layout into indented XML held in a byte array. LayoutWriter::write builds a Writer
 * over a local QByteArray, and Writer::write walks the layout from the top down: report
 * attributes, an optional script, variables, report pages with their bands, objects and rules,
 * then dialog pages with their controls. Each element's attributes come from the shared schema
 * lists. writeAttributes leaves out any attribute whose text matches the text of a
 * default-constructed value.
 */
#include "reports/engine/LayoutWriter.h"

#include "reports/engine/LayoutSchema.h"

#include <QXmlStreamWriter>

namespace rpt {

namespace {

class Writer {
public:
    explicit Writer(QByteArray *out) : m_xml(out) { m_xml.setAutoFormatting(true); }

    void write(const Layout &layout)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("report"));
        // The format version is written every time and sits outside the schema, so it is present
        // even when every other report attribute is left out.
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(Layout::FormatVersion));
        writeAttributes(layout, schema::reportAttributes());
        // An empty script produces no element at all.
        if (!layout.script.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("script"));
            m_xml.writeCDATA(layout.script);
            m_xml.writeEndElement();
        }
        for (const Variable &v : layout.variables) {
            m_xml.writeStartElement(QStringLiteral("variable"));
            writeAttributes(v, schema::variableAttributes());
            m_xml.writeEndElement();
        }
        for (const ReportPage &page : layout.pages)
            writePage(page);
        for (const DialogPage &dialog : layout.dialogs)
            writeDialog(dialog);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    template <typename T>
    void writeAttributes(const T &value, const schema::Attributes<T> &attributes)
    {
        // There is one default-constructed instance per T, built on first use and shared by every
        // later call. Its text for each attribute is the baseline, so an omitted attribute stands
        // for the default-constructed value.
        static const T defaults{};
        for (const auto &a : attributes) {
            const QString text = a.get(value);
            if (text != a.get(defaults))
                m_xml.writeAttribute(QString::fromLatin1(a.name), text);
        }
    }

    void writePage(const ReportPage &page)
    {
        m_xml.writeStartElement(QStringLiteral("page"));
        writeAttributes(page, schema::pageAttributes());
        for (const Band &band : page.bands) {
            m_xml.writeStartElement(QStringLiteral("band"));
            // The band type is written outside the schema list, so it is always present, even when
            // it would equal the default.
            m_xml.writeAttribute(QStringLiteral("type"), bandTypeName(band.type));
            writeAttributes(band, schema::bandAttributes());
            for (const ReportObject &object : band.objects) {
                m_xml.writeStartElement(objectKindName(object.kind));
                writeAttributes(object, schema::objectAttributes(object.kind));
                for (const StyleRule &rule : object.rules) {
                    // writeEmptyElement leaves <rule> open only for attributes, so the rule's
                    // attributes land on it and the next write closes it.
                    m_xml.writeEmptyElement(QStringLiteral("rule"));
                    writeAttributes(rule, schema::ruleAttributes());
                }
                // The object's text comes after its rule children, as character content of the
                // object element.
                if (!object.text.isEmpty())
                    m_xml.writeCharacters(object.text);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void writeDialog(const DialogPage &dialog)
    {
        m_xml.writeStartElement(QStringLiteral("dialog"));
        writeAttributes(dialog, schema::dialogAttributes());
        for (const DialogControl &control : dialog.controls) {
            m_xml.writeStartElement(QStringLiteral("control"));
            writeAttributes(control, schema::controlAttributes());
            // Each list entry becomes its own <item> text element, in list order.
            for (const QString &item : control.items)
                m_xml.writeTextElement(QStringLiteral("item"), item);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

QByteArray LayoutWriter::write(const Layout &layout)
{
    QByteArray out;
    // The temporary Writer fills out as it writes, and writeEndDocument has closed every element
    // before out is returned.
    Writer(&out).write(layout);
    return out;
}

} // namespace rpt
