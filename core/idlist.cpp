/*
 * Keeps ordered lists of shared id/name items, each stored with a string key, and moves them
 * between grids, combo boxes, XML nodes and a binary stream. The stream starts with a
 * little-endian 32-bit item count at offset 0. Each record follows: the id and the name, each as a
 * 32-bit byte length plus UTF-8 bytes, then one deleted-flag byte. Saving truncates the stream and
 * then appends record by record, rewriting the count at offset 0 before each append. Lists of
 * integer ids also track the largest id they have held, so NextId can offer one above it. Lookups
 * by key, id, grid row or combo entry are linear scans.
 */
#include "core/idlist.h"

#include "platform/clock.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Day number of 1899-12-30, the zero of the time stamps written into XML.
const QDate kDayZero(1899, 12, 30);

// Whole days from kDayZero plus the fraction of the day taken from milliseconds: noon on
// 1899-12-31 gives 1 + 43200000/86400000 = 1.5.
double toDayNumber(const QDateTime &t)
{
    const qint64 days = kDayZero.daysTo(t.date());
    const double fraction = t.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + fraction;
}

QDateTime fromDayNumber(double value)
{
    // Rounded to the millisecond first, so that a fraction just below 1 rolls
    // over into the next day instead of back to midnight of the same day.
    constexpr qint64 msPerDay = 86400000;
    const qint64 ms = std::llround(value * double(msPerDay));
    // Floor division, so negative values land in an earlier day with a positive time: -0.25 gives
    // ms = -21600000, days = -1 and 18:00 on 1899-12-29.
    const qint64 days = ms >= 0 ? ms / msPerDay : -((-ms + msPerDay - 1) / msPerDay);
    return QDateTime(kDayZero.addDays(days), QTime(0, 0).addMSecs(int(ms - days * msPerDay)));
}

void writeBytes(QIODevice &stream, const QByteArray &bytes)
{
    // A partial write counts as failure and throws with the device's own error text.
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Az adatfolyam nem írható: %1").arg(stream.errorString()));
}

QByteArray readBytes(QIODevice &stream, qint64 size)
{
    const QByteArray bytes = stream.read(size);
    // A short read throws, so each reader below either gets exactly the bytes it asked for or
    // stops with an exception.
    if (bytes.size() != size)
        throw EInOutError(QStringLiteral("Az adatfolyam váratlanul véget ért."));
    return bytes;
}

void writeInt32(QIODevice &stream, qint32 value)
{
    char buf[4];
    // Bytes are little-endian whatever the host's order, so files carry over between machines.
    qToLittleEndian<qint32>(value, buf);
    writeBytes(stream, QByteArray(buf, 4));
}

qint32 readInt32(QIODevice &stream)
{
    return qFromLittleEndian<qint32>(readBytes(stream, 4).constData());
}

void writeText(QIODevice &stream, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is the UTF-8 byte count, not the character count: a text holding only "ő" is
    // written with length 2.
    writeInt32(stream, qint32(utf8.size()));
    writeBytes(stream, utf8);
}

QString readText(QIODevice &stream)
{
    const qint32 size = readInt32(stream);
    // A negative length is refused before any read. On a random-access device, so is a length past
    // the bytes left, so a broken prefix cannot make a huge read. Sequential devices rely on
    // readBytes' short-read check instead.
    if (size < 0 || (!stream.isSequential() && size > stream.size() - stream.pos()))
        throw EInOutError(QStringLiteral("Hibás elemrekord az adatfolyamban."));
    return QString::fromUtf8(readBytes(stream, size));
}

void seekTo(QIODevice &stream, qint64 pos)
{
    if (!stream.seek(pos))
        throw EInOutError(QStringLiteral("Az adatfolyamban nem lehet pozícionálni."));
}

void truncate(QIODevice &stream)
{
    // Only file devices and QBuffer can be emptied; any other device throws. After emptying, the
    // position goes back to 0.
    if (auto *file = qobject_cast<QFileDevice *>(&stream)) {
        if (!file->resize(0))
            throw EInOutError(QStringLiteral("A fájl nem üríthető: %1").arg(file->errorString()));
    } else if (auto *buffer = qobject_cast<QBuffer *>(&stream)) {
        buffer->buffer().clear();
    } else {
        throw EInOutError(QStringLiteral("Az adatfolyam nem üríthető."));
    }
    seekTo(stream, 0);
}

} // namespace

