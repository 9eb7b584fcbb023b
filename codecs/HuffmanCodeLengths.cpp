#include "HuffmanCodeLengths.h"

#include <algorithm>
#include <numeric>

namespace
{
// Huffman's code lengths for positive counts, by the two-queue method over counts sorted ascending.
std::vector<int> unlimitedLengths (const std::vector<std::uint64_t>& sortedCounts)
{
    const std::size_t n = sortedCounts.size();
    std::vector<std::uint64_t> weight (sortedCounts);
    std::vector<std::size_t> parent (2 * n - 1, 0);
    weight.resize (2 * n - 1);
    std::size_t leaf = 0, inner = n, made = n;

    const auto takeSmallest = [&] {
        if (leaf < n && (inner >= made || weight[leaf] <= weight[inner]))
            return leaf++;
        return inner++;
    };

    for (; made < 2 * n - 1; ++made)
    {
        const auto a = takeSmallest(), b = takeSmallest();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
    }

    // Depths, from the root (the last node made) down.
    std::vector<int> depth (2 * n - 1, 0);
    for (std::size_t i = 2 * n - 1; i-- > 0;)
        depth[i] = i == 2 * n - 2 ? 0 : depth[parent[i]] + 1;

    return std::vector<int> (depth.begin(), depth.begin() + (long) n);
}
} // namespace

std::vector<std::uint8_t> huffmanCodeLengths (const std::vector<std::uint64_t>& counts, int maxLength)
{
    std::vector<std::uint8_t> lengths (counts.size(), 0);
    std::vector<std::size_t> used;

    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > 0)
            used.push_back (i);

    if (used.empty())
        return lengths;

    if (used.size() == 1) // one symbol: two codes of one bit, one of them unused
    {
        lengths[used[0]] = 1;
        lengths[used[0] == 0 ? 1 : 0] = 1;
        return lengths;
    }

    std::vector<std::uint64_t> weights;
    for (auto i : used)
        weights.push_back (counts[i]);

    for (;;)
    {
        std::vector<std::size_t> order (used.size());
        std::iota (order.begin(), order.end(), 0);
        // Ties in symbol order, so that the code is the same on every run (std::sort needs no memory of its own).
        std::sort (order.begin(), order.end(), [&] (auto a, auto b) { return weights[a] < weights[b] || (weights[a] == weights[b] && a < b); });

        std::vector<std::uint64_t> sorted;
        for (auto i : order)
            sorted.push_back (weights[i]);

        const auto depths = unlimitedLengths (sorted);

        if (*std::max_element (depths.begin(), depths.end()) <= maxLength)
        {
            for (std::size_t k = 0; k < order.size(); ++k)
                lengths[used[order[k]]] = (std::uint8_t) depths[k];
            return lengths;
        }

        // Halving evens the counts out; counts that are all equal give lengths of log2 of their number.
        for (auto& w : weights)
            w = (w + 1) / 2;
    }
}

std::vector<std::uint16_t> canonicalCodes (const std::vector<std::uint8_t>& lengths)
{
    constexpr int longest = 15;
    int lengthCount[longest + 1] = {};
    for (auto length : lengths)
        ++lengthCount[length];
    lengthCount[0] = 0;

    int next[longest + 2] = {};
    for (int bits = 1, code = 0; bits <= longest; ++bits)
    {
        code = (code + lengthCount[bits - 1]) << 1;
        next[bits] = code;
    }

    std::vector<std::uint16_t> codes (lengths.size(), 0);

    for (std::size_t i = 0; i < lengths.size(); ++i)
    {
        const int length = lengths[i];
        if (length == 0)
            continue;

        const int code = next[length]++;
        int reversed = 0;
        for (int b = 0; b < length; ++b)
            reversed |= ((code >> b) & 1) << (length - 1 - b);
        codes[i] = (std::uint16_t) reversed;
    }

    return codes;
}
