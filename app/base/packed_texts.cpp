#include "base/packed_texts.h"

#include <algorithm>

namespace textblock {

namespace {

using Block = QTypedArrayData<char16_t>;

char16_t *dataStart(QArrayData *block)
{
    return Block::dataStart(block, alignof(Block::AlignmentDummy));
}

} // namespace

Room reserve(qsizetype units)
{
    // Its own reference keeps every text in it shared, so none grows in place over the room
    // still to fill.
    thread_local QString filling;
    thread_local qsizetype filled = 0;
    if (filling.isNull() || filled + units > kBlockUnits) {
        filling = QString(kBlockUnits, Qt::Uninitialized);
        filled = 0;
    }
    const Room room{ &filling, filled };
    filled += units;
    return room;
}

const char16_t *start(const QArrayData *block)
{
    return dataStart(const_cast<QArrayData *>(block));
}

void pack(const QString *texts, int count, QArrayData **block, quint32 *at)
{
    qsizetype units = 0;
    for (int i = 0; i < count; ++i)
        units += texts[i].isEmpty() ? 0 : texts[i].size() + 1;
    *block = nullptr;
    if (units == 0) {
        std::fill_n(at, count + 1, 0u);
        return;
    }
    QString own;
    QString *into = &own;
    qsizetype offset = 0;
    if (units > kMostShared) {
        // The block's terminator ends the last text.
        own = QString(units - 1, Qt::Uninitialized);
    } else {
        const Room room = reserve(units);
        into = room.block;
        offset = room.offset;
    }
    QArrayData *d = into->data_ptr().d_ptr();
    char16_t *base = dataStart(d);
    // Written through the block's own pointer: the block is shared, so QString would copy it.
    char16_t *put = into->data_ptr().data() + offset;
    for (int i = 0; i < count; ++i) {
        at[i] = quint32(put - base);
        const qsizetype size = texts[i].size();
        if (size == 0)
            continue;
        std::copy_n(reinterpret_cast<const char16_t *>(texts[i].constData()), size, put);
        put[size] = u'\0';
        put += size + 1;
    }
    at[count] = quint32(put - base);
    d->ref();
    *block = d;
}

QString share(QArrayData *block, quint32 at, qsizetype size)
{
    block->ref();
    return QString(QString::DataPointer(static_cast<Block *>(block), dataStart(block) + at, size));
}

void retain(QArrayData *block)
{
    if (block)
        block->ref();
}

void release(QArrayData *block)
{
    if (block && !block->deref())
        Block::deallocate(block);
}

} // namespace textblock