QString TrimText(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Strips every character with code 0x20 or lower (space and control characters) from both
    // ends; an all-blank text gives an empty string.
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

// Grows the grid just enough to hold the cell and never shrinks it; note the column-then-row
// argument order.
void EnsureGridCell(IdGrid &grid, int col, int row)
{
    if (row >= grid.rowCount())
        grid.setRowCount(row + 1);
    if (col >= grid.colCount())
        grid.setColCount(col + 1);
}

// ---------------------------------------------------------------------------
// TAbstractId

TAbstractId::TAbstractId(QString id, QString name) : Id(std::move(id)), Name(std::move(name)) {}

TAbstractId::~TAbstractId() = default;

QString TAbstractId::GetId() const
{
    return Id;
}

void TAbstractId::SetName(const QString &value)
{
    // A blank or whitespace-only name is ignored and the old name kept.
    if (!TrimText(value).isEmpty() && value != Name)
        Name = value;
}

void TAbstractId::ShowInGrid(IdGrid &grid, int ARow, int ACol)
{
    // EnsureGridCell takes column first, so ACol goes first here. shared_from_this requires this
    // object to be owned by a shared_ptr.
    EnsureGridCell(grid, ACol, ARow);
    grid.setRowItem(ARow, shared_from_this());
    grid.setCell(ACol, ARow, Name);
}

void TAbstractId::AssignTo(TAbstractId &dest) const
{
    dest.Id = Id;
    dest.Name = Name;
}

TXmlNode &TAbstractId::SaveToXML(TXmlNode &parent) const
{
    TXmlNode &node = parent.addChild(ClassName());
    // The stamp is the current clock time as a day number (see toDayNumber), written with 20
    // decimals.
    node.setChildValue(QStringLiteral("TimeStamp"), QString::number(toDayNumber(appclock::now()), 'f', 20));
    node.setChildValue(QStringLiteral("Id"), Id);
    node.setChildValue(QStringLiteral("Name"), Name);
    return node;
}

QDateTime TAbstractId::LoadFromXML(const TXmlNode &node)
{
    // Refuses a node of another class or another id. An empty Name keeps the current name. A
    // missing stamp yields the current time; an unparsable one yields an invalid QDateTime.
    if (node.tag() != ClassName())
        throw ECoreError(QStringLiteral("Invalid XML node in parser function!"));
    if (node.childValue(QStringLiteral("Id")).value_or(QString()) != GetId())
        throw ECoreError(QStringLiteral("Invalid Id in XML node!"));
    const QString name = node.childValue(QStringLiteral("Name")).value_or(QString());
    if (!name.isEmpty())
        Name = name;
    const QString stamp = node.childValue(QStringLiteral("TimeStamp")).value_or(QString());
    if (stamp.isEmpty())
        return appclock::now();
    bool ok = false;
    const double value = stamp.toDouble(&ok);
    return ok ? fromDayNumber(value) : QDateTime();
}

// ---------------------------------------------------------------------------
// TAbstractStreamItem

TAbstractStreamItem::TAbstractStreamItem(QString id, QString name, bool deleted)
    : TAbstractId(std::move(id), std::move(name)), Deleted(deleted)
{
}

std::shared_ptr<TAbstractStreamItem> TAbstractStreamItem::CreateFromStream(QIODevice &stream)
{
    // Always builds the base stream item, so every item a stream list loads is of this type,
    // whatever type was saved.
    auto item = std::make_shared<TAbstractStreamItem>(QString(), QString(), false);
    item->ReadFromStream(stream);
    return item;
}

void TAbstractStreamItem::WriteToStream(QIODevice &stream) const
{
    writeText(stream, Id);
    writeText(stream, Name);
    writeBytes(stream, QByteArray(1, Deleted ? '\1' : '\0'));
}

void TAbstractStreamItem::ReadFromStream(QIODevice &stream)
{
    // Read into locals first, so a record that breaks off midway throws with the item left
    // unchanged.
    QString id = readText(stream);
    QString name = readText(stream);
    const char deleted = readBytes(stream, 1).at(0);
    Id = std::move(id);
    Name = std::move(name);
    Deleted = deleted != 0;
}

void TAbstractStreamItem::AssignTo(TAbstractId &dest) const
{
    TAbstractId::AssignTo(dest);
    // Deleted is copied only when the target is itself a stream item; otherwise only Id and Name
    // move.
    if (auto *d = dynamic_cast<TAbstractStreamItem *>(&dest))
        d->Deleted = Deleted;
}

// ---------------------------------------------------------------------------
// TIntID

TIntID::TIntID(int intId, QString name, bool deleted)
    : TAbstractStreamItem(QString::number(intId), std::move(name), deleted)
{
}

int TIntID::IntId() const
{
    bool ok = false;
    // Parses the trimmed Id in base 10; " 42 " gives 42, "4a" throws EConvertError.
    const int value = Id.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' nem érvényes egész szám").arg(Id));
    return value;
}

// ---------------------------------------------------------------------------
// TAbstractIdList

TAbstractIdList::TAbstractIdList() = default;

TAbstractIdList::~TAbstractIdList() = default;

int TAbstractIdList::AppendEntry(const QString &key, const TAbstractIdPtr &item)
{
    // No duplicate check: the same key can appear several times. The return value is the new
    // entry's index.
    m_entries.push_back(Entry{key, item});
    return Count() - 1;
}

int TAbstractIdList::AddItem(const TAbstractIdPtr &item)
{
    // A null item is stored under an empty key.
    return AppendEntry(item ? item->GetId() : QString(), item);
}

int TAbstractIdList::Add(const QString &S)
{
    return AddItem(std::make_shared<TAbstractId>(S, S));
}

TAbstractIdPtr TAbstractIdList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListIndexError(QStringLiteral("A lista indexe a határon kívül esik (%1)").arg(index));
    return m_entries[size_t(index)].item;
}

