// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/Combatant.h"
#include "model/board/TCharacter.h"

#include <QList>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

namespace board {

// What a CreatureList holds.
struct CreatureListData {
    std::vector<char16_t> names;
    std::vector<quint32> starts{0}; // name i is names[starts[i], starts[i + 1])
    std::vector<std::array<int, ValueCount>> values;
};

// The creatures of one list of a bestiary, held compactly: the names back to back in one UTF-16 pool, the values
// as plain integers. A bestiary may hold a million creatures, which as a list of TCharacter take four times as
// much. Copies share the creatures (they never change once built), so the creature boxes' list and their name
// index read the same names.
class CreatureList {
public:
    CreatureList();
    // A list moved from is empty, never without its creatures' storage.
    CreatureList(const CreatureList&) = default;
    CreatureList(CreatureList&& other) noexcept;
    CreatureList& operator=(const CreatureList&) = default;
    CreatureList& operator=(CreatureList&& other) noexcept;
    ~CreatureList() = default;

    qsizetype size() const { return qsizetype(m_data->values.size()); }
    bool isEmpty() const { return m_data->values.empty(); }
    // Creature i, made on the spot.
    TCharacter at(qsizetype i) const;
    QStringView nameAt(qsizetype i) const
    {
        const auto begin = m_data->starts[std::size_t(i)];
        return QStringView(m_data->names.data() + begin, qsizetype(m_data->starts[std::size_t(i) + 1] - begin));
    }
    int valueAt(qsizetype i, Value value) const
    {
        return m_data->values[std::size_t(i)][static_cast<std::size_t>(value)];
    }

    // The creatures one by one, each made on the spot.
    class const_iterator {
    public:
        using value_type = TCharacter;
        using difference_type = qsizetype;
        const_iterator(const CreatureList* list, qsizetype i) : m_list(list), m_i(i) {}
        TCharacter operator*() const { return m_list->at(m_i); }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }

    private:
        const CreatureList* m_list;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The creatures as a list of records, for code that wants one.
    QList<TCharacter> toList() const;
    operator QList<TCharacter>() const { return toList(); } // NOLINT: reads as the list it stands for

    friend bool operator==(const CreatureList& a, const CreatureList& b);

    // Builds a list creature by creature.
    class Builder {
    public:
        // Room for count creatures whose names take nameUnits UTF-16 units together, at most.
        void reserve(std::size_t count, std::size_t nameUnits);
        void append(QStringView name, const std::array<int, ValueCount>& values);
        void append(const TCharacter& creature);
        CreatureList finish();

    private:
        std::shared_ptr<CreatureListData> m_data = std::make_shared<CreatureListData>();
    };

private:
    friend class Builder;
    explicit CreatureList(std::shared_ptr<const CreatureListData> data) : m_data(std::move(data)) {}
    std::shared_ptr<const CreatureListData> m_data;
};

// For a test's failure message.
char* toString(const CreatureList& list);

} // namespace board
