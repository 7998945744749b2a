// A stable sort that is small in code: each item goes after the equal ones
// before it, its place found by halving. Its moves grow with the square of
// the count, which the short lists it sorts (a folder's levels, a file's
// findings) never feel; the standard library's sorts are much larger code.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <class T, class Less>
void SortStably(std::vector<T>& items, Less less) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    std::size_t low = 0, high = i;
    while (low < high) {
      std::size_t middle = low + (high - low) / 2;
      if (less(items[i], items[middle]))
        high = middle;
      else
        low = middle + 1;
    }
    if (low == i) continue;
    T item = std::move(items[i]);
    for (std::size_t k = i; k > low; --k) items[k] = std::move(items[k - 1]);
    items[low] = std::move(item);
  }
}