QString TAbstractIdList::Key(int index) const
{
    if (index < 0 || index >= Count())
        throw EListIndexError(QStringLiteral("A lista indexe a határon kívül esik (%1)").arg(index));
    return m_entries[size_t(index)].key;
}

int TAbstractIdList::IndexOfKey(const QString &key) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_entries[size_t(i)].key == key)
            return i;
    return -1;
}

TAbstractIdPtr TAbstractIdList::FindById(const QString &id) const
{
    // Compares each item's Id, not the entry key, skips null items and returns the first match.
    for (const Entry &e : m_entries)
        if (e.item && e.item->Id == id)
            return e.item;
    return nullptr;
}

void TAbstractIdList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListIndexError(QStringLiteral("A lista indexe a határon kívül esik (%1)").arg(index));
    m_entries.erase(m_entries.begin() + index);
}

void TAbstractIdList::Clear()
{
    m_entries.clear();
}

void TAbstractIdList::TakeEntries(TAbstractIdList &fresh)
{
    if (&fresh == this)
        return;
    // Moves the entries over, replacing this list's; fresh is left empty. Taking from itself
    // changes nothing.
    m_entries = std::move(fresh.m_entries);
    fresh.m_entries.clear();
}

void TAbstractIdList::FillCombo(IdCombo &combo) const
{
    for (const Entry &e : m_entries)
        combo.addItem(e.item ? e.item->Name : e.key, e.item);
}

void TAbstractIdList::SelectById(IdCombo &combo, const QString &id) const
{
    // The selection is cleared first, so an id with no match leaves nothing selected.
    combo.setCurrentIndex(-1);
    for (int i = 0; i < combo.count(); ++i) {
        const TAbstractIdPtr item = combo.itemAt(i);
        if (item && item->GetId() == id) {
            combo.setCurrentIndex(i);
            return;
        }
    }
}

int TAbstractIdList::GridRowOf(const IdGrid &grid, const TAbstractId *item) const
{
    if (!item)
        return -1;
    // Matches by object identity, not by id, so an equal copy of an item is not found.
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.rowItem(row).get() == item)
            return row;
    return -1;
}

TAbstractIdPtr TAbstractIdList::CreateItemFromXML(const TXmlNode &node) const
{
    const QString id = node.childValue(QStringLiteral("Id")).value_or(QString());
    const QString name = node.childValue(QStringLiteral("Name")).value_or(QString());
    // Null when the node lacks an Id or a Name, or either is empty.
    if (id.isEmpty() || name.isEmpty())
        return nullptr;
    return std::make_shared<TAbstractId>(id, name);
}

TXmlNode &TAbstractIdList::SaveItemToXML(int index, TXmlNode &parent) const
{
    if (index < 0 || index >= Count())
        throw ERangeError(QStringLiteral("Value of index is out of range: %1").arg(index));
    return GetItem(index)->SaveToXML(parent);
}

TAbstractIdPtr TAbstractIdList::FindItemByXMLNode(int index, const TXmlNode &parent,
                                                  const TXmlNode **itemNode, bool createIfMissing) const
{
    // An empty list returns null at once. Otherwise the tag comes from the first item's class
    // name, and index counts only children with that tag: index 1 picks the second such child. Too
    // few of them throws EParserError.
    if (Count() == 0)
        return nullptr;
    const QString tag = GetItem(0)->ClassName();
    const TXmlNode *match = nullptr;
    int n = 0;
    for (const auto &child : parent.children()) {
        if (child->tag() != tag)
            continue;
        if (n == index) {
            match = child.get();
            break;
        }
        ++n;
    }
    if (!match)
        throw EParserError(QStringLiteral("The XML node does not contain entry for %1").arg(ClassName()));
    if (itemNode)
        *itemNode = match;
    TAbstractIdPtr found = FindById(match->childValue(QStringLiteral("Id")).value_or(QString()));
    if (!found && createIfMissing)
        found = CreateItemFromXML(*match);
    return found;
}

// ---------------------------------------------------------------------------
// TAbstractStreamItemList

