#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// A node of a tree of values. Items are always held by std::shared_ptr
// (create()); an item owns its children, while its link to its parent does not
// own the parent, so a tree is freed as soon as nothing outside holds its root.
// Equality and ordering compare the wrapped objects only.
template <std::equality_comparable T>
class TreeItem : public std::enable_shared_from_this<TreeItem<T>> {
public:
    using Pointer = std::shared_ptr<TreeItem>;

    static Pointer create(T object) { return Pointer(new TreeItem(std::move(object))); }

    ~TreeItem()
    {
        // Free a deep tree without one nested destructor call per level.
        QList<Pointer> pending = std::move(children);
        while (!pending.isEmpty()) {
            Pointer item = pending.takeLast();
            if (item.use_count() == 1)
                pending.append(std::move(item->children));
        }
    }

    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    T object;
    QList<Pointer> children;

    Pointer parent() const { return m_parent.lock(); }
    void setParent(const Pointer& parent) { m_parent = parent; }

    // The number of parent links up to the root.
    int depth() const
    {
        int levels = 0;
        for (Pointer up = parent(); up; up = up->parent())
            ++levels;
        return levels;
    }

    bool isLeaf() const { return children.isEmpty(); }

    // Every descendant, depth first, each before its own children.
    QList<Pointer> flatChildren() const
    {
        QList<Pointer> result;
        QList<Pointer> pending(children.crbegin(), children.crend());
        while (!pending.isEmpty()) {
            Pointer item = pending.takeLast();
            for (auto it = item->children.crbegin(); it != item->children.crend(); ++it)
                pending.append(*it);
            result.append(std::move(item));
        }
        return result;
    }

    // The first descendant (not this item) holding an equal object.
    Pointer search(const T& wanted) const
    {
        for (const Pointer& item : flatChildren()) {
            if (item->object == wanted)
                return item;
        }
        return nullptr;
    }

    // Searches every descendant, as search() does.
    Pointer child(const T& wanted) const { return search(wanted); }

    // Adds the items as children, at the end or from `position` on (clamped to
    // the list), in their order. An item equal to this one is added but keeps
    // its parent link. An item is not taken out of a former parent's list.
    void addChildren(const QList<Pointer>& items, std::optional<qsizetype> position = std::nullopt)
    {
        std::optional<qsizetype> at = position;
        if (at && *at < 0)
            at = 0;
        for (const Pointer& item : items) {
            if (!(*item == *this))
                item->m_parent = this->weak_from_this();
            if (!at) {
                children.append(item);
            } else {
                children.insert(std::min(*at, children.size()), item);
                ++*at;
            }
        }
    }

    // Wraps each object in a new item, then adds them as above.
    void addChildren(const QList<T>& objects, std::optional<qsizetype> position = std::nullopt)
    {
        QList<Pointer> items;
        items.reserve(objects.size());
        for (const T& value : objects)
            items.append(create(value));
        addChildren(items, position);
    }

    // Removes, for each given item, the first child equal to it and clears the
    // given item's parent link; an item with no equal child changes nothing.
    void removeChildren(const QList<Pointer>& items)
    {
        for (const Pointer& item : items) {
            for (qsizetype i = 0; i < children.size(); ++i) {
                if (*children[i] == *item) {
                    item->m_parent.reset();
                    children.removeAt(i);
                    break;
                }
            }
        }
    }

    friend bool operator==(const TreeItem& left, const TreeItem& right) { return left.object == right.object; }

    friend bool operator<(const TreeItem& left, const TreeItem& right)
        requires std::totally_ordered<T>
    {
        return left.object < right.object;
    }

    // "<TreeItem photos 0>": the object's text and the depth.
    QString description() const
        requires std::convertible_to<T, QString> || std::is_arithmetic_v<T>
    {
        QString text;
        if constexpr (std::is_arithmetic_v<T>)
            text = QString::number(object);
        else
            text = QString(object);
        return QStringLiteral("<TreeItem %1 %2>").arg(text).arg(depth());
    }

private:
    explicit TreeItem(T value) : object(std::move(value)) { }

    std::weak_ptr<TreeItem> m_parent;
};

// Keyed coding: {"object": ..., "children": [...]}. The parent link is not
// written; decoded items have no parent link.
template <typename T>
struct nlohmann::adl_serializer<std::shared_ptr<TreeItem<T>>> {
    static void to_json(nlohmann::json& document, const std::shared_ptr<TreeItem<T>>& item)
    {
        nlohmann::json children = nlohmann::json::array();
        for (const auto& child : item->children)
            children.push_back(child);
        document = nlohmann::json::object();
        document["object"] = item->object;
        document["children"] = std::move(children);
    }

    static void from_json(const nlohmann::json& document, std::shared_ptr<TreeItem<T>>& item)
    {
        item = TreeItem<T>::create(document.at("object").template get<T>());
        for (const nlohmann::json& child : document.at("children"))
            item->children.append(child.template get<std::shared_ptr<TreeItem<T>>>());
    }
};
