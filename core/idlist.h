#pragma once

// Identified items and the lists that hold them.
//
// An item has an identifying text (Id) and a display name (Name); a list keeps
// its items in insertion order, each under a key fixed when it was added. Lists
// fill combo boxes and grids through the small IdCombo / IdGrid interfaces, so
// they work the same on widgets (widgets/idlistadapters.h) and in tests.
//
// Ownership: items live in std::shared_ptr. A list holds its items; a combo box
// entry or a grid row that shows an item holds it too, so an item removed from
// its list stays valid while a window still shows it.

#include "core/coreerrors.h"
#include "core/xmlnode.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class QFile;

class TAbstractId;
using TAbstractIdPtr = std::shared_ptr<TAbstractId>;

// Leading and trailing blanks and control characters removed.
QString TrimText(const QString &text);

// The entries of a combo box, each with the item it stands for (or none).
class IdCombo {
public:
    virtual ~IdCombo() = default;
    virtual int count() const = 0;
    virtual void addItem(const QString &text, const TAbstractIdPtr &item) = 0;
    virtual TAbstractIdPtr itemAt(int index) const = 0;
    virtual int currentIndex() const = 0;
    virtual void setCurrentIndex(int index) = 0;   // -1: nothing selected
};

// A text grid addressed (column, row); each row can carry an item in its column-0 cell.
class IdGrid {
public:
    virtual ~IdGrid() = default;
    virtual int rowCount() const = 0;
    virtual void setRowCount(int rows) = 0;
    virtual int colCount() const = 0;
    virtual void setColCount(int cols) = 0;
    virtual void setCell(int col, int row, const QString &text) = 0;
    virtual void setColWidth(int col, int width) = 0;
    virtual void setRowItem(int row, const TAbstractIdPtr &item) = 0;
    virtual TAbstractIdPtr rowItem(int row) const = 0;
};

// Grows the grid so that (col, row) exists.
void EnsureGridCell(IdGrid &grid, int col, int row);

class TAbstractId : public std::enable_shared_from_this<TAbstractId> {
public:
    TAbstractId(QString id, QString name);
    virtual ~TAbstractId();
    TAbstractId(const TAbstractId &) = delete;
    TAbstractId &operator=(const TAbstractId &) = delete;

    QString Id;
    QString Name;

    // The class name, also the tag of the item's XML element.
    virtual QString ClassName() const { return QStringLiteral("TAbstractId"); }

    virtual QString GetId() const;
    virtual TXmlNode &SaveToXML(TXmlNode &parent) const;
    virtual QDateTime LoadFromXML(const TXmlNode &node);
    // Attaches the item to column 0 of row ARow and writes Name into column ACol.
    // The item must be held by a shared_ptr.
    virtual void ShowInGrid(IdGrid &grid, int ARow, int ACol);
    virtual void AssignTo(TAbstractId &dest) const;

    // Takes the new name when its trimmed text is not empty and differs from Name.
    void SetName(const QString &value);
};

class TAbstractStreamItem : public TAbstractId {
public:
    TAbstractStreamItem(QString id, QString name, bool deleted = false);
    // Reads one item record at the stream's position.
    static std::shared_ptr<TAbstractStreamItem> CreateFromStream(QIODevice &stream);

    bool Deleted = false;

    QString ClassName() const override { return QStringLiteral("TAbstractStreamItem"); }
    virtual void WriteToStream(QIODevice &stream) const;
    virtual void ReadFromStream(QIODevice &stream);
    void AssignTo(TAbstractId &dest) const override;
};

class TIntID : public TAbstractStreamItem {
public:
    explicit TIntID(int intId, QString name = QString(), bool deleted = false);
    QString ClassName() const override { return QStringLiteral("TIntID"); }
    // Id read as a decimal integer; EConvertError when it is not one.
    int IntId() const;
};

