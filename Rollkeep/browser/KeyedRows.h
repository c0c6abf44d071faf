#pragma once

#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

// Brings the rows a model keeps under one parent to a new list, with the
// model's row signals, so that a view keeps its selection, expansion and
// scroll position: rows whose key is gone are removed, rows of new keys are
// inserted, rows whose key moved are moved, and rows whose value changed are
// reported. Keys are unique within a list.
//
// `Hooks` is the model's side:
//     Key key(const Row&) const;  Key key(const Item&) const;
//     Row make(const Item&);      bool refresh(Row&, const Item&);  // changed?
//     void beginRemove(int first, int last); void endRemove();
//     void beginInsert(int first, int last); void endInsert();
//     void beginMove(int from, int to);      void endMove();  // one row, upwards
//     void changed(int row);
template <typename Row, typename RowAllocator, typename Item, typename ItemAllocator, typename Hooks>
void updateKeyedRows(std::vector<Row, RowAllocator>& rows, const std::vector<Item, ItemAllocator>& items, Hooks& hooks)
{
    using Key = decltype(hooks.key(items.front()));
    QSet<Key> wanted;
    wanted.reserve(qsizetype(items.size()));
    for (const Item& item : items)
        wanted.insert(hooks.key(item));

    // Removals, last run first, so earlier rows keep their positions.
    for (int last = int(rows.size()) - 1; last >= 0; --last) {
        if (wanted.contains(hooks.key(rows[last])))
            continue;
        int first = last;
        while (first > 0 && !wanted.contains(hooks.key(rows[first - 1])))
            --first;
        hooks.beginRemove(first, last);
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        hooks.endRemove();
        last = first;
    }

    QSet<Key> present;
    present.reserve(qsizetype(rows.size()));
    for (const Row& row : rows)
        present.insert(hooks.key(row));

    for (int i = 0; i < int(items.size()); ++i) {
        const Key key = hooks.key(items[i]);
        if (!present.contains(key)) {
            // A run of new rows goes in with one signal.
            int end = i + 1;
            while (end < int(items.size()) && !present.contains(hooks.key(items[end])))
                ++end;
            hooks.beginInsert(i, end - 1);
            std::vector<Row, RowAllocator> made;
            made.reserve(end - i);
            for (int k = i; k < end; ++k)
                made.push_back(hooks.make(items[k]));
            rows.insert(
                rows.begin() + i, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
            hooks.endInsert();
            i = end - 1;
            continue;
        }
        if (hooks.key(rows[i]) != key) {
            int from = i + 1;
            while (hooks.key(rows[from]) != key)
                ++from;
            hooks.beginMove(from, i);
            std::rotate(rows.begin() + i, rows.begin() + from, rows.begin() + from + 1);
            hooks.endMove();
        }
        if (hooks.refresh(rows[i], items[i]))
            hooks.changed(i);
    }
}
