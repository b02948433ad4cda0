#pragma once
// Walking and taking apart trees of owned nodes without recursion, so that however deep a tree
// read from a file or built from a run is nested, it costs no stack. childrenOf(node) answers a
// pointer to the node's vector of children, or null for a node that can have none.

#include <iterator>
#include <memory>
#include <vector>

// Calls enter(node, depth) for every node in document order, a parent before its children, and
// leave(node, depth) once the node's children are done; the roots stand at depth 0.
template <class Node, class ChildrenOf, class Enter, class Leave>
void walkTree(const std::vector<std::unique_ptr<Node>>& roots, ChildrenOf childrenOf, Enter enter, Leave leave)
{
    struct Level {
        const std::vector<std::unique_ptr<Node>>* nodes;
        size_t next;
        const Node* owner;
    };
    std::vector<Level> path{{&roots, 0, nullptr}};
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.nodes->size()) {
            const Node* owner = level.owner;
            path.pop_back();
            if (owner)
                leave(*owner, static_cast<int>(path.size()) - 1);
            continue;
        }
        const Node& node = *(*level.nodes)[level.next++];
        const int depth = static_cast<int>(path.size()) - 1;
        enter(node, depth);
        if (const auto* children = childrenOf(node))
            path.push_back({children, 0, &node});
        else
            leave(node, depth);
    }
}

// Destroys the nodes one at a time, each after its children were handed over to the walk, so
// that no destructor ever reaches down more than one level. roots is left empty.
template <class Node, class ChildrenOf>
void releaseTree(std::vector<std::unique_ptr<Node>>& roots, ChildrenOf childrenOf)
{
    std::vector<std::unique_ptr<Node>> pending = std::move(roots);
    roots.clear();
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        if (auto* children = childrenOf(*node)) {
            std::move(children->begin(), children->end(), std::back_inserter(pending));
            children->clear();
        }
    }
}