TAbstractStreamItemList::TAbstractStreamItemList(const QString &fileName)
{
    // With no file name no file is held. A missing file is first created holding a zero count
    // (four zero bytes), then reopened read-write and kept open.
    if (fileName.isEmpty())
        return;
    if (!QFile::exists(fileName)) {
        QFile create(fileName);
        if (!create.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("A fájl nem hozható létre: %1 (%2)").arg(fileName, create.errorString()));
        writeInt32(create, 0);
    }
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadWrite))
        throw EInOutError(QStringLiteral("A fájl nem nyitható meg: %1 (%2)").arg(fileName, file->errorString()));
    m_file = std::move(file);
}

TAbstractStreamItemList::~TAbstractStreamItemList() = default;

void TAbstractStreamItemList::WriteItemCount(QIODevice &stream) const
{
    // Overwrites the first four bytes and leaves the position at the end, ready for an append.
    seekTo(stream, 0);
    writeInt32(stream, qint32(Count()));
    seekTo(stream, stream.size());
}

int TAbstractStreamItemList::ReadItemCount(QIODevice &stream) const
{
    seekTo(stream, 0);
    return readInt32(stream);
}

void TAbstractStreamItemList::AppendItemToStream(int index, QIODevice &stream) const
{
    const auto item = ItemAs<TAbstractStreamItem>(index);
    // The count written is the list's whole Count(). So while SaveToStream is still appending, the
    // header already names records not yet written.
    WriteItemCount(stream);
    seekTo(stream, stream.size());
    if (item) {
        item->WriteToStream(stream);
    } else {
        // An item that cannot stream itself is written with its id and name.
        const TAbstractIdPtr plain = GetItem(index);
        // Written with id and name only; an item absent from its slot is written with empty texts.
        TAbstractStreamItem(plain ? plain->Id : QString(), plain ? plain->Name : QString()).WriteToStream(stream);
    }
}

void TAbstractStreamItemList::SaveToStream(QIODevice &stream) const
{
    // Truncation comes first, so SaveToStream works only on devices that truncate supports.
    truncate(stream);
    WriteItemCount(stream);
    for (int i = 0; i < Count(); ++i)
        AppendItemToStream(i, stream);
}

void TAbstractStreamItemList::LoadFromStream(QIODevice &stream)
{
    Clear();
    // An empty stream loads nothing. Records flagged deleted are still read in full, which keeps
    // the position in step, but they are not added.
    if (stream.size() == 0)
        return;
    const int count = ReadItemCount(stream);
    // A negative count means a broken header and throws.
    if (count < 0)
        throw EInOutError(QStringLiteral("Hibás elemszám az adatfolyamban: %1").arg(count));
    for (int i = 0; i < count; ++i) {
        auto item = TAbstractStreamItem::CreateFromStream(stream);
        if (!item->Deleted)
            TAbstractIdList::AddItem(item);
    }
}

void TAbstractStreamItemList::SaveToFile(const QString &fileName) const
{
    // An existing file is removed and the file is written from scratch; a file that cannot be
    // removed throws before anything is written.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw EInOutError(QStringLiteral("A fájl nem törölhető: %1").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        throw EInOutError(QStringLiteral("A fájl nem hozható létre: %1 (%2)").arg(fileName, file.errorString()));
    SaveToStream(file);
}

void TAbstractStreamItemList::LoadFromFile(const QString &fileName)
{
    // A missing file returns before LoadFromStream runs, so the list keeps its current entries
    // rather than being cleared.
    if (!QFile::exists(fileName))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("A fájl nem nyitható meg: %1 (%2)").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

// ---------------------------------------------------------------------------
// TIntIDList

TIntIDList::TIntIDList(const QString &fileName) : TAbstractStreamItemList(fileName) {}

int TIntIDList::AddItem(const std::shared_ptr<TIntID> &item)
{
    // The key is the decimal id. IntId throws on a non-numeric Id before anything is added, and
    // m_maxId only ever grows.
    const int id = item->IntId();
    if (id > m_maxId)
        m_maxId = id;
    return AppendEntry(QString::number(id), item);
}

// The largest id ever held stays: ids are not handed out twice.
void TIntIDList::TakeEntries(TAbstractIdList &fresh)
{
    // A source that is not an integer-id list leaves m_maxId as it is.
    if (const auto *ints = dynamic_cast<const TIntIDList *>(&fresh))
        m_maxId = std::max(m_maxId, ints->m_maxId);
    TAbstractIdList::TakeEntries(fresh);
}

int TIntIDList::Add(const QString &)
{
    // Adding by text is refused here: nothing is added and -1 is returned.
    return -1;
}

int TIntIDList::NextId() const
{
    // Nothing is reserved: repeated calls return the same id until an item with it is added. At
    // the largest int it throws rather than wrap.
    if (m_maxId == std::numeric_limits<int>::max())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return m_maxId + 1;
}
