#pragma once

// A minimal XML element tree: enough for the id lists to write an item as an
// element with named child values and to read it back. Parsing and printing
// go through QXmlStreamReader / QXmlStreamWriter.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TXmlNode {
public:
    explicit TXmlNode(QString tag = QString());
    TXmlNode(const TXmlNode &other);
    TXmlNode &operator=(const TXmlNode &other);
    TXmlNode(TXmlNode &&) = default;
    TXmlNode &operator=(TXmlNode &&) = default;

    const QString &tag() const { return m_tag; }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // Appends a new child element and returns it.
    TXmlNode &addChild(const QString &tag);

    const std::vector<std::unique_ptr<TXmlNode>> &children() const { return m_children; }
    int childCount() const { return int(m_children.size()); }
    const TXmlNode &child(int index) const { return *m_children.at(size_t(index)); }

    // The first child element with this tag, or nullptr.
    const TXmlNode *findChild(const QString &tag) const;
    TXmlNode *findChild(const QString &tag);

    // The text of the first child with this tag; nullopt when there is no such child.
    std::optional<QString> childValue(const QString &tag) const;
    // Sets the text of the first child with this tag, creating it when missing.
    void setChildValue(const QString &tag, const QString &value);

    QString toXml() const;
    // Parses one document; throws EParserError on malformed input.
    static TXmlNode fromXml(const QString &xml);

private:
    QString m_tag;
    QString m_text;
    std::vector<std::unique_ptr<TXmlNode>> m_children;
};
