/*
 * Builds small trees of TreeItem nodes and checks their structure, lifetime and JSON form. Parents
 * own their children through shared pointers, while the link back to the parent keeps nothing
 * alive, so dropping the last pointer to a root frees what nobody else holds. Lookup and removal
 * compare the objects inside the items and not the pointers, and several tests use two separate
 * items with equal objects to show the difference.
 */
#include "JsonCoding.h"
#include "TreeItem.h"

#include <gtest/gtest.h>

namespace {

using Item = TreeItem<QString>;

QStringList objects(const QList<Item::Pointer>& items)
{
    QStringList result;
    for (const Item::Pointer& item : items)
        result.append(item->object);
    return result;
}

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

class TreeItemTest : public ::testing::Test {
protected:
    // A with children B and C; B with the child D.
    void SetUp() override
    {
        a = Item::create(q("A"));
        b = Item::create(q("B"));
        c = Item::create(q("C"));
        d = Item::create(q("D"));
        a->addChildren({b, c});
        b->addChildren(QList<Item::Pointer>{d});
    }

    // The fixture holds every item itself, so a test about lifetimes has to reset these pointers
    // as well.
    Item::Pointer a, b, c, d;
};

TEST(TreeItemBasicsTest, ANewItemIsALeafRoot)
{
    const Item::Pointer item = Item::create(q("photos"));
    EXPECT_EQ(item->depth(), 0);
    EXPECT_TRUE(item->isLeaf());
    EXPECT_TRUE(item->flatChildren().isEmpty());
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_EQ(item->description(), q("<TreeItem photos 0>"));
}

TEST_F(TreeItemTest, FlatChildrenSearchAndDepth)
{
    // Depth first, each item before its own children: B, then its child D, then C.
    EXPECT_EQ(objects(a->flatChildren()), (QStringList{q("B"), q("D"), q("C")}));
    // The search covers only the items below a, so a doesn't find itself.
    EXPECT_EQ(a->search(q("A")), nullptr);
    EXPECT_EQ(a->child(q("D")), d);
    EXPECT_EQ(d->depth(), 2);
    EXPECT_EQ(d->parent(), b);
    EXPECT_EQ(d->description(), q("<TreeItem D 2>"));
    EXPECT_TRUE(*b < *c);
}

TEST_F(TreeItemTest, AddingAtAPosition)
{
    const Item::Pointer root = Item::create(q("root"));
    root->addChildren(QList<QString>{q("p"), q("q"), q("r")});
    // Position 1 puts the new items before "q", in the order they were given.
    root->addChildren(QList<QString>{q("x"), q("y")}, 1);
    EXPECT_EQ(objects(root->children), (QStringList{q("p"), q("x"), q("y"), q("q"), q("r")}));

    const Item::Pointer other = Item::create(q("other"));
    other->addChildren(QList<QString>{q("p"), q("q"), q("r")});
    // Positions are clamped to the list: 10 is past the three children and appends, and -4 below
    // inserts at the front.
    other->addChildren(QList<QString>{q("x"), q("y")}, 10);
    EXPECT_EQ(objects(other->children), (QStringList{q("p"), q("q"), q("r"), q("x"), q("y")}));
    other->addChildren(QList<QString>{q("first")}, -4);
    EXPECT_EQ(other->children.first()->object, q("first"));
    EXPECT_EQ(other->children.first()->parent(), other);
}

TEST_F(TreeItemTest, AnEqualChildKeepsItsParentLink)
{
    const Item::Pointer twin = Item::create(q("A"));
    c->addChildren({twin});
    // twin holds "A", the same object as its new parent. It is still added to the list, but its
    // parent link isn't moved, so c remains its parent although a lists it too.
    a->addChildren({twin});
    EXPECT_EQ(a->children.last(), twin);
    EXPECT_EQ(twin->parent(), c);
}

TEST_F(TreeItemTest, RemovingByEqualObjects)
{
    const Item::Pointer stranger = Item::create(q("Z"));
    a->removeChildren({stranger});
    EXPECT_EQ(objects(a->children), (QStringList{q("B"), q("C")}));

    const Item::Pointer lookalike = Item::create(q("C"));
    // The link is set by hand; this item was never in the list of children. Removal then takes out
    // the listed item with an equal object, but clears the link of the item it was given.
    lookalike->setParent(a);
    a->removeChildren({lookalike});
    EXPECT_EQ(objects(a->children), QStringList{q("B")});
    EXPECT_EQ(lookalike->parent(), nullptr);
    // The listed item itself was not the one given: its link stays.
    EXPECT_EQ(c->parent(), a);
}

TEST_F(TreeItemTest, ParentLinksDoNotKeepATreeAlive)
{
    std::weak_ptr<Item> root = a;
    std::weak_ptr<Item> leaf = d;
    // a is the last owner of the root, since b and c only link back to it weakly. Once b and c are
    // gone too, only d is left, and without a parent its depth falls from 2 to 0.
    a.reset();
    b.reset();
    c.reset();
    EXPECT_TRUE(root.expired());
    // The leaf is still held here; its parent link now leads nowhere.
    EXPECT_EQ(d->parent(), nullptr);
    EXPECT_EQ(d->depth(), 0);
    d.reset();
    EXPECT_TRUE(leaf.expired());
}

TEST(TreeItemBasicsTest, AVeryDeepTreeIsFreed)
{
    Item::Pointer root = Item::create(q("0"));
    Item::Pointer tip = root;
    // The chain ends up 200000 items deep. Freeing it with one nested destructor call for each
    // level could exhaust the stack, so the items have to be released without such recursion.
    for (int i = 1; i < 200000; ++i) {
        Item::Pointer next = Item::create(QString::number(i));
        tip->addChildren({next});
        tip = next;
    }
    std::weak_ptr<Item> watch = tip;
    // tip is a second owner of the deepest item, so it has to go before the root for watch to
    // expire.
    tip.reset();
    root.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(TreeItemCodingTest, CodingRoundTripsWithoutParentLinks)
{
    using Named = TreeItem<std::string>;
    const Named::Pointer a = Named::create("A");
    const Named::Pointer b = Named::create("B");
    a->addChildren({b, Named::create("C")});
    b->addChildren(QList<std::string>{"D"});

    const QString text = JsonCoding::json(a);
    // Each item is written as its children and its object, with an empty array for a leaf and
    // nothing about the parent.
    EXPECT_EQ(text, q(R"({"children":[{"children":[{"children":[],"object":"D"}],"object":"B"},{"children":[],"object":"C"}],"object":"A"})"));
    const Named::Pointer decoded = JsonCoding::decode<Named::Pointer>(text.toUtf8(), q("tree"));
    EXPECT_EQ(decoded->object, "A");
    QStringList order;
    for (const Named::Pointer& item : decoded->flatChildren()) {
        order.append(QString::fromStdString(item->object));
        // Decoding restores the lists of children but not the links upwards, so even the nested D
        // reports depth 0.
        EXPECT_EQ(item->depth(), 0);
        EXPECT_EQ(item->parent(), nullptr);
    }
    EXPECT_EQ(order, (QStringList{q("B"), q("D"), q("C")}));
    // The children key is required even for a leaf; leaving it out is an error and isn't read as
    // an empty list.
    EXPECT_THROW(JsonCoding::decode<Named::Pointer>(QByteArray(R"({"object":"A"})"), q("tree")), CodingError);
}

} // namespace
