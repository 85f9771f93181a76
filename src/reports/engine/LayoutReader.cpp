/*
 * Parses the XML form of a report layout into a Layout, refusing anything it does not recognise
 * rather than skipping it. A Reader walks a QXmlStreamReader element by element, with one method
 * per element kind. Each method converts its element's attributes through the schema tables in
 * readAttributes and reads its children with nextChild. Every error, whether from the XML parser,
 * a schema setter or a check here, leaves through fail, which throws a LayoutError carrying the
 * parser's current line and column. A Reader serves one read only, since the name set it fills is
 * never reset.
 */
#include "reports/engine/LayoutReader.h"
#include "reports/engine/PageSettings.h"

#include "reports/engine/LayoutError.h"
#include "reports/engine/LayoutSchema.h"

#include <QSet>
#include <QXmlStreamReader>
#include <stdexcept>

namespace rpt {

namespace {

const QStringList ControlTypes = {QStringLiteral("listbox"),  QStringLiteral("button"),   QStringLiteral("speedbutton"),
                                  QStringLiteral("checkbox"), QStringLiteral("combobox"), QStringLiteral("label"),
                                  QStringLiteral("edit")};

// Element names are limited so a stray huge name cannot flood the message.
QString shortName(QStringView name)
{
    return name.left(40).toString();
}

class Reader {
public:
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    Layout read()
    {
        // The first start element must be the root. An empty or non-XML input fails here with the
        // parser's message or a fixed one.
        if (!m_xml.readNextStartElement())
            fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("o texto não contém nenhum elemento"));
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("o elemento raiz deve ser <report>, não <%1>").arg(shortName(m_xml.name())));
        Layout layout;
        // The version is checked before the other attributes and then passed as handled, since the
        // schema table has no entry for it.
        readVersion();
        readAttributes(layout, schema::reportAttributes(), {QStringLiteral("version")});
        while (nextChild()) {
            const QStringView n = m_xml.name();
            if (n == QLatin1String("script"))
                readScript(layout);
            else if (n == QLatin1String("variable"))
                layout.variables.append(readVariable());
            else if (n == QLatin1String("page"))
                layout.pages.append(readPage());
            else if (n == QLatin1String("dialog"))
                layout.dialogs.append(readDialog());
            else
                unknownElement();
        }
        // Reading past </report> to the end lets the parser report anything after the root, such
        // as a second element or malformed text. Only the premature-end error kind is tolerated.
        m_xml.readNext();
        while (!m_xml.atEnd() && !m_xml.hasError())
            m_xml.readNext();
        if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(m_xml.errorString());
        return layout;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw LayoutError(QStringLiteral("Layout de relatório inválido (linha %1, coluna %2): %3")
                              .arg(m_xml.lineNumber())
                              .arg(m_xml.columnNumber())
                              .arg(why));
    }

    [[noreturn]] void unknownElement() const
    {
        fail(QStringLiteral("elemento desconhecido <%1>").arg(shortName(m_xml.name())));
    }

    // Moves to the next child element of the current one; false at its end.
    bool nextChild()
    {
        // readNextStartElement returns false both at the current element's end tag and on error,
        // so the error case is told apart here.
        const bool found = m_xml.readNextStartElement();
        if (!found && m_xml.hasError())
            fail(m_xml.errorString());
        return found;
    }

    QString elementText()
    {
        // ErrorOnUnexpectedElement makes a child element inside the text a parse error, which then
        // fails instead of being skipped.
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return t;
    }

    // Besides refusing children, this consumes the element's end tag, which callers need before
    // reading the next sibling.
    void noChildren()
    {
        if (nextChild())
            unknownElement();
    }

    void readVersion()
    {
        const QString v = m_xml.attributes().value(QLatin1String("version")).toString();
        if (v.isEmpty())
            fail(QStringLiteral("falta a versão do formato (atributo version)"));
        // The version is compared as text with QString::number of the supported version, so
        // another spelling of the same number is refused too.
        if (v != QString::number(Layout::FormatVersion))
            fail(QStringLiteral("versão %1 do formato não suportada (esta versão lê a %2)")
                     .arg(v.left(20))
                     .arg(Layout::FormatVersion));
    }

