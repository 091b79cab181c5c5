/*
 * Holds an owned element tree of tag, text and children, printed through QXmlStreamWriter and
 * parsed back through QXmlStreamReader. Children live on the heap behind unique_ptr, so a copy
 * clones the whole subtree, while a move hands it over. A reference returned by addChild survives
 * later additions. fromXml keeps a stack of pointers to the open elements and appends each new
 * element to the top one.
 */
#include "core/xmlnode.h"

#include "core/coreerrors.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

TXmlNode::TXmlNode(QString tag) : m_tag(std::move(tag)) {}

TXmlNode::TXmlNode(const TXmlNode &other) : m_tag(other.m_tag), m_text(other.m_text)
{
    // Each child is cloned through this same constructor, so the copy shares no node with other.
    for (const auto &c : other.m_children)
        m_children.push_back(std::make_unique<TXmlNode>(*c));
}

TXmlNode &TXmlNode::operator=(const TXmlNode &other)
{
    if (this != &other) {
        // Copying first and then move-assigning leaves *this unchanged if the copy throws.
        TXmlNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TXmlNode &TXmlNode::addChild(const QString &tag)
{
    m_children.push_back(std::make_unique<TXmlNode>(tag));
    // The node lives on the heap, so this reference stays valid when a later addChild reallocates
    // the vector.
    return *m_children.back();
}

const TXmlNode *TXmlNode::findChild(const QString &tag) const
{
    for (const auto &c : m_children)
        if (c->tag() == tag)
            return c.get();
    return nullptr;
}

TXmlNode *TXmlNode::findChild(const QString &tag)
{
    for (const auto &c : m_children)
        if (c->tag() == tag)
            return c.get();
    return nullptr;
}

std::optional<QString> TXmlNode::childValue(const QString &tag) const
{
    if (const TXmlNode *c = findChild(tag))
        return c->text();
    return std::nullopt;
}

void TXmlNode::setChildValue(const QString &tag, const QString &value)
{
    TXmlNode *c = findChild(tag);
    if (!c)
        c = &addChild(tag);
    c->setText(value);
}

namespace {

void writeNode(QXmlStreamWriter &w, const TXmlNode &node)
{
    w.writeStartElement(node.tag());
    // A node with empty text writes no character data, only its children.
    if (!node.text().isEmpty())
        w.writeCharacters(node.text());
    for (const auto &c : node.children())
        writeNode(w, *c);
    w.writeEndElement();
}

} // namespace

QString TXmlNode::toXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    // Auto formatting puts indenting blanks between elements; fromXml drops them again on nodes
    // that have children.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    writeNode(w, *this);
    w.writeEndDocument();
    return out;
}

TXmlNode TXmlNode::fromXml(const QString &xml)
{
    QXmlStreamReader r(xml);
    TXmlNode root;
    std::vector<TXmlNode *> stack;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (stack.empty()) {
                // The first start element becomes the root; &root stays valid on the stack because
                // root is not moved until the return.
                root = TXmlNode(r.name().toString());
                stack.push_back(&root);
            } else {
                stack.push_back(&stack.back()->addChild(r.name().toString()));
            }
        } else if (r.isEndElement()) {
            // Blanks between child elements are layout; the text of a leaf is kept as it is.
            TXmlNode *node = stack.back();
            // In "<a>\n <b>x</b>\n</a>", a's collected blanks are cleared and b keeps "x"; a leaf
            // "<c>  </c>" keeps its two blanks.
            if (node->childCount() > 0 && node->text().trimmed().isEmpty())
                node->setText(QString());
            stack.pop_back();
        } else if (r.isCharacters() && !stack.empty()) {
            // Text arrives in several character events, so it is appended rather than replaced.
            stack.back()->setText(stack.back()->text() + r.text().toString());
        }
    }
    if (r.hasError())
        throw EParserError(QStringLiteral("Hibás XML: %1").arg(r.errorString()));
    // An empty tag means no start element was read.
    if (root.tag().isEmpty())
        throw EParserError(QStringLiteral("Hibás XML: nincs elem."));
    return root;
}