class TAbstractIdList {
public:
    TAbstractIdList();
    virtual ~TAbstractIdList();
    TAbstractIdList(const TAbstractIdList &) = delete;
    TAbstractIdList &operator=(const TAbstractIdList &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TAbstractIdList"); }

    int Count() const { return int(m_entries.size()); }
    // Appends the item under the key GetId(); returns its index.
    int AddItem(const TAbstractIdPtr &item);
    // Adds a TAbstractId whose Id and Name are both S.
    virtual int Add(const QString &S);
    // EListIndexError outside 0 .. Count()-1.
    TAbstractIdPtr GetItem(int index) const;
    template <class T> std::shared_ptr<T> ItemAs(int index) const
    {
        return std::dynamic_pointer_cast<T>(GetItem(index));
    }
    QString Key(int index) const;
    // Index of the first entry with this key, -1 when none.
    int IndexOfKey(const QString &key) const;
    // The first item whose current Id equals id; nullptr when none.
    TAbstractIdPtr FindById(const QString &id) const;
    // Remove entries; the items themselves live on while anything else holds them.
    void Delete(int index);
    void Clear();
    // Takes fresh's entries in place of its own; fresh is left empty. With
    // ReadListAgain, how a list read again replaces what it held.
    virtual void TakeEntries(TAbstractIdList &fresh);

    // Appends every item's Name, with the item, to the combo box (not cleared first).
    void FillCombo(IdCombo &combo) const;
    // Deselects, then selects the first entry whose item has GetId() == id.
    void SelectById(IdCombo &combo, const QString &id) const;
    // The first grid row whose column-0 cell carries item; -1 when none.
    virtual int GridRowOf(const IdGrid &grid, const TAbstractId *item) const;

    virtual TAbstractIdPtr CreateItemFromXML(const TXmlNode &node) const;
    virtual TXmlNode &SaveItemToXML(int index, TXmlNode &parent) const;
    virtual TAbstractIdPtr FindItemByXMLNode(int index, const TXmlNode &parent,
                                             const TXmlNode **itemNode, bool createIfMissing) const;

protected:
    int AppendEntry(const QString &key, const TAbstractIdPtr &item);

private:
    struct Entry {
        QString key;
        TAbstractIdPtr item;
    };
    std::vector<Entry> m_entries;
};

// A list that can be written to and read from a byte stream. The stream holds
// the item count as a 32-bit little-endian integer followed by the item records.
class TAbstractStreamItemList : public TAbstractIdList {
public:
    // An empty file name: no file. Otherwise the file is created holding an
    // empty list when missing, then kept open for reading and writing.
    explicit TAbstractStreamItemList(const QString &fileName = QString());
    ~TAbstractStreamItemList() override;

    QString ClassName() const override { return QStringLiteral("TAbstractStreamItemList"); }

    QFile *FileStream() const { return m_file.get(); }

    void WriteItemCount(QIODevice &stream) const;
    int ReadItemCount(QIODevice &stream) const;
    void AppendItemToStream(int index, QIODevice &stream) const;

    void LoadFromFile(const QString &fileName);
    void LoadFromStream(QIODevice &stream);
    void SaveToFile(const QString &fileName) const;
    void SaveToStream(QIODevice &stream) const;

private:
    std::unique_ptr<QFile> m_file;
};

class TIntIDList : public TAbstractStreamItemList {
public:
    explicit TIntIDList(const QString &fileName = QString());

    QString ClassName() const override { return QStringLiteral("TIntIDList"); }

    // Appends the item under the key IntId and raises MaxId. Distinct from
    // TAbstractIdList::AddItem, which neither checks the id nor tracks MaxId.
    int AddItem(const std::shared_ptr<TIntID> &item);
    // Integer-id lists take items only through AddItem: adds nothing, returns -1.
    int Add(const QString &S) override;

    void TakeEntries(TAbstractIdList &fresh) override;

    int MaxId() const { return m_maxId; }
    // MaxId + 1; EIntOverflow at the largest integer.
    int NextId() const;

private:
    int m_maxId = 0;
};

// Reads a list again without ever emptying it: read fills a new, empty list of
// the same kind, and list takes its entries only once read has returned. When
// read throws, list keeps every entry it held and the error goes on.
template <class L, class Read> void ReadListAgain(L &list, Read &&read)
{
    L fresh;
    read(fresh);
    list.TakeEntries(fresh);
}

Q_DECLARE_METATYPE(TAbstractIdPtr)