    template <typename T>
    void readAttributes(T &target, const schema::Attributes<T> &known, const QStringList &handled = {})
    {
        // Attributes are applied onto target in document order. Any attribute not present keeps
        // the value target already holds.
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            const QString name = a.name().toString();
            if (handled.contains(name))
                continue;
            const schema::Attribute<T> *attribute = nullptr;
            for (const auto &k : known)
                if (name == QLatin1String(k.name))
                    attribute = &k;
            if (!attribute)
                fail(QStringLiteral("atributo desconhecido %1 em <%2>").arg(shortName(name), shortName(m_xml.name())));
            // Schema setters signal bad values with std::invalid_argument. It is rewrapped so the
            // message gains the attribute, the element and the position.
            try {
                attribute->set(target, a.value().toString());
            } catch (const std::invalid_argument &e) {
                fail(QStringLiteral("atributo %1 de <%2>: %3")
                         .arg(name, shortName(m_xml.name()), QString::fromStdString(e.what())));
            }
        }
    }

    void readScript(Layout &layout)
    {
        if (!m_xml.attributes().isEmpty())
            fail(QStringLiteral("<script> não tem atributos"));
        layout.script += elementText();
    }

    Variable readVariable()
    {
        Variable v;
        readAttributes(v, schema::variableAttributes());
        // Variable names are not entered in the shared name set, so a variable may share a name
        // with a band or an object.
        if (v.name.isEmpty())
            fail(QStringLiteral("variável sem nome"));
        noChildren();
        return v;
    }

    ReportPage readPage()
    {
        ReportPage page;
        readAttributes(page, schema::pageAttributes());
        // Page checks that go beyond single attributes are left to pageSettingsProblem, and any
        // non-empty text it returns is the failure.
        if (const QString problem = pageSettingsProblem(page); !problem.isEmpty())
            fail(problem);
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("band"))
                unknownElement();
            page.bands.append(readBand());
        }
        return page;
    }

    Band readBand()
    {
        Band band;
        // The type is read before the other attributes and marked handled, since bandTypeFromName
        // parses it rather than the schema table.
        const QString type = m_xml.attributes().value(QLatin1String("type")).toString();
        if (!bandTypeFromName(type, band.type))
            fail(QStringLiteral("tipo de banda desconhecido \"%1\"").arg(type.left(40)));
        readAttributes(band, schema::bandAttributes(), {QStringLiteral("type")});
        checkName(band.name, QStringLiteral("banda"));
        while (nextChild()) {
            ReportObject object;
            // Each child's element name is the object kind, which also selects the attribute
            // table, so cross-tab objects accept their extra attributes.
            if (!objectKindFromName(m_xml.name().toString(), object.kind))
                unknownElement();
            readAttributes(object, schema::objectAttributes(object.kind));
            checkName(object.name, QStringLiteral("objeto"));
            readObjectContent(object);
            band.objects.append(object);
        }
        return band;
    }

    // The object's <rule> children, then its text. The writer indents the
    // rules, so blanks before a rule (or alone after them) are layout, not text.
    void readObjectContent(ReportObject &object)
    {
        QString text;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                text += m_xml.text();
                break;
            case QXmlStreamReader::StartElement:
                if (m_xml.name() != QLatin1String("rule"))
                    unknownElement();
                if (!text.trimmed().isEmpty())
                    fail(QStringLiteral("as regras do objeto %1 vêm antes do seu texto").arg(object.name));
                if (object.kind == ObjectKind::CrossTab)
                    fail(QStringLiteral("a tabela cruzada %1 não tem regras de estilo").arg(object.name));
                // Whitespace gathered before a rule is discarded, so each rule restarts the text.
                // For example, a newline and two spaces before <rule> leave nothing behind.
                text.clear();
                object.rules.append(readRule());
                break;
            // This end tag is the object's own, since readRule consumes each rule's end tag.
            // Without rules the text is kept exactly, blanks included.
            case QXmlStreamReader::EndElement:
                // after rules, blanks alone are the indentation before the end tag
                object.text = object.rules.isEmpty() || !text.trimmed().isEmpty() ? text : QString();
                return;
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
            default:
                break;
            }
        }
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("fim inesperado do texto"));
    }

    StyleRule readRule()
    {
        StyleRule rule;
        readAttributes(rule, schema::ruleAttributes());
        if (rule.condition.trimmed().isEmpty())
            fail(QStringLiteral("regra de estilo sem condição"));
        noChildren();
        return rule;
    }

    DialogPage readDialog()
    {
        DialogPage dialog;
        readAttributes(dialog, schema::dialogAttributes());
        checkName(dialog.name, QStringLiteral("diálogo"));
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("control"))
                unknownElement();
            DialogControl control;
            readAttributes(control, schema::controlAttributes());
            // A control without a type attribute has an empty type, which the list does not
            // contain, so the type is in effect required.
            if (!ControlTypes.contains(control.type))
                fail(QStringLiteral("tipo de controle desconhecido \"%1\"").arg(control.type.left(40)));
            checkName(control.name, QStringLiteral("controle"));
            while (nextChild()) {
                if (m_xml.name() != QLatin1String("item"))
                    unknownElement();
                control.items.append(elementText());
            }
            dialog.controls.append(control);
        }
        return dialog;
    }

    // Names identify what the host and inheritance refer to: each must exist
    // and be unique in the layout.
    void checkName(const QString &name, const QString &what)
    {
        // One set covers bands, objects, dialogs and controls, so a band and an object may not
        // share a name either.
        if (name.isEmpty())
            fail(QStringLiteral("%1 sem nome").arg(what));
        if (m_names.contains(name))
            fail(QStringLiteral("o nome %1 aparece mais de uma vez").arg(name.left(60)));
        m_names.insert(name);
    }

    QXmlStreamReader m_xml;
    QSet<QString> m_names;
};

} // namespace

Layout LayoutReader::read(const QByteArray &xml)
{
    return Reader(xml).read();
}

} // namespace rpt
