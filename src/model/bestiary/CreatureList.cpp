// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/CreatureList.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace board {

namespace {

// One empty storage shared by default-made and moved-from lists, so m_data is never null and
// size() can follow it unchecked. It is made on first use, which the language keeps to a single
// initialization even when threads race for it.
const std::shared_ptr<const CreatureListData>& noCreatures()
{
    static const std::shared_ptr<const CreatureListData> empty = std::make_shared<CreatureListData>();
    return empty;
}

} // namespace

CreatureList::CreatureList() : m_data(noCreatures()) {}

CreatureList::CreatureList(CreatureList&& other) noexcept : m_data(std::exchange(other.m_data, noCreatures())) {}

CreatureList& CreatureList::operator=(CreatureList&& other) noexcept
{
    // On a self-move the exchange empties m_data first and the assignment then puts the old
    // pointer back, so the creatures survive.
    m_data = std::exchange(other.m_data, noCreatures());
    return *this;
}

// Nothing checks i here or in nameAt() and valueAt(): it must lie in 0 to size() - 1.
TCharacter CreatureList::at(qsizetype i) const
{
    TCharacter creature;
    creature.Name = nameAt(i).toString();
    for (const ValueFacts& value : Values)
        creature.*value.field = valueAt(i, value.value);
    return creature;
}

QList<TCharacter> CreatureList::toList() const
{
    QList<TCharacter> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

bool operator==(const CreatureList& a, const CreatureList& b)
{
    // Copies share their storage and are equal without a look at the creatures. Otherwise the
    // starts count too: "ab", "c" and "a", "bc" both fill the pool with "abc", but their starts
    // are 0, 2, 3 and 0, 1, 3.
    return a.m_data == b.m_data || (a.m_data->names == b.m_data->names && a.m_data->starts == b.m_data->starts &&
                                    a.m_data->values == b.m_data->values);
}

void CreatureList::Builder::reserve(std::size_t count, std::size_t nameUnits)
{
    m_data->names.reserve(nameUnits);
    // One more than count, because starts opens with a 0 and then takes the end of each name.
    m_data->starts.reserve(count + 1);
    m_data->values.reserve(count);
}

void CreatureList::Builder::append(QStringView name, const std::array<int, ValueCount>& values)
{
    m_data->names.insert(m_data->names.end(), name.utf16(), name.utf16() + name.size());
    // Must follow the insertion, as the pool's new size is the end of this name and the start of
    // the next: "Ork" then "Elf" gives 0, 3, 6. The offsets are 32 bits wide, which bounds the
    // pool's length.
    m_data->starts.push_back(quint32(m_data->names.size()));
    m_data->values.push_back(values);
}

void CreatureList::Builder::append(const TCharacter& creature)
{
    std::array<int, ValueCount> values{};
    for (const ValueFacts& value : Values)
        values[static_cast<std::size_t>(value.value)] = creature.*value.field;
    append(creature.Name, values);
}

CreatureList CreatureList::Builder::finish()
{
    // What was reserved beyond the need (names of non-ASCII letters take fewer units than bytes) goes back.
    if (m_data->names.capacity() - m_data->names.size() > m_data->names.size() / 16)
        m_data->names.shrink_to_fit();
    // The builder gets fresh storage, so a later append() starts a new list and cannot change the
    // one handed out, whose copies rely on it staying as it is.
    CreatureList list(std::exchange(m_data, std::make_shared<CreatureListData>()));
    return list;
}

char* toString(const CreatureList& list)
{
    QStringList names;
    for (qsizetype i = 0; i < list.size(); ++i)
        names.append(list.nameAt(i).toString());
    // Qt Test frees it with delete[], as qstrdup allocates it.
    return qstrdup(names.join(u", ").toUtf8().constData());
}

} // namespace board
