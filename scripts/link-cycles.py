#!/usr/bin/env python3
"""Prints every circle in the link graph of a configured build tree and fails on one.

Usage: scripts/link-cycles.py BUILD_DIR

Asks CMake for the target graph (graphviz form, written into BUILD_DIR/link-graph/) and reads its
edges: a target that links another, publicly or privately. Each strongly connected set of two or
more targets is a circle; one is printed per line with one path round it.
"""
import os
import re
import subprocess
import sys

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def read_graph(dot_file):
    names, edges = {}, {}
    with open(dot_file, encoding="utf-8") as f:
        for line in f:
            m = EDGE.match(line)
            if m:
                edges.setdefault(m.group(1), set()).add(m.group(2))
                continue
            m = NODE.match(line)
            if m:
                names[m.group(1)] = m.group(2)
    return names, edges


def strongly_connected(nodes, edges):
    """Tarjan's algorithm, iterative (the graph has hundreds of targets)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for root in nodes:
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1:
                    result.append(members)
    return result


def path_round(members, edges):
    """One circle through the set, from its first member back to it (breadth-first)."""
    inside = set(members)
    start = min(members)
    previous = {start: None}
    queue = [start]
    for node in queue:
        for child in sorted(edges.get(node, ())):
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in inside and child not in previous:
                previous[child] = node
                queue.append(child)
    return members


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    out_dir = os.path.join(build_dir, "link-graph")
    os.makedirs(out_dir, exist_ok=True)
    dot_file = os.path.join(out_dir, "targets.dot")
    # One graph of the whole tree, not one file per target.
    with open(os.path.join(build_dir, "CMakeGraphVizOptions.cmake"), "w", encoding="utf-8") as f:
        f.write("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
    subprocess.run(["cmake", "--graphviz=" + dot_file, "."], cwd=build_dir, check=True,
                   stdout=subprocess.DEVNULL)
    names, edges = read_graph(dot_file)
    circles = strongly_connected(sorted(names), edges)
    for members in circles:
        print("link circle: " + " -> ".join(names[n] for n in path_round(members, edges)))
    if circles:
        print(f"{len(circles)} circle(s) in the link graph of {build_dir}")
        return 1
    print(f"no circle in the link graph ({len(names)} targets)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
